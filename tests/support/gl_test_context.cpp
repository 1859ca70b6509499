#include "gl_test_context.h"

#include <unistd.h>

#include <cstdio>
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

StdoutCapture::StdoutCapture() {
    std::cout.flush();
    std::fflush(stdout);
    // The temporary file is removed when it is closed, on every platform.
    captureFile_ = std::tmpfile();
    savedFd_ = dup(fileno(stdout));
    dup2(fileno(captureFile_), fileno(stdout));
}

StdoutCapture::~StdoutCapture() {
    finish();
}

std::string StdoutCapture::finish() {
    if (savedFd_ < 0) {
        return {};
    }
    std::cout.flush();
    std::fflush(stdout);
    dup2(savedFd_, fileno(stdout));
    close(savedFd_);
    savedFd_ = -1;
    std::string text;
    char buffer[4096];
    std::rewind(captureFile_);
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, captureFile_)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(captureFile_);
    return text;
}
