# The Debian package: the program and its files in /usr/lib/tessaravine-colors, started by the
# /usr/bin/tessaravine-colors launcher from that folder; a desktop entry with an icon drawn from
# the first picture, a manual page, and the copyright and changelog Debian asks for. Its
# dependencies are the shared libraries dpkg-shlibdeps finds the program linked against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_NAME tessaravine-colors)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER
    "Tessaravine_Colors authors <authors@tessaravine-colors.example>")
# The long text under the summary line.
set(CPACK_PACKAGE_DESCRIPTION "Ten coloured, textured objects spin at fixed places in space, seen through a
first-person fly camera steered with the arrow keys and the mouse. S switches
between quads and cubes, R cycles four shading modes, P shows wireframe while
held. Needs OpenGL 3.3 (core profile).")

set(package_folder lib/tessaravine-colors)
install_program_folder(${package_folder})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/packaging/tessaravine-colors DESTINATION bin)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tessaravine-colors.desktop
        DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION share/doc/tessaravine-colors)

# The files the package needs made from the sources: the icon, and the changelog and manual page
# (which names the version) compressed as Debian keeps them (gzip -n, so that no time stamp makes
# two builds differ).
set(made ${CMAKE_BINARY_DIR}/debian-package)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tessaravine-colors.6.in
               ${made}/source/tessaravine-colors.6 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${made}/source/changelog COPYONLY)
add_custom_command(
  OUTPUT ${made}/tessaravine-colors.png
  COMMAND ${CMAKE_COMMAND} -E make_directory ${made}
  COMMAND package_icon ${PROJECT_SOURCE_DIR}/resources/image_icon1.jpg 64
          ${made}/tessaravine-colors.png
  DEPENDS package_icon ${PROJECT_SOURCE_DIR}/resources/image_icon1.jpg
  VERBATIM)
set(compressed)
foreach(file changelog tessaravine-colors.6)
  add_custom_command(
    OUTPUT ${made}/${file}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${made}/source/${file} ${made}/${file}
    COMMAND gzip -9nf ${made}/${file}
    DEPENDS ${made}/source/${file}
    VERBATIM)
  list(APPEND compressed ${made}/${file}.gz)
endforeach()
add_custom_target(debian_package_files ALL DEPENDS ${made}/tessaravine-colors.png ${compressed})

install(FILES ${made}/tessaravine-colors.png DESTINATION share/icons/hicolor/64x64/apps)
install(FILES ${made}/changelog.gz DESTINATION share/doc/tessaravine-colors)
install(FILES ${made}/tessaravine-colors.6.gz DESTINATION share/man/man6)
