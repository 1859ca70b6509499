# The Windows program's resources (src/app/windows_resources.rc): the icon, drawn from the first
# picture by package_icon at the sizes Windows shows, from the title bar's 16 pixels to Explorer's
# largest 256, as the Linux package's icon is; the version details, from the project's version,
# its one-line description and the licence's copyright line; and the manifest.
set(resources ${CMAKE_BINARY_DIR}/windows-resources)
set(icon ${resources}/Tessaravine_Colors.ico)
add_custom_command(
  OUTPUT ${icon}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${resources}
  COMMAND package_icon ${PROJECT_SOURCE_DIR}/${program_picture_1} 16,24,32,48,256 ${icon}
  DEPENDS package_icon ${PROJECT_SOURCE_DIR}/${program_picture_1}
  VERBATIM)

# The licence's copyright line, read again whenever the licence changes.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE copyright REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
set(version_numbers ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
file(GENERATE OUTPUT ${resources}/program_resources.h CONTENT
"// The names and version that the Windows program's resources give, written by the build.
#define PROGRAM_PRODUCT_NAME \"${PROJECT_NAME}\"
#define PROGRAM_DESCRIPTION \"${program_summary}\"
#define PROGRAM_COPYRIGHT \"${copyright}\"
#define PROGRAM_FILE_NAME \"$<TARGET_FILE_NAME:Tessaravine_Colors>\"
#define PROGRAM_VERSION \"${PROJECT_VERSION}\"
#define PROGRAM_VERSION_NUMBERS ${version_numbers}
")

set(resource_script ${PROJECT_SOURCE_DIR}/src/app/windows_resources.rc)
# The icon among the program's sources, so that building the program draws it first.
target_sources(Tessaravine_Colors PRIVATE ${resource_script} ${icon})
target_include_directories(Tessaravine_Colors PRIVATE ${resources})
set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS
  "${icon};${resources}/program_resources.h;${PROJECT_SOURCE_DIR}/src/app/windows_program.manifest")
# Visual Studio's linker writes a manifest of its own, which would be a second one.
if(MSVC)
  target_link_options(Tessaravine_Colors PRIVATE /MANIFEST:NO)
endif()
