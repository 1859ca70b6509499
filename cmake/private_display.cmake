# Linux tests that open windows or send input run each on an X server of its own, through
# scripts/with_private_display.sh as their launcher: side by side, none meets another's windows or
# keys, and none reaches the caller's display. CMake puts a target's emulator before its tests'
# commands, its gtest cases' included.
# tessaravine_on_private_display(TARGET...) gives each target that launcher; it must come before
# the target's gtest_discover_tests, which reads it.
set(private_display_launcher ${PROJECT_SOURCE_DIR}/scripts/with_private_display.sh)
function(tessaravine_on_private_display)
  foreach(target ${ARGN})
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR bash ${private_display_launcher})
  endforeach()
endfunction()
