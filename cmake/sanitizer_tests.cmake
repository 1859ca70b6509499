# Under AddressSanitizer, every test's process runs with the environment that the sanitizer and
# Mesa need (cmake/sanitizer_test_environment.cmake.in), which ctest sets as it reads the tests,
# before it starts any: a test run by hand, `ctest --preset asan`, gets it as the test command does.
if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  return()
endif()
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                OUTPUT_VARIABLE sanitizer_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
set(sanitizer_libraries /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
set(sanitizer_suppressions ${PROJECT_BINARY_DIR}/leak-suppressions.txt)
configure_file(${CMAKE_CURRENT_LIST_DIR}/sanitizer_test_environment.cmake.in
               ${PROJECT_BINARY_DIR}/sanitizer_test_environment.cmake @ONLY)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY
             TEST_INCLUDE_FILES ${PROJECT_BINARY_DIR}/sanitizer_test_environment.cmake)
