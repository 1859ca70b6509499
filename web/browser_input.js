// Where a browser's input differs from the desktop's, the page hears the event before Emscripten's
// GLFW does and keeps it from GLFW, so the program's callbacks get what they get on the desktop.
mergeInto(LibraryManager.library, {
  // The desktop program captures the cursor from start-up and turns the camera with its motion
  // only; a page captures it on a click. The captured cursor moves on from where the last capture
  // left it, as the desktop's disabled cursor keeps an unbounded position of its own, so a new
  // capture never jumps; a finger's drag moves the same cursor (touch_input.js). It starts at the
  // window centre.
  $browserCursor__deps: ['$pageCanvas'],
  $browserCursor: {
    x: 400,
    y: 300,
    // Window pixels in a length on the shown canvas, so that a drag across the canvas turns the
    // view as the mouse does across the whole window, whatever size the page shows it at and
    // however many device pixels its drawing buffer has.
    windowPixels: function(cssPixels) {
      return cssPixels * pageCanvas.windowWidth / Module['canvas'].getBoundingClientRect().width;
    },
    // Moves the cursor by dx, dy window pixels and hands the program its new position, through
    // the callback as Emscripten's GLFW keeps it: no documented call hands a window its cursor.
    moveBy: function(dx, dy) {
      browserCursor.x += dx;
      browserCursor.y += dy;
      if (!GLFW.active || !GLFW.active.cursorPosFunc) return;
      {{{ makeDynCall('vidd', 'GLFW.active.cursorPosFunc') }}}(
          GLFW.active.id, browserCursor.x, browserCursor.y);
    },
  },

  // The desktop's glfwGetCursorPos gives a disabled cursor's position as its callback last had it.
  glfwGetCursorPos__deps: ['$browserCursor'],
  glfwGetCursorPos: function(winid, x, y) {
    {{{ makeSetValue('x', '0', 'browserCursor.x', 'double') }}};
    {{{ makeSetValue('y', '0', 'browserCursor.y', 'double') }}};
  },

  // Installed as the script loads, before main and so before glfwInit.
  $installBrowserInput__deps: ['$GLFW', '$Browser', '$browserCursor'],
  $installBrowserInput__postset: 'installBrowserInput();',
  $installBrowserInput: function() {
    function captured() {
      return document.pointerLockElement === Module['canvas'];
    }

    // The program asks for the capture at start-up, as on the desktop; Emscripten's GLFW asks
    // again on each click on the canvas. Only a click's request goes to the browser: a browser
    // may grant the start-up's without one, as after the page has reloaded itself for a restored
    // context, and the visitor had not asked for it. A refusal is not left to surface as an
    // unhandled error.
    var canvas = Module['canvas'];
    var requestPointerLock = canvas.requestPointerLock;
    var clicking = false;
    canvas.addEventListener('click', function() {
      clicking = true;
      setTimeout(function() { clicking = false; });
    }, true);
    canvas.requestPointerLock = function() {
      if (!clicking) return;
      var request = requestPointerLock.call(canvas);
      if (request) request.catch(function() {});
    };

    // Emscripten's GLFW listens from glfwInit on, on the window and the canvas in the capture
    // phase. Listeners of the same place and phase run in the order they were added, so these,
    // added first, hear each event before it does and keep from it what a browser gives
    // otherwise than the desktop, with stopImmediatePropagation. No element of the page listens
    // to these events itself.

    // Esc on a captured mouse gives the mouse back, as a browser does itself where it sees the key
    // first. Only on an uncaptured page does Esc reach the program, which then ends. The arrows fly
    // the camera: a page taller than the window, as in a site's frame, would scroll with them too,
    // and with Space, which the program has no use for (on a focused button, Space is the
    // button's: page_buttons.js).
    // Tab moves the focus through the page's buttons; Emscripten's GLFW would cancel it, and the
    // program has no use for it.
    var arrows = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight'];
    window.addEventListener('keydown', function(event) {
      if (event.key == 'Tab') {
        event.stopImmediatePropagation();
        return;
      }
      if (event.key == 'Escape' && captured()) {
        event.stopImmediatePropagation();
        document.exitPointerLock();
        return;
      }
      if (arrows.indexOf(event.key) >= 0 || event.key == ' ') event.preventDefault();
    }, true);
    window.addEventListener('keyup', function(event) {
      if (event.key == 'Tab') event.stopImmediatePropagation();
    }, true);

    // Every key is let go when the window loses the focus, as on the desktop. Emscripten's GLFW
    // hears that on the window's capture phase, where each element of the page losing the focus
    // is heard too, as a button does when another is pressed: only the window's own loss counts.
    window.addEventListener('blur', function(event) {
      if (event.target !== window) event.stopImmediatePropagation();
    }, true);

    // Motion before a capture turns nothing; a captured mouse moves the cursor by its motion. A
    // finger's motion, which Emscripten's GLFW takes for the mouse's too, moves it through
    // touch_input.js instead. Where the browser has refused the capture (in a frame sandboxed
    // without allow-pointer-lock), the mouse dragged on the canvas, its button held, moves it as
    // a finger's drag does.
    var refused = false;
    var dragFrom = null;
    document.addEventListener('pointerlockerror', function() {
      refused = true;
    });
    canvas.addEventListener('mousedown', function(event) {
      if (refused) dragFrom = {x: event.clientX, y: event.clientY};
    }, true);
    window.addEventListener('mouseup', function() {
      dragFrom = null;
    }, true);
    function moveCursor(event) {
      event.stopImmediatePropagation();
      if (event.type != 'mousemove') return;
      if (captured()) {
        browserCursor.moveBy(event.movementX, event.movementY);
      } else if (dragFrom) {
        var dx = event.clientX - dragFrom.x;
        var dy = event.clientY - dragFrom.y;
        dragFrom = {x: event.clientX, y: event.clientY};
        browserCursor.moveBy(browserCursor.windowPixels(dx), browserCursor.windowPixels(dy));
      }
    }
    canvas.addEventListener('mousemove', moveCursor, true);
    canvas.addEventListener('touchmove', moveCursor, true);

    // A browser's wheel counts scrolling up as a negative deltaY in pixels, lines or pages; GLFW's
    // offset is positive upwards, one per notch, as Emscripten counts notches. The program ignores
    // horizontal scrolling, which is passed on as 0. Emscripten's GLFW passes deltaY on as it is
    // (3.1.6) or turned round but whole notches at least (3.1.69).
    // The callback as Emscripten's GLFW keeps it: no documented call hands a window a scroll.
    function scroll(event) {
      event.stopImmediatePropagation();
      if (!GLFW.active || !GLFW.active.scrollFunc) return;
      {{{ makeDynCall('vidd', 'GLFW.active.scrollFunc') }}}(
          GLFW.active.id, 0, -Browser.getMouseWheelDelta(event));
      event.preventDefault();
    }
    canvas.addEventListener('wheel', scroll, true);
    canvas.addEventListener('mousewheel', scroll, true);
  },
});
