#include "app/scene.h"

#include <cstdio>

#include "gpu/textures.h"

GLuint createTexture1(GLint maxTextureSide) {
    return createTexture("resources/image_icon1.jpg", GL_RGB, "Failed to load texture 1",
                         maxTextureSide);
}

GLuint createTexture2(GLint maxTextureSide) {
    return createTexture("resources/image_icon2_w_transparency.png", GL_RGBA,
                         "Failed to load texture 2", maxTextureSide);
}

Scene setUpScene() {
    // Known before any image is read, so that one too large to upload is refused from its header.
    const GLint maxTextureSide = largestTextureSide();

    glEnable(GL_DEPTH_TEST);
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    ShaderProgram shader(vertexShaderFile, fragmentShaderFile);
    Mesh quadMesh = createQuadMesh();
    Mesh cubeMesh = createCubeMesh();

    flipImagesOnLoad();
    GLuint texture1Id = createTexture1(maxTextureSide);
    GLuint texture2Id = createTexture2(maxTextureSide);

    // The sampler units are set here only; the frame binds the textures to them.
    glUseProgram(shader.programId);
    glUniform1i(glGetUniformLocation(shader.programId, "texture1"), 0);
    glUniform1i(glGetUniformLocation(shader.programId, "texture2"), 1);

    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    return Scene{shader, quadMesh, cubeMesh, texture1Id, texture2Id, makeLightModel()};
}
