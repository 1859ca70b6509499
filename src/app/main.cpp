#include <glad/gl.h>

#include <GLFW/glfw3.h>

#include <iostream>

#include "app/controls.h"
#include "app/frame_step.h"
#include "app/globals.h"
#include "app/scene.h"
#include "app/window_system.h"
#include "view/fly_camera.h"

int main(int /*argc*/, char** /*argv*/) {
    chooseWindowSystem();
    if (!glfwInit()) {
        return -1;
    }
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
#ifdef GLFW_SCALE_FRAMEBUFFER
    // On a Wayland output scaled by 2, GLFW would make the framebuffer twice the window's size
    // each way while the viewport keeps the 800 x 600 it had at the first frame: the picture would
    // fill only the lower-left quarter. Unscaled, the framebuffer stays 800 x 600 and the
    // compositor scales the picture, as it does an X11 window's.
    glfwWindowHint(GLFW_SCALE_FRAMEBUFFER, GLFW_FALSE);
#endif
#if defined(GLFW_X11_CLASS_NAME) && !defined(__EMSCRIPTEN__)
    // The desktop entry's name, by which a desktop shows the program's name and icon beside its
    // window: its X11 class and, where GLFW speaks Wayland, its app_id. A browser's GLFW has no
    // such window.
    glfwWindowHintString(GLFW_X11_CLASS_NAME, PROGRAM_DESKTOP_ENTRY);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, PROGRAM_DESKTOP_ENTRY);
#ifdef GLFW_WAYLAND_APP_ID
    glfwWindowHintString(GLFW_WAYLAND_APP_ID, PROGRAM_DESKTOP_ENTRY);
#endif
#endif

    GLFWwindow* window = glfwCreateWindow(800, 600, windowTitle, nullptr, nullptr);
    if (window == nullptr) {
        glfwTerminate();
        return -1;
    }
    glfwMakeContextCurrent(window);

    if (gladLoadGL(glfwGetProcAddress) == 0) {
        std::cout << "Failed to initialize GLAD" << std::endl;
        glfwTerminate();
        return -1;
    }

    Scene scene = setUpScene();

    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    glfwSetKeyCallback(window, onKey);
    glfwSetCursorPosCallback(window, onCursorPos);
    glfwSetScrollCallback(window, onScroll);

    while (!glfwWindowShouldClose(window)) {
        stepFrame(window, scene);
    }

    deleteMesh(scene.quadMesh);
    deleteMesh(scene.cubeMesh);
    glfwTerminate();
    return 0;
}
