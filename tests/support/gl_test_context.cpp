#include "gl_test_context.h"

#include <cstdlib>
#include <iostream>

#include "app/window_system.h"
#include "hidden_window.h"

namespace {

GLFWwindow* createSharedWindow() {
    // Why no context could be made, in the failing test's output.
    glfwSetErrorCallback([](int code, const char* description) {
        std::cerr << "GLFW error " << code << ": " << description << "\n";
    });
    chooseWindowSystem();
    if (!glfwInit()) {
        return nullptr;
    }
    GLFWwindow* window = createHiddenWindow("gl tests");
    if (window == nullptr) {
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
