// Keyboard controls: the key callback that flips the control flags and requests the close.
#pragma once

struct GLFWwindow;

// GLFW key callback. Esc asks the window to close on press; releases and repeats are ignored.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
