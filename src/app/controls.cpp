#include "app/controls.h"

#include <GLFW/glfw3.h>

#include "app/globals.h"
#include "view/fly_camera.h"

void onKey(GLFWwindow* window, int key, int /*scancode*/, int action, int /*mods*/) {
    if (key == GLFW_KEY_ESCAPE && action == GLFW_PRESS) {
        glfwSetWindowShouldClose(window, GLFW_TRUE);
    } else if (key == GLFW_KEY_P && action == GLFW_PRESS) {
        wireframeHeld = true;
    } else if (key == GLFW_KEY_P && action == GLFW_RELEASE) {
        wireframeHeld = false;
    } else if (key == GLFW_KEY_R && action == GLFW_PRESS) {
        // Runs 1, 2, 3, 4 and back to 1: from 4 the step gives 5, which exceeds the count.
        renderingType = renderingType + 1;
        if (renderingType > shadingModeCount) {
            renderingType = 1;
        }
    } else if (key == GLFW_KEY_S && action == GLFW_PRESS) {
        showCubes = (showCubes + 1) % 2;
    }
}

// Separate ifs, not a chain, let two arrows held together both move the camera in one frame.
void applyHeldKeys(GLFWwindow* window) {
    if (glfwGetKey(window, GLFW_KEY_UP) == GLFW_PRESS) {
        camera.move(MoveDirection::Forward, frameDelta);
    }
    if (glfwGetKey(window, GLFW_KEY_DOWN) == GLFW_PRESS) {
        camera.move(MoveDirection::Backward, frameDelta);
    }
    if (glfwGetKey(window, GLFW_KEY_LEFT) == GLFW_PRESS) {
        camera.move(MoveDirection::Left, frameDelta);
    }
    if (glfwGetKey(window, GLFW_KEY_RIGHT) == GLFW_PRESS) {
        camera.move(MoveDirection::Right, frameDelta);
    }
}
