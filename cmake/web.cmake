# The web build's dependencies and page, for Emscripten: its own GLFW 3 and WebGL 2 stand where
# the desktop finds GLFW and generates its GL loader.

include(${CMAKE_CURRENT_LIST_DIR}/web_dependencies.cmake)

# Every float step rounds on its own, as the desktop's compiler does it in ISO C++ mode. Emscripten's
# compiler would otherwise fuse a multiply and an add where it folds constants at compile time,
# though not at run time, so a constant expression and the same steps at run time would differ in
# the last bit.
add_compile_options(-ffp-contract=off)
# Optimised across the program and the C++ library at the link, the page's wasm is some 5 % smaller.
add_compile_options(-flto)
add_link_options(-flto)
# Bulk memory's copy and fill, which every engine the page runs in has: without them Emscripten's
# memcpy hands each larger copy to JavaScript, and the pictures' decoding at start-up, which
# copies rows to flip them, took some 3 ms longer before the first frame.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)

# The pure tests run under Node, each built as one file (tests/CMakeLists.txt). Tests are listed
# when ctest runs, not at build time, so the build itself never starts a test. Emscripten's
# optimiser, which Node runs at each link, needs acorn, which Debian's Node finds only through
# NODE_PATH: the web preset sets it for configuring, building and testing alike.
find_program(NODE_EXECUTABLE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_EXECUTABLE})
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

