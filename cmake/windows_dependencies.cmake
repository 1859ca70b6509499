# The Windows program's dependencies, made for MinGW-w64 from Debian's own sources as this build is
# configured, into the prefix where it finds them (cmake/dependency_prefix.cmake), once for each
# release: later configurations, of this build or of another that shares the prefix, find them
# built. GLFW's source is Debian 13's glfw3 source package, whatever release this machine runs,
# fetched from Debian's source archive through a private apt configuration, so that the machine's
# own apt state is never changed. Debian's stb headers serve as they are; with the tests, Debian's
# glm headers (the math tests' reference) and GoogleTest, built from Debian's googletest source.
include(${CMAKE_CURRENT_LIST_DIR}/dependency_prefix.cmake)

# The GLFW release the program carries, and the source archive entry of the Debian release whose
# glfw3 source package is of it; Debian 12's archive keys verify Debian 13's too.
set(glfw_release 3.4)
string(CONCAT glfw_source_entry
  "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
  "http://deb.debian.org/debian trixie main")

# Fetches and unpacks the glfw3 source package into the folder named, and fails unless it is of
# the GLFW release above.
function(tessaravine_fetch_glfw_source source)
  set(apt_dir ${dependency_work_dir}/apt)
  file(REMOVE_RECURSE ${apt_dir})
  file(MAKE_DIRECTORY ${apt_dir}/etc/sources.list.d ${apt_dir}/lists/partial
       ${apt_dir}/cache/archives/partial ${apt_dir}/source)
  file(WRITE ${apt_dir}/etc/sources.list "${glfw_source_entry}\n")
  set(apt_options
      -o Dir::Etc::SourceList=${apt_dir}/etc/sources.list
      -o Dir::Etc::SourceParts=${apt_dir}/etc/sources.list.d
      -o Dir::State::Lists=${apt_dir}/lists
      -o Dir::Cache=${apt_dir}/cache)
  # apt's unprivileged download user cannot write into a build tree owned by root.
  execute_process(COMMAND id -u OUTPUT_VARIABLE user_id OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(user_id EQUAL 0)
    list(APPEND apt_options -o APT::Sandbox::User=root)
  endif()
  tessaravine_dependency_step(glfw apt-get ${apt_options} update -qq)
  tessaravine_dependency_step(glfw ${CMAKE_COMMAND} -E chdir ${apt_dir}/source
    apt-get ${apt_options} source -qq --download-only glfw3)

  file(GLOB description ${apt_dir}/source/glfw3_*.dsc)
  file(STRINGS ${description} version REGEX "^Version: ")
  string(REGEX REPLACE "^Version: " "" version "${version}")
  message(STATUS "Fetched Debian's glfw3 source package, version ${version}")
  string(REPLACE "." "\\." release_pattern ${glfw_release})
  if(NOT version MATCHES "^${release_pattern}[-.]")
    message(FATAL_ERROR
      "Debian's glfw3 source package is version ${version}, not of GLFW ${glfw_release}")
  endif()

  file(GLOB archive ${apt_dir}/source/glfw3_*.orig.tar.gz)
  file(REMOVE_RECURSE ${source})
  file(MAKE_DIRECTORY ${source})
  tessaravine_dependency_step(glfw tar -xzf ${archive} -C ${source} --strip-components=1)
endfunction()

set(stamp ${dependency_prefix}/.glfw-${glfw_release})
if(NOT EXISTS ${stamp})
  message(STATUS "Building GLFW ${glfw_release} for Windows from Debian's source")
  set(glfw_source ${dependency_work_dir}/glfw-source)
  tessaravine_fetch_glfw_source(${glfw_source})
  tessaravine_build_dependency(glfw ${glfw_source} -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF
    -DGLFW_BUILD_DOCS=OFF)
  file(TOUCH ${stamp})
endif()

tessaravine_copy_stb_headers(stb_image.h stb_image_write.h)
if(TESSARAVINE_BUILD_TESTS)
  tessaravine_test_dependencies(Windows "")
endif()
