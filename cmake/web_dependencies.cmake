# The web build's dependencies, where its Emscripten finds them (cmake/dependency_prefix.cmake):
# Emscripten searches no folder of the machine's own. Debian's stb headers serve as they are (the
# writer draws the page's icon); with the tests, Debian's glm headers (the math tests' reference)
# and GoogleTest, built from Debian's source for Emscripten as this build is configured, once for
# each release of either: later configurations find it built.
include(${CMAKE_CURRENT_LIST_DIR}/dependency_prefix.cmake)

tessaravine_copy_stb_headers(stb_image.h stb_image_write.h)
if(TESSARAVINE_BUILD_TESTS)
  tessaravine_test_dependencies("the web" -emscripten-${EMSCRIPTEN_VERSION}
    -Dgtest_disable_pthreads=ON)
endif()
