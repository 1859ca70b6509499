#include "app/window_system.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

void chooseWindowSystem() {
#ifdef GLFW_PLATFORM
    // A GLFW that can choose its window system tries Wayland first, and without a Wayland session
    // libwayland writes its complaint to standard error before GLFW falls back to X11. A Windows
    // GLFW has no X11 to choose and is left to itself.
    if (std::getenv("WAYLAND_DISPLAY") == nullptr && glfwPlatformSupported(GLFW_PLATFORM_X11)) {
        glfwInitHint(GLFW_PLATFORM, GLFW_PLATFORM_X11);
    }
#endif
}
