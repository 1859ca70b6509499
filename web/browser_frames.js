// The browser owns the frame loop: a page shows what was drawn, and delivers input, only while
// the program gives control back to it. The event poll at the end of each frame therefore waits
// for the browser's next animation frame (through Asyncify, so main's loop and scope stay as they
// are); the input callbacks run during that wait, through the handlers that give them the
// desktop's input (browser_input.js, touch_input.js, page_buttons.js).
mergeInto(LibraryManager.library, {
  // One callback for every frame's wait, made once: a new closure for each frame would leave the
  // browser garbage to collect at 60 frames a second.
  $browserFrames__deps: ['$Asyncify', '$callUserCallback', '$runtimeKeepalivePush',
                         '$runtimeKeepalivePop', 'exit', '$pageWebGl'],
  $browserFrames: {
    exitStatusAwaited: false,
    wakeUp: null,
    sleepUntilFrame: function(wakeUp) {
      browserFrames.wakeUp = wakeUp;
      requestAnimationFrame(browserFrames.onFrame);
    },
    onFrame: function() {
      // While the browser has taken the GL context away, every GL call would fail: the program
      // sleeps on until the context comes back, and the page starts it afresh then.
      if (pageWebGl.get().isContextLost()) {
        requestAnimationFrame(browserFrames.onFrame);
        return;
      }
      // Emscripten ends the runtime with main's status only when main returns without having
      // waited (Asyncify's promise of the end of all waits is its own: no documented call tells
      // of main's return after a wait). Once it has waited, its return value comes with the end
      // of all its waits instead, which Asyncify promises once the first wait is under way, here:
      // the runtime is kept until then and ended with that status, and the page learns it.
      if (!browserFrames.exitStatusAwaited) {
        browserFrames.exitStatusAwaited = true;
        runtimeKeepalivePush();
        Asyncify.whenDone().then(function(status) {
          runtimeKeepalivePop();
          callUserCallback(function() {
            _exit(status);
          });
        });
      }
      callUserCallback(browserFrames.wakeUp);
    },
  },

  glfwPollEvents__deps: ['$Asyncify', '$browserFrames', '$GL', '$installBrowserInput',
                         '$installTouchInput', '$installPageButtons'],
  glfwPollEvents: function() {
    return Asyncify.handleSleep(browserFrames.sleepUntilFrame);
  },
});
