# The Windows zip: one top folder, Tessaravine_Colors-VERSION-win64, holding the program beside
# its files, a short README, the licence and the third-party notices, named so that Windows opens
# each text file in a text editor.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
install_program_folder(.)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt ${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES.txt
        DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
