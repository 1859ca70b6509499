#include <glad/gl.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <iostream>

#include "app/controls.h"
#include "app/frame_step.h"
#include "app/globals.h"
#include "app/scene.h"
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

    Scene scene = createScene(maxTextureSide);

    glClearColor(0.2f, 0.3f, 0.3f, 1.0f);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(window, onKey);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetScrollCallback(window, onScroll);

    while (!glfwWindowShouldClose(window)) {
        stepFrame(window, scene);
    }

    deleteMesh(scene.quadMesh);
    deleteMesh(scene.cubeMesh);
    glfwTerminate();
    return 0;
}
