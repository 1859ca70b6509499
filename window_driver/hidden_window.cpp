/*
 * Makes an invisible GLFW window whose context is already current and loaded when the caller
 * receives it.
 */
#include "hidden_window.h"

#include <glad/gl.h>

#include <GLFW/glfw3.h>

GLFWwindow* createHiddenWindow(const char* title) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(800, 600, title, nullptr, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    // The loader gets its addresses through GLFW, which needs a current context to look them up.
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        glfwDestroyWindow(window);
        return nullptr;
    }
    return window;
}
