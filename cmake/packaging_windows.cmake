# The Windows zip: one top folder, Tessaravine_Colors-VERSION-win64, holding the program beside
# its files, a short README, the licence and the third-party notices.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
install_program_folder(.)
# The README's title names the version, underlined to its length.
set(readme_title "${PROJECT_NAME} ${PROJECT_VERSION} for Windows")
string(LENGTH "${readme_title}" readme_title_length)
string(REPEAT "=" ${readme_title_length} readme_underline)
configure_file(${PROJECT_SOURCE_DIR}/packaging/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
install_notices()
