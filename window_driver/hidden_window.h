// A hidden window of the program's size with the program's context, for what draws without showing
// a window: the GL tests and the benchmark.
#pragma once

struct GLFWwindow;

// Creates a hidden 800 x 600 window titled title with an OpenGL 3.3 core context, makes the context
// current and loads the GL entry points. Returns nullptr, with no window left open, when there is
// no display or no such context. glfwInit must have succeeded.
GLFWwindow* createHiddenWindow(const char* title);
