# What a copy of the program holds and how CPack packs it. Each platform's file, chosen here, says
# where the program and its files go; the program reads them from its working directory, so they
# always stay together in one folder. Install rules only add to the build: the program and its
# copies in the build tree stay where the build puts them.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the Tessaravine_Colors authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${program_summary})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Every build's packages land in one folder, where scripts/package.sh lists them and the packages'
# tests find them; CPack's working files stay in the build tree.
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/build/packages)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The program with the files it opens, in one folder of the package.
function(install_program_folder folder)
  install(TARGETS Tessaravine_Colors RUNTIME DESTINATION ${folder})
  install(FILES ${program_shader_sources} DESTINATION ${folder})
  # Written as CMake 3.31 would write it ("resources", not "./resources" at the top of a zip), so
  # that it has no different path to warn of.
  set(data_folder ${folder}/${program_data_folder})
  cmake_path(NORMAL_PATH data_folder)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${program_data_folder}/ DESTINATION ${data_folder})
endfunction()

# The licence and the third-party notices at the top of a zip, named so that Windows opens each in
# a text editor.
function(install_notices)
  install(FILES ${PROJECT_SOURCE_DIR}/THIRD_PARTY_NOTICES.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
endfunction()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_windows.cmake)
elseif(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_web.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/web_package_id.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/packaging_debian.cmake)
endif()
include(CPack)
