#include "gl_test_context.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

GLFWwindow* createSharedWindow() {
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
    char path[] = "/tmp/stdout_capture_XXXXXX";
    captureFd_ = mkstemp(path);
    unlink(path);
    savedFd_ = dup(STDOUT_FILENO);
    dup2(captureFd_, STDOUT_FILENO);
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
    dup2(savedFd_, STDOUT_FILENO);
    close(savedFd_);
    savedFd_ = -1;
    std::string text;
    char buffer[4096];
    lseek(captureFd_, 0, SEEK_SET);
    for (ssize_t n; (n = read(captureFd_, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(captureFd_);
    return text;
}
