# The scene's facts as the tests expect them, written once in tests/scene_expectations.json: the
# JavaScript tests and the browser driver read it, and this makes a header of it for the C++ tests
# and the window driver (target scene_expectations), remade whenever the file changes.
set(expectations_file ${PROJECT_SOURCE_DIR}/tests/scene_expectations.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${expectations_file})
file(READ ${expectations_file} expectations)

# The numbers of the array named, as the elements of a C++ array.
function(tessaravine_expected_numbers name out)
  string(JSON count LENGTH "${expectations}" ${name})
  math(EXPR last "${count} - 1")
  set(numbers)
  foreach(i RANGE ${last})
    string(JSON number GET "${expectations}" ${name} ${i})
    list(APPEND numbers ${number})
  endforeach()
  list(JOIN numbers ", " numbers)
  set(${out} ${numbers} PARENT_SCOPE)
endfunction()

tessaravine_expected_numbers(clearColor expected_clear_color)
tessaravine_expected_numbers(objectColor expected_object_color)
tessaravine_expected_numbers(lightColor expected_light_color)
string(JSON expected_shading_modes GET "${expectations}" shadingModes)
string(JSON expected_light_cube_mode GET "${expectations}" lightCubeMode)

set(expectations_dir ${PROJECT_BINARY_DIR}/scene_expectations)
file(CONFIGURE OUTPUT ${expectations_dir}/scene_expectations.h CONTENT [[
// The scene's facts as the tests expect them, made by the build from tests/scene_expectations.json:
// change them there.
#pragma once

// The colours of the frame as GL takes them: the clear colour with its alpha, the objects' colour
// under the light and the light's own.
inline constexpr double expectedClearColor[4] = {@expected_clear_color@};
inline constexpr double expectedObjectColor[3] = {@expected_object_color@};
inline constexpr double expectedLightColor[3] = {@expected_light_color@};
// R steps through this many shading modes, from 1; the light cube shows in the one named.
inline constexpr int expectedShadingModes = @expected_shading_modes@;
inline constexpr int expectedLightCubeMode = @expected_light_cube_mode@;
]] @ONLY)
add_library(scene_expectations INTERFACE)
target_include_directories(scene_expectations INTERFACE ${expectations_dir})
