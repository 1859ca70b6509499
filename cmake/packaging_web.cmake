# The web zip: one top folder, Tessaravine_Colors-VERSION-web, holding what a static web host
# serves: the page, its script, its WebAssembly and its data file (the shaders and pictures), with
# the licence and the third-party notices.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-web)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
install(TARGETS Tessaravine_Colors RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/web/Tessaravine_Colors.html
              $<TARGET_FILE_DIR:Tessaravine_Colors>/Tessaravine_Colors.wasm
              $<TARGET_FILE_DIR:Tessaravine_Colors>/Tessaravine_Colors.data
        DESTINATION .)
install_notices()
