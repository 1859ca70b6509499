# The Windows zip: one top folder, Tessaravine_Colors-VERSION-win64, holding the program beside
# its files, a short README, the licence and the third-party notices.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
install_program_folder(.)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt DESTINATION .)
install_notices()
