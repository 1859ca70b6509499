# One Wine server for every test that runs a Windows program under Wine, whichever of them a ctest
# run selects: started before the first and ended after the last, so that ctest run by hand needs
# nothing started first. A server that ends on its own between two runs refuses the second.
# tessaravine_wine_fixture(PREFIX) adds the two tests, named after PREFIX, and sets in the caller's
# scope under_wine, the test properties that such a test needs, and wine_discovery, the options of
# a gtest_discover_tests that lists a Windows test program's cases: the first run in a new Wine
# prefix makes it, which takes some 20 s, longer on a busy machine.
function(tessaravine_wine_fixture prefix)
  set(wine_run ${PROJECT_SOURCE_DIR}/scripts/wine_run.sh)
  add_test(NAME ${prefix}wine_server_up COMMAND bash ${wine_run} --serve)
  add_test(NAME ${prefix}wine_server_down COMMAND bash ${wine_run} --stop)
  set_tests_properties(${prefix}wine_server_up PROPERTIES FIXTURES_SETUP wine)
  set_tests_properties(${prefix}wine_server_down PROPERTIES FIXTURES_CLEANUP wine)
  # Their programs open their windows on the served prefix's own X server.
  set(under_wine FIXTURES_REQUIRED wine ENVIRONMENT TESSARAVINE_WINE_SERVED_DISPLAY=1 PARENT_SCOPE)
  set(wine_discovery DISCOVERY_TIMEOUT 300 PARENT_SCOPE)
endfunction()
