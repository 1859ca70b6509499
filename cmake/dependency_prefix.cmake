# Where a cross build makes its own dependencies, and the steps that put them there. The prefix is
# the first folder of CMAKE_FIND_ROOT_PATH as the configuration gives it (build/windows-deps/prefix
# and build/web-deps/prefix in the presets), else the build tree's deps folder, put first. It is
# never a toolchain's sysroot, which the toolchain file adds after it and which is the machine's.
set(dependency_prefix $CACHE{CMAKE_FIND_ROOT_PATH})
if(dependency_prefix)
  list(GET dependency_prefix 0 dependency_prefix)
else()
  set(dependency_prefix ${PROJECT_BINARY_DIR}/deps)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${dependency_prefix})
endif()
# The dependencies' sources and build trees, beside the prefix, so that builds sharing the prefix
# share them too.
get_filename_component(dependency_work_dir ${dependency_prefix} DIRECTORY)

# Copies headers into the prefix's include folder, each keeping its time, so that a build
# configured again rebuilds nothing for it.
function(tessaravine_copy_headers folder)
  file(COPY ${ARGN} DESTINATION ${dependency_prefix}/include/${folder})
endfunction()

# Runs one command of making the dependency named, quiet unless it fails, and stops the
# configuration if it fails.
function(tessaravine_dependency_step name)
  execute_process(COMMAND ${ARGN} OUTPUT_QUIET RESULT_VARIABLE failed)
  if(failed)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "Making ${name} failed at: ${command}")
  endif()
endfunction()

# Configures, builds and installs a CMake project into the prefix with this build's toolchain, in
# a build tree of its own made afresh: tessaravine_build_dependency(NAME SOURCE OPTION...).
function(tessaravine_build_dependency name source)
  set(build ${dependency_work_dir}/${name}-build)
  file(REMOVE_RECURSE ${build})
  tessaravine_dependency_step(${name} ${CMAKE_COMMAND} -S ${source} -B ${build}
    -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX=${dependency_prefix} ${ARGN})
  tessaravine_dependency_step(${name} ${CMAKE_COMMAND} --build ${build})
  tessaravine_dependency_step(${name} ${CMAKE_COMMAND} --install ${build})
endfunction()

# Debian's stb headers named, as they are, into the prefix's stb folder.
function(tessaravine_copy_stb_headers)
  find_path(machine_stb_dir stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  list(TRANSFORM ARGN PREPEND ${machine_stb_dir}/ OUTPUT_VARIABLE headers)
  tessaravine_copy_headers(stb ${headers})
endfunction()

# What the tests need besides: Debian's glm headers (the math tests' reference) and GoogleTest from
# Debian's source, built once for each version of Debian's package, which also changes with
# Debian's own patches, and of what STAMP adds (the compiler's release, say):
# tessaravine_test_dependencies(FOR STAMP OPTION...), FOR naming the build in the message.
function(tessaravine_test_dependencies for stamp_suffix)
  find_path(machine_glm_dir glm/glm.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  tessaravine_copy_headers("" ${machine_glm_dir}/glm)
  execute_process(COMMAND dpkg-query -W -f=\${Version} googletest
    OUTPUT_VARIABLE googletest_version RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "GoogleTest's source, Debian's googletest package, is not installed")
  endif()
  set(stamp ${dependency_prefix}/.googletest-${googletest_version}${stamp_suffix})
  if(NOT EXISTS ${stamp})
    message(STATUS "Building GoogleTest ${googletest_version} for ${for} from Debian's source")
    tessaravine_build_dependency(googletest /usr/src/googletest -DBUILD_GMOCK=OFF ${ARGN})
    file(TOUCH ${stamp})
  endif()
endfunction()
