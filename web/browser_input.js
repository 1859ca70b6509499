// Where a browser's input differs from the desktop's, Emscripten's GLFW handlers are replaced
// before glfwInit installs them, so the program's callbacks get what they get on the desktop.
mergeInto(LibraryManager.library, {
  installBrowserInput__deps: ['$GLFW', '$Browser'],
  installBrowserInput__postset: '_installBrowserInput();',
  installBrowserInput: function() {
    function captured() {
      return document.pointerLockElement === Module['canvas'];
    }

    // The program asks for the capture at start-up, as on the desktop, and a browser refuses it
    // until the user clicks; Emscripten's GLFW then asks again on the click. The refusal is
    // expected, so it is not left to surface as an unhandled error.
    var canvas = Module['canvas'];
    var requestPointerLock = canvas.requestPointerLock;
    canvas.requestPointerLock = function() {
      var request = requestPointerLock.call(canvas);
      if (request) request.catch(function() {});
    };

    var keydown = GLFW.onKeydown;
    // Esc on a captured mouse gives the mouse back, as a browser does itself where it sees the key
    // first. Only on an uncaptured page does Esc reach the program, which then ends.
    GLFW.onKeydown = function(event) {
      if (event.keyCode == 27 && captured()) {
        document.exitPointerLock();
        return;
      }
      keydown(event);
    };

    // The desktop program captures the cursor from start-up and turns the camera with its motion
    // only; a page captures it on a click. Motion before a capture turns nothing, and the captured
    // cursor moves on from where the last capture left it, as the desktop's disabled cursor keeps
    // an unbounded position of its own, so a new capture never jumps. It starts at the window
    // centre.
    var cursorX = 400;
    var cursorY = 300;
    GLFW.onMousemove = function(event) {
      if (!GLFW.active || !GLFW.active.cursorPosFunc || !captured()) return;
      cursorX += event.movementX;
      cursorY += event.movementY;
      {{{ makeDynCall('vidd', 'GLFW.active.cursorPosFunc') }}}(GLFW.active.id, cursorX, cursorY);
    };

    // A browser's wheel counts scrolling up as a negative deltaY in pixels, lines or pages; GLFW's
    // offset is positive upwards, one per notch, as Emscripten counts notches. The program ignores
    // horizontal scrolling, which is passed on as 0.
    GLFW.onMouseWheel = function(event) {
      if (!GLFW.active || !GLFW.active.scrollFunc || event.target != Module['canvas']) return;
      {{{ makeDynCall('vidd', 'GLFW.active.scrollFunc') }}}(
          GLFW.active.id, 0, -Browser.getMouseWheelDelta(event));
      event.preventDefault();
    };
  },
});
