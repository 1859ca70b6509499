// Emscripten's glfwInit, without its gamepad listeners. They keep GLFW's joysticks, for which the
// program never asks, and in Chromium the first of them starts the browser's gamepad polling with
// a question to the browser that held up the program's start by some 2 ms. The rest of glfwInit,
// which differs between Emscripten's versions, stays Emscripten's own.
mergeInto(LibraryManager.library, {
  $emscriptenGlfwInit: LibraryManager.library.glfwInit,
  $emscriptenGlfwInit__deps: LibraryManager.library.glfwInit__deps || [],

  glfwInit__deps: ['$emscriptenGlfwInit'],
  glfwInit: function() {
    window.addEventListener = function(type) {
      if (type == 'gamepadconnected' || type == 'gamepaddisconnected') return;
      EventTarget.prototype.addEventListener.apply(window, arguments);
    };
    try {
      return emscriptenGlfwInit();
    } finally {
      // The window's own method again, from its prototype.
      delete window.addEventListener;
    }
  },
});
