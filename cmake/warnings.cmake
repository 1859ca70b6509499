# Compiler warnings for the project's own targets; generated code keeps the compiler's defaults.
function(tessaravine_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TESSARAVINE_WARNINGS_AS_ERRORS}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${TESSARAVINE_WARNINGS_AS_ERRORS}>:-Werror>)
  endif()
endfunction()
