// What the frame draws, created once at start-up and owned by main for the whole run.
#pragma once

#include <glad/gl.h>

#include "gpu/scene_meshes.h"
#include "gpu/shader_program.h"
#include "view/mat4.h"

// The files the scene is built from, opened relative to the working directory.
inline constexpr const char* vertexShaderFile = "Tessaravine_Colors_shader.vs";
inline constexpr const char* fragmentShaderFile = "Tessaravine_Colors_shader.fs";

// The colour every frame clears to, red, green, blue and alpha.
inline constexpr float clearColor[4] = {0.2f, 0.3f, 0.3f, 1.0f};

struct Scene {
    ShaderProgram shader;
    Mesh quadMesh;
    Mesh cubeMesh;
    GLuint texture1Id = 0;
    GLuint texture2Id = 0;
    Mat4 lightModel;
};

// Texture 1, the JPEG uploaded as RGB, and texture 2, the PNG uploaded as RGBA, each reporting its
// own failure text. Decoded images must already be set to flip (flipImagesOnLoad).
GLuint createTexture1(GLint maxTextureSide);
GLuint createTexture2(GLint maxTextureSide);

// main's start-up from the loaded GL entry points to the finished scene, in this order: asks the
// context for its largest texture side, switches the depth test on for the whole run, prints the
// GL version line on standard output, builds the shader program, the quad mesh, then the cube
// mesh, switches the vertical flip of decoded images on, creates texture 1, then texture 2, binds
// the samplers "texture1" and "texture2" to units 0 and 1 (leaving the program in use), sets the
// clear colour and fixes the light cube's model matrix. Failures are reported on standard output
// and never stop the set-up. Needs a current GL 3.3 context. The benchmark and the frame tests set
// up with it too, so that they draw main's scene in main's GL state.
Scene setUpScene();
