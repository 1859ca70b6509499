# The web zip: one top folder, Tessaravine_Colors-VERSION-web, holding the page as index.html with
# its stylesheet, its own script and its icon, and the program's script, which carries the
# WebAssembly and the data (the shaders and pictures) inside, so that the page runs opened from its
# file as well as served by a static web host; with the licence and the third-party notices.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-web)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
install(TARGETS Tessaravine_Colors_file_page RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE_DIR:Tessaravine_Colors_file_page>/index.html
              $<TARGET_FILE_DIR:Tessaravine_Colors_file_page>/Tessaravine_Colors.css
              $<TARGET_FILE_DIR:Tessaravine_Colors_file_page>/Tessaravine_Colors_page.js
              $<TARGET_FILE_DIR:Tessaravine_Colors_file_page>/Tessaravine_Colors.png
        DESTINATION .)
install_notices()
