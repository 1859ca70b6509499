// The buttons beside the canvas, for a phone, which has no keys and no mouse, and for a visitor
// with a keyboard alone: each of the program's keys, pressed through the same key events as the
// keyboard, so the rules of the keys stay in the program; and four that turn the view through the
// cursor callback, as a mouse moved steadily does, so the pitch limits and the first event's guard
// stay there too. Each is held while a finger or the mouse holds it down, or Space or Enter on the
// focused button: a held arrow flies, a held P shows the wireframe, S and R act at the press.
mergeInto(LibraryManager.library, {
  // Installed as the script loads, before main and so before glfwInit.
  $installPageButtons__deps: ['$GLFW', '$browserCursor'],
  $installPageButtons__postset: 'installPageButtons();',
  $installPageButtons: function() {
    // A held Look button turns the view by 300 window pixels a second, 30 degrees; a click from an
    // assistive technology, which holds nothing, by 100, 10 degrees.
    var lookSpeed = 300;
    var lookStep = 100;
    // Each button's hold(holder) and letGo(holder), by the button.
    var controls = new Map();

    // press() when the first holder takes the button, release() when the last lets it go; a
    // holder is a pointer or a key.
    function holdable(button, press, release, click) {
      var holders = new Set();
      function hold(holder) {
        if (holders.size == 0) {
          button.classList.add('held');
          press();
        }
        holders.add(holder);
      }
      function letGo(holder) {
        if (!holders.delete(holder) || holders.size > 0) return;
        button.classList.remove('held');
        release();
      }
      controls.set(button, {hold: hold, letGo: letGo});
      button.addEventListener('pointerdown', function(event) {
        if (event.button != 0) return;
        button.setPointerCapture(event.pointerId);
        hold(event.pointerId);
      });
      ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function(type) {
        button.addEventListener(type, function(event) {
          letGo(event.pointerId);
        });
      });
      button.addEventListener('focusout', function() {
        letGo(' ');
        letGo('Enter');
      });
      // A click with no pointer or key behind it comes from an assistive technology: the
      // browser's own click of a held key is prevented below.
      button.addEventListener('click', function(event) {
        if (event.detail == 0) click();
      });
      // A long press shows no menu.
      button.addEventListener('contextmenu', function(event) {
        event.preventDefault();
      });
    }

    // The keys go through Emscripten's GLFW key handler itself: its key state, which glfwGetKey
    // reads for the held arrows, has no documented way in.
    document.querySelectorAll('[data-key-code]').forEach(function(button) {
      var keyCode = Number(button.dataset.keyCode);
      holdable(button, function() {
        GLFW.onKeyChanged(keyCode, 1);
      }, function() {
        GLFW.onKeyChanged(keyCode, 0);
      }, function() {
        GLFW.onKeyChanged(keyCode, 1);
        GLFW.onKeyChanged(keyCode, 0);
      });
    });

    // The directions of the Look buttons held, each in window pixels across and down; the view
    // turns on each animation frame by the time since the last.
    var turning = new Set();
    var lastFrame = null;
    var frameAsked = false;
    function turnNextFrame() {
      if (frameAsked) return;
      frameAsked = true;
      requestAnimationFrame(turn);
    }
    function turn(time) {
      frameAsked = false;
      if (turning.size == 0) {
        lastFrame = null;
        return;
      }
      if (lastFrame !== null) {
        var pixels = lookSpeed * (time - lastFrame) / 1000;
        var dx = 0;
        var dy = 0;
        turning.forEach(function(direction) {
          dx += direction[0];
          dy += direction[1];
        });
        browserCursor.moveBy(dx * pixels, dy * pixels);
      }
      lastFrame = time;
      turnNextFrame();
    }
    document.querySelectorAll('[data-look]').forEach(function(button) {
      var direction = button.getAttribute('data-look').split(' ').map(Number);
      holdable(button, function() {
        turning.add(direction);
        turnNextFrame();
      }, function() {
        turning.delete(direction);
      }, function() {
        browserCursor.moveBy(direction[0] * lookStep, direction[1] * lookStep);
      });
    });

    // Space and Enter on a focused button hold it until they are let go, and never reach the
    // program, which has no use for them; the browser would click the button at once instead.
    // Heard on the window in the capture phase, before Emscripten's GLFW (browser_input.js).
    function buttonKey(event) {
      var control = controls.get(event.target);
      if (!control || (event.key != ' ' && event.key != 'Enter')) return null;
      event.preventDefault();
      event.stopImmediatePropagation();
      return control;
    }
    window.addEventListener('keydown', function(event) {
      var control = buttonKey(event);
      if (control && !event.repeat) control.hold(event.key);
    }, true);
    window.addEventListener('keyup', function(event) {
      var control = buttonKey(event);
      if (control) control.letGo(event.key);
    }, true);
  },
});
