// The window system that GLFW starts on, chosen before glfwInit by the program and its tests alike.
#pragma once

// Where GLFW can choose between Wayland and X11 and no Wayland display is named, asks for X11, so
// that libwayland writes no complaint about the missing session to standard error. Elsewhere
// (GLFW 3.3, a Wayland session, Windows) GLFW is left to choose.
void chooseWindowSystem();
