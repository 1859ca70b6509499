// Keyboard controls: the key callback that flips the control flags, and the held arrow keys.
#pragma once

struct GLFWwindow;

// GLFW key callback. Esc asks the window to close and R, S advance the shading mode and the
// quads/cubes choice, each on press only, so holding a key acts once; P sets wireframeHeld on
// press and clears it on release. scancode and mods are not used.
void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);

// Moves the camera for every arrow key held, by frameDelta seconds each; opposite keys cancel.
// Called once per frame, after frameDelta is updated and before the frame is drawn.
void applyHeldKeys(GLFWwindow* window);
