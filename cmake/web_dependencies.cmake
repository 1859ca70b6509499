# The web build's dependencies, where its Emscripten finds them (cmake/dependency_prefix.cmake):
# Emscripten searches no folder of the machine's own. Debian's stb header serves as it is; with the
# tests, Debian's glm headers (the math tests' reference) and GoogleTest, built from Debian's source
# for Emscripten as this build is configured, once for each release of either: later
# configurations find it built.
include(${CMAKE_CURRENT_LIST_DIR}/dependency_prefix.cmake)

find_path(machine_stb_dir stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
tessaravine_copy_headers(stb ${machine_stb_dir}/stb_image.h)
if(NOT TESSARAVINE_BUILD_TESTS)
  return()
endif()
find_path(machine_glm_dir glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
tessaravine_copy_headers("" ${machine_glm_dir}/glm)

set(googletest_source /usr/src/googletest)
file(STRINGS ${googletest_source}/CMakeLists.txt googletest_release REGEX "GOOGLETEST_VERSION")
string(REGEX MATCH "[0-9][0-9.]*" googletest_release "${googletest_release}")
set(stamp
    ${dependency_prefix}/.googletest-${googletest_release}-emscripten-${EMSCRIPTEN_VERSION})
if(NOT EXISTS ${stamp})
  message(STATUS "Building GoogleTest ${googletest_release} for the web from Debian's source")
  tessaravine_build_dependency(googletest ${googletest_source} -DBUILD_GMOCK=OFF
    -Dgtest_disable_pthreads=ON)
  file(TOUCH ${stamp})
endif()