add_library(glfw INTERFACE)
target_link_options(glfw INTERFACE -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

add_library(glad INTERFACE)
target_include_directories(glad SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/web/include)

# The page's program: its shaders are the web's copies, written by the build from shaders/, and
# they and resources/ are packaged in Tessaravine_Colors.data under the desktop's names, relative
# to the program's working directory, "/".
function(tessaravine_web_page target)
  set(copies ${CMAKE_CURRENT_BINARY_DIR}/web_shaders)
  set(written)
  # program_shader_files names the vertex shader first.
  set(stages vertex fragment)
  foreach(stage file IN ZIP_LISTS stages program_shader_files)
    add_custom_command(
      OUTPUT ${copies}/${file}
      COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/shaders/${file}
              -DOUTPUT=${copies}/${file} -DSTAGE=${stage}
              -P ${PROJECT_SOURCE_DIR}/cmake/web_shader_copy.cmake
      DEPENDS ${PROJECT_SOURCE_DIR}/shaders/${file} ${PROJECT_SOURCE_DIR}/cmake/web_shader_copy.cmake
      COMMENT "Writing the web's copy of ${file}"
      VERBATIM)
    list(APPEND written ${copies}/${file})
  endforeach()
  add_custom_target(web_shaders DEPENDS ${written})
  add_dependencies(${target} web_shaders)
  # Each data file's option is one word, "--preload-file=PATH@NAME", so that a path with a space
  # stays whole, and the link keeps every one: CMake would fold repeated words of an option.
  list(TRANSFORM program_shader_files REPLACE "(.+)" "--preload-file=${copies}/\\1@/\\1"
       OUTPUT_VARIABLE shader_preloads)

  file(GLOB resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)

  set(web_libraries
      ${PROJECT_SOURCE_DIR}/web/browser_frames.js
      ${PROJECT_SOURCE_DIR}/web/glfw_init.js
      ${PROJECT_SOURCE_DIR}/web/browser_input.js
      ${PROJECT_SOURCE_DIR}/web/touch_input.js
      ${PROJECT_SOURCE_DIR}/web/page_buttons.js
      ${PROJECT_SOURCE_DIR}/web/page_canvas.js
      ${PROJECT_SOURCE_DIR}/web/polygon_mode.js
      ${PROJECT_SOURCE_DIR}/web/uniform_locations.js)

  # The web zip's page, which a visitor may open with a double click, from its file: a browser
  # fetches nothing from file:, so its script carries its WebAssembly and its data inside. The
  # page that is served keeps them beside it, fetched from the start while the script compiles.
  set(file_page ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/file_page)
  add_executable(${target}_file_page ${PROJECT_SOURCE_DIR}/src/app/main.cpp)
  target_link_libraries(${target}_file_page PRIVATE tessaravine_core)
  tessaravine_warnings(${target}_file_page)
  set_target_properties(${target}_file_page PROPERTIES
    OUTPUT_NAME ${target} RUNTIME_OUTPUT_DIRECTORY ${file_page})
  set(embeds ${shader_preloads})
  list(TRANSFORM embeds REPLACE "^--preload-file=" "--embed-file=")
  target_link_options(${target}_file_page PRIVATE
    ${embeds}
    "--embed-file=${PROJECT_SOURCE_DIR}/${program_data_folder}@/${program_data_folder}"
    -sSINGLE_FILE)
  add_custom_command(
    OUTPUT ${file_page}/index.html
    COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.html
            -DOUTPUT=${file_page}/index.html -P ${PROJECT_SOURCE_DIR}/web/file_page.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.html
            ${PROJECT_SOURCE_DIR}/web/file_page.cmake
    COMMENT "Writing the web zip's page"
    VERBATIM)
  add_custom_target(web_file_page_document DEPENDS ${file_page}/index.html)
  add_dependencies(${target}_file_page web_file_page_document web_shaders)

  foreach(page ${target} ${target}_file_page)
    set_property(TARGET ${page} APPEND PROPERTY
                 LINK_DEPENDS ${written} ${resources} ${web_libraries})
  endforeach()

  # Closure Compiler, which Emscripten runs on the page's script, pinned in web/page_optimiser: it
  # renames and drops what the page never uses, leaving the script some 60 % of its size gzipped.
  # Emscripten finds it through its EM_CLOSURE_COMPILER setting, given to the pages' links alone.
  include(${PROJECT_SOURCE_DIR}/cmake/npm_ci.cmake)
  set(optimiser ${CMAKE_CURRENT_BINARY_DIR}/page_optimiser)
  tessaravine_npm_ci(web_page_optimiser ${PROJECT_SOURCE_DIR}/web/page_optimiser ${optimiser})
  foreach(page ${target} ${target}_file_page)
    add_dependencies(${page} web_page_optimiser)
    set_property(TARGET ${page} PROPERTY CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env
      EM_CLOSURE_COMPILER=${optimiser}/node_modules/.bin/google-closure-compiler)
  endforeach()
  list(TRANSFORM web_libraries PREPEND --js-library=)
  # The stack holds main's objects for the whole run and every call under them: the page runs on
  # 16 KiB and crashes at start-up on 4. It is set explicitly, with ample room, since Emscripten's
  # default fell from 5 MB to 64 KiB in 3.1.27, where the setting was renamed from TOTAL_STACK,
  # the only name that 3.1.6 knows.
  set(stack_bytes 1048576)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -sSTACK_SIZE=${stack_bytes} TESSARAVINE_EMSCRIPTEN_HAS_STACK_SIZE)
  if(TESSARAVINE_EMSCRIPTEN_HAS_STACK_SIZE)
    set(stack_size -sSTACK_SIZE=${stack_bytes})
  else()
    set(stack_size -sTOTAL_STACK=${stack_bytes})
  endif()
  target_link_options(${target} PRIVATE
    ${shader_preloads}
    "--preload-file=${PROJECT_SOURCE_DIR}/${program_data_folder}@/${program_data_folder}")
  foreach(page ${target} ${target}_file_page)
    target_link_options(${page} PRIVATE
      ${web_libraries}
      # Only the event poll waits, and only main and the frame step are on the way to it.
      -sASYNCIFY -sASYNCIFY_IMPORTS=[glfwPollEvents] -sASYNCIFY_IGNORE_INDIRECT
      # main's return ends the runtime, so the page learns the exit status.
      -sEXIT_RUNTIME
      -sALLOW_MEMORY_GROWTH
      ${stack_size}
      # Emscripten would enable some 30 WebGL extensions as it makes the context, at a cost in the
      # page's start, for none of which the program asks; the one it uses, WEBGL_polygon_mode, is
      # enabled where it is used (web/polygon_mode.js).
      -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
      # The program allocates at start-up only, never in a frame: the smaller allocator costs no
      # frame time.
      -sMALLOC=emmalloc
      -sENVIRONMENT=web
      --closure 1)
  endforeach()

  # The page's icon is the Linux package's, drawn by the same tool from the program's first
  # picture, built here for Node, which runs it on the machine's own files (NODERAWFS); its wasm
  # inside its script, as the tests' are, since Node's fetch takes no file paths.
  add_library(web_image_writer STATIC ${PROJECT_SOURCE_DIR}/window_driver/image_writer.cpp)
  target_link_libraries(web_image_writer PUBLIC stb_headers)
  add_executable(web_page_icon ${PROJECT_SOURCE_DIR}/tools/package_icon.cpp)
  target_link_libraries(web_page_icon PRIVATE tessaravine_core stb_headers web_image_writer)
  tessaravine_warnings(web_page_icon)
  target_link_options(web_page_icon PRIVATE -sNODERAWFS -sENVIRONMENT=node -sEXIT_RUNTIME
                      -sSINGLE_FILE)
  set(icon ${CMAKE_CURRENT_BINARY_DIR}/web_icon/Tessaravine_Colors.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/web_icon
    COMMAND ${NODE_EXECUTABLE} $<TARGET_FILE:web_page_icon>
            ${PROJECT_SOURCE_DIR}/${program_picture_1} 64 ${icon}
    DEPENDS web_page_icon ${PROJECT_SOURCE_DIR}/${program_picture_1}
    COMMENT "Drawing the page's icon"
    VERBATIM)

  # The page and its own files, its stylesheet, script and icon, beside the program's files, and
  # beside the web zip's page; copied again whenever they change, relinked or not.
  set(own_files ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.css
                ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors_page.js ${icon})
  set(page ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Tessaravine_Colors.html)
  set(copied)
  foreach(file ${own_files})
    get_filename_component(name ${file} NAME)
    foreach(folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${file_page})
      add_custom_command(
        OUTPUT ${folder}/${name}
        COMMAND ${CMAKE_COMMAND} -E copy ${file} ${folder}/${name}
        DEPENDS ${file}
        COMMENT "Copying the page's ${name}"
        VERBATIM)
      list(APPEND copied ${folder}/${name})
    endforeach()
  endforeach()
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.html ${page}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.html
    COMMENT "Copying the page"
    VERBATIM)
  add_custom_target(web_page_document DEPENDS ${page} ${copied})
  add_dependencies(${target} web_page_document)
  add_dependencies(${target}_file_page web_page_document)
endfunction()
