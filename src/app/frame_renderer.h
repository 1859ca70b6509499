// Draws one frame of the scene: the ten spinning objects and, in shading mode 4, the light cube.
#pragma once

#include <glad/gl.h>

#include "gpu/scene_meshes.h"
#include "gpu/shader_program.h"
#include "view/mat4.h"

// Reads the control globals and the camera; uniform locations are looked up anew every frame,
// matrices go up row-major with the transpose flag. Leaves the program, the vertex array and both
// textures bound, with texture unit 1 active.
void drawFrame(const ShaderProgram& shader, const Mesh& quadMesh, const Mesh& cubeMesh,
               GLuint texture1Id, GLuint texture2Id, const Mat4& lightModel);
