// A hidden window with a 3.3 core context, shared by the GL tests of one test executable.
#pragma once

#include <glad/gl.h>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Base fixture of every GL test: the context is created once per process and stays current.
class GlTest : public testing::Test {
  protected:
    void SetUp() override;
    // The hidden window; its default framebuffer is 800 x 600, as the program's.
    static GLFWwindow* window();
};

// Fails the current test with the name of every pending GL error.
void expectNoGlError();

// Redirects the process's standard output (file descriptor 1) into a temporary file until
// finish(), so the exact bytes the code under test prints can be compared.
class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;
    std::string finish();

  private:
    int savedFd_ = -1;
    std::FILE* captureFile_ = nullptr;
};
