// A phone has no mouse, wheel or keys. On the canvas one finger dragged turns the view as the
// captured mouse does, and two fingers pinched zoom it as the wheel does (the page's buttons press
// the keys: page_buttons.js). Each reaches the program through the callback its desktop input
// reaches, so the rules of turning and zooming stay in the program.
mergeInto(LibraryManager.library, {
  // Installed as the script loads, before main.
  $installTouchInput__deps: ['$GLFW', '$browserCursor'],
  $installTouchInput__postset: 'installTouchInput();',
  $installTouchInput: function() {
    var canvas = Module['canvas'];
    // Each finger on the canvas by its pointer id, at its last position in CSS pixels.
    var fingers = new Map();
    // The fingers' distance at the last notch of a pinch, in window pixels.
    var pinchBase = 0;
    // A notch of the wheel for every 10 window pixels that the fingers' distance changes by, so a
    // pinch across the canvas's width turns it by 80 notches.
    var notchPixels = 10;

    var windowPixels = browserCursor.windowPixels;

    function spread() {
      var points = Array.from(fingers.values());
      return windowPixels(Math.hypot(points[0].x - points[1].x, points[0].y - points[1].y));
    }

    canvas.addEventListener('pointerdown', function(event) {
      if (event.pointerType != 'touch' || !GLFW.active) return;
      canvas.setPointerCapture(event.pointerId);
      fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
      if (fingers.size == 2) pinchBase = spread();
    });

    canvas.addEventListener('pointermove', function(event) {
      var finger = fingers.get(event.pointerId);
      if (!finger || !GLFW.active) return;
      var dx = event.clientX - finger.x;
      var dy = event.clientY - finger.y;
      finger.x = event.clientX;
      finger.y = event.clientY;
      if (fingers.size == 1) {
        browserCursor.moveBy(windowPixels(dx), windowPixels(dy));
      } else if (fingers.size == 2 && GLFW.active.scrollFunc) {
        // Spreading the fingers narrows the view, as scrolling up does, through the scroll
        // callback as Emscripten's GLFW keeps it (browser_input.js says why).
        var notches = Math.trunc((spread() - pinchBase) / notchPixels);
        if (notches == 0) return;
        pinchBase += notches * notchPixels;
        {{{ makeDynCall('vidd', 'GLFW.active.scrollFunc') }}}(GLFW.active.id, 0, notches);
      }
    });

    function liftFinger(event) {
      if (!fingers.delete(event.pointerId)) return;
      if (fingers.size == 2 && GLFW.active) pinchBase = spread();
    }
    canvas.addEventListener('pointerup', liftFinger);
    canvas.addEventListener('pointercancel', liftFinger);

    // A tap asks for no mouse capture: Emscripten's GLFW asks for one on every click of the
    // canvas, after this handler, which keeps a finger's click from it.
    canvas.addEventListener('click', function(event) {
      if (event.pointerType == 'touch') event.stopImmediatePropagation();
    }, true);
  },
});
