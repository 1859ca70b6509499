#include <glad/gl.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <iostream>

#include "app/controls.h"
#include "app/frame_renderer.h"
#include "app/globals.h"
#include "gpu/scene_meshes.h"
#include "gpu/shader_program.h"
#include "gpu/textures.h"
#include "view/fly_camera.h"

int main(int /*argc*/, char** /*argv*/) {
    if (!glfwInit()) {
        return -1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);

    GLFWwindow* window = glfwCreateWindow(800, 600, windowTitle, nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);

    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::cout << "Failed to initialize GLAD" << std::endl;
        glfwTerminate();
        return -1;
    }

    // The largest texture side this context takes, so that an image too large to upload is refused
    // before it is decoded.
    GLint maxTextureSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSide);

    glEnable(GL_DEPTH_TEST);
    std::printf("%s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)));

    ShaderProgram shader("Tessaravine_Colors_shader.vs", "Tessaravine_Colors_shader.fs");

    Mesh quadMesh = createQuadMesh();
    Mesh cubeMesh = createCubeMesh();

    flipImagesOnLoad();
    GLuint texture1Id = createTexture("resources/image_icon1.jpg", GL_RGB,
                                      "Failed to load texture 1", maxTextureSide);
    GLuint texture2Id = createTexture("resources/image_icon2_w_transparency.png", GL_RGBA,
                                      "Failed to load texture 2", maxTextureSide);

    glUseProgram(shader.programId);
    glUniform1i(glGetUniformLocation(shader.programId, "texture1"), 0);
    glUniform1i(glGetUniformLocation(shader.programId, "texture2"), 1);

    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(window, onKey);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetScrollCallback(window, onScroll);

    Mat4 lightModel = makeLightModel();

    while (!glfwWindowShouldClose(window)) {
        float now = static_cast<float>(glfwGetTime());
        frameDelta = now - lastFrameTime;
        lastFrameTime = now;

        applyHeldKeys(window);
        drawFrame(shader, quadMesh, cubeMesh, texture1Id, texture2Id, lightModel);

        glfwSwapBuffers(window);
        glfwPollEvents();
    }

    deleteMesh(quadMesh);
    deleteMesh(cubeMesh);
    glfwTerminate();
    return 0;
}
