// The key tests' window under Node, where there is no page and no GL: Emscripten's GLFW makes the
// window without a context, over the page objects that node_page_stand_in.js gives it. Only the
// window and its close flag are there to test; GL tests do not run under Node.
#include "gl_test_context.h"

namespace {

GLFWwindow* createWindowWithoutContext() {
    if (!glfwInit()) {
        return nullptr;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    return glfwCreateWindow(800, 600, "key tests", nullptr, nullptr);
}

}  // namespace

GLFWwindow* GlTest::window() {
    static GLFWwindow* shared = createWindowWithoutContext();
    return shared;
}

void GlTest::SetUp() {
    ASSERT_NE(window(), nullptr) << "Emscripten's GLFW made no window";
}
