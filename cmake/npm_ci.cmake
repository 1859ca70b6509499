# Node packages pinned in a committed lock file, installed with npm ci into the build tree, never
# into the sources; their install scripts do not run.
# tessaravine_npm_ci(TARGET SOURCE_FOLDER INSTALL_FOLDER) adds TARGET, which installs the packages of
# SOURCE_FOLDER's package.json and package-lock.json into INSTALL_FOLDER/node_modules.
include_guard(GLOBAL)
find_program(NPM_EXECUTABLE npm REQUIRED)

function(tessaravine_npm_ci target source_folder install_folder)
  file(MAKE_DIRECTORY ${install_folder})
  add_custom_command(
    OUTPUT ${install_folder}/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E copy ${source_folder}/package.json ${source_folder}/package-lock.json
            ${install_folder}
    COMMAND ${NPM_EXECUTABLE} ci --ignore-scripts --no-audit --no-fund
    WORKING_DIRECTORY ${install_folder}
    DEPENDS ${source_folder}/package.json ${source_folder}/package-lock.json
    COMMENT "Installing ${target} with npm ci"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${install_folder}/node_modules/.package-lock.json)
endfunction()
