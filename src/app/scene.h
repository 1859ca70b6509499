// What the frame draws, created once at start-up and owned by main for the whole run.
#pragma once

#include <glad/gl.h>

#include "gpu/scene_meshes.h"
#include "gpu/shader_program.h"
#include "view/mat4.h"

// The files the scene is built from, opened relative to the working directory.
inline constexpr const char* vertexShaderFile = "Tessaravine_Colors_shader.vs";
inline constexpr const char* fragmentShaderFile = "Tessaravine_Colors_shader.fs";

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

// Builds the shader program, the quad mesh, then the cube mesh, switches the vertical flip of
// decoded images on, creates texture 1, then texture 2, binds the samplers "texture1" and
// "texture2" to units 0 and 1 (leaving the program in use), and fixes the light cube's model
// matrix. maxTextureSide is the context's GL_MAX_TEXTURE_SIZE. Failures are reported on standard
// output and never stop the build. Needs a current GL 3.3 context.
Scene createScene(GLint maxTextureSide);
