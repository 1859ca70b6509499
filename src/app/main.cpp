#include <glad/gl.h>

#include <GLFW/glfw3.h>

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

    Scene scene = setUpScene();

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
