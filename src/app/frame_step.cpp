/*
 * Measures the time since the last frame before moving the camera by it, then draws from the new
 * position.
 */
#include "app/frame_step.h"

#include <GLFW/glfw3.h>

#include "app/controls.h"
#include "app/frame_renderer.h"
#include "app/globals.h"

void stepFrame(GLFWwindow* window, const Scene& scene) {
    float now = static_cast<float>(glfwGetTime());
    // lastFrameTime starts at 0, so the first step covers all the time on GLFW's clock so far.
    frameDelta = now - lastFrameTime;
    lastFrameTime = now;

    applyHeldKeys(window);
    drawFrame(scene.shader, scene.quadMesh, scene.cubeMesh, scene.texture1Id, scene.texture2Id,
              scene.lightModel);

    glfwSwapBuffers(window);
    glfwPollEvents();
}
