// A hidden window with a 3.3 core context, shared by the GL tests of one test executable.
#pragma once

#include <glad/gl.h>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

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

// The version line the program prints on this driver: the version string, asked of the test's own
// context, and lineEnd, the line end of the program's C runtime.
std::string expectedVersionLine(const char* lineEnd = "\n");
