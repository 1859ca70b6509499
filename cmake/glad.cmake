# The OpenGL 3.3 core loader, generated into the build tree by the glad 2 generator.
# --reproducible keeps the generator on its bundled registry, so nothing is fetched.
find_program(GLAD_GENERATOR glad REQUIRED)
set(GLAD_DIR ${CMAKE_BINARY_DIR}/glad)
add_custom_command(
  OUTPUT ${GLAD_DIR}/src/gl.c ${GLAD_DIR}/include/glad/gl.h ${GLAD_DIR}/include/KHR/khrplatform.h
  COMMAND ${GLAD_GENERATOR} --api gl:core=3.3 --extensions= --out-path ${GLAD_DIR}
          --quiet --reproducible c
  COMMENT "Generating the OpenGL 3.3 core loader"
  VERBATIM)
add_library(glad STATIC ${GLAD_DIR}/src/gl.c)
target_include_directories(glad SYSTEM PUBLIC ${GLAD_DIR}/include)
target_link_libraries(glad PUBLIC ${CMAKE_DL_LIBS})
