/* Preloaded into the program to stand for a driver that offers none of the GL entry points:
   every lookup through GLFW finds nothing, so loading the GL functions fails. GLFW's own
   context code looks its functions up internally and is not affected. */
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <stddef.h>

GLFWglproc glfwGetProcAddress(const char* procname) {
    (void)procname;
    return NULL;
}
