#include "gl_test_context.h"

#include <cstdlib>
#include <iostream>

namespace {

GLFWwindow* createSharedWindow() {
    // Why no context could be made, in the failing test's output.
    glfwSetErrorCallback([](int code, const char* description) {
        std::cerr << "GLFW error " << code << ": " << description << "\n";
    });
    if (!glfwInit()) {
        return nullptr;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(800, 600, "gl tests", nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    if (gladLoadGL(glfwGetProcAddress) == 0) {
        glfwDestroyWindow(window);
        glfwTerminate();
        return nullptr;
    }
    std::atexit(glfwTerminate);
    return window;
}

}  // namespace

GLFWwindow* GlTest::window() {
    static GLFWwindow* shared = createSharedWindow();
    return shared;
}

void GlTest::SetUp() {
    ASSERT_NE(window(), nullptr) << "no OpenGL 3.3 core context (is DISPLAY set?)";
    glfwMakeContextCurrent(window());
    // Each test starts from no pending error, whatever the previous one left behind.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void expectNoGlError() {
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        ADD_FAILURE() << "GL error 0x" << std::hex << error;
    }
}

std::string expectedVersionLine(const char* lineEnd) {
    return std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + lineEnd;
}
