# The web build's dependencies, where its Emscripten finds them (the first folder of
# CMAKE_FIND_ROOT_PATH, build/web-deps/prefix in the web preset): Emscripten searches no folder of
# the machine's own. Debian's stb header serves as it is; with the tests, Debian's glm headers (the
# math tests' reference) and GoogleTest, built from Debian's source for Emscripten as this build is
# configured, once for each release of either: later configurations find it built.
if(NOT CMAKE_FIND_ROOT_PATH)
  set(CMAKE_FIND_ROOT_PATH ${PROJECT_BINARY_DIR}/deps)
endif()
list(GET CMAKE_FIND_ROOT_PATH 0 web_prefix)

# Copies headers into the prefix's include folder, each keeping its time, so that a build
# configured again rebuilds nothing for it.
function(tessaravine_copy_headers folder)
  file(COPY ${ARGN} DESTINATION ${web_prefix}/include/${folder})
endfunction()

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
set(stamp ${web_prefix}/.googletest-${googletest_release}-emscripten-${EMSCRIPTEN_VERSION})
# One step of GoogleTest's build, quiet unless it fails.
function(tessaravine_googletest_step)
  execute_process(COMMAND ${CMAKE_COMMAND} ${ARGN} OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "GoogleTest for the web failed to build: cmake ${ARGN}")
  endif()
endfunction()

if(NOT EXISTS ${stamp})
  message(STATUS "Building GoogleTest ${googletest_release} for the web from Debian's source")
  set(googletest_build ${PROJECT_BINARY_DIR}/googletest-build)
  file(REMOVE_RECURSE ${googletest_build})
  tessaravine_googletest_step(-S ${googletest_source} -B ${googletest_build} -G "Unix Makefiles"
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${web_prefix} -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON)
  tessaravine_googletest_step(--build ${googletest_build})
  tessaravine_googletest_step(--install ${googletest_build})
  file(TOUCH ${stamp})
endif()
