// Draws one frame of the scene: the ten spinning objects and, in shading mode 4, the light cube.
#pragma once

#include <glad/gl.h>

#include <cstdint>

#include "gpu/scene_meshes.h"
#include "gpu/shader_program.h"
#include "view/mat4.h"

// The spinning objects' colour under the light, and the light's own colour, uploaded every frame.
inline constexpr float objectColor[3] = {0.9694019f, 0.49872681f, 0.310568f};
inline constexpr float lightColor[3] = {0.99142677f, 0.9567793f, 0.95035845f};

// The shading mode that lights the objects, and shows the light cube that lights them.
inline constexpr std::int32_t lightCubeMode = 4;

// Each object starts 20 degrees further round its axis than the one before it.
inline constexpr float objectStepDegrees = 20.0f;

// Reads the control globals and the camera; uniform locations are looked up anew every frame,
// matrices go up row-major with the transpose flag. Leaves the program, the vertex array and both
// textures bound, with texture unit 1 active.
void drawFrame(const ShaderProgram& shader, const Mesh& quadMesh, const Mesh& cubeMesh,
               GLuint texture1Id, GLuint texture2Id, const Mat4& lightModel);
