// One iteration of the frame loop: the clock, the held keys, the frame, the swap and the events.
#pragma once

#include "app/scene.h"

struct GLFWwindow;

// Updates frameDelta and lastFrameTime from glfwGetTime, moves the camera for the held arrow
// keys, draws the scene, swaps the buffers and polls events; the input callbacks run inside the
// poll, so their effects show in the next step.
void stepFrame(GLFWwindow* window, const Scene& scene);
