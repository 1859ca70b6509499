// The browser owns the frame loop: a page shows what was drawn, and delivers input, only while
// the program gives control back to it. The event poll at the end of each frame therefore waits
// for the browser's next animation frame (through Asyncify, so main's loop and scope stay as they
// are); the input callbacks run during that wait, through the handlers that give them the
// desktop's input (browser_input.js, touch_input.js).
mergeInto(LibraryManager.library, {
  glfwPollEvents__deps: ['$Asyncify', '$callUserCallback', 'exit', '$GL', '$installBrowserInput',
                         '$installTouchInput'],
  glfwPollEvents: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      // Emscripten ends the runtime with main's status only when main returns without having
      // waited. Once it has waited, its return value goes to these handlers instead, so they end
      // the runtime with it, and the page learns the status.
      if (!Asyncify.asyncPromiseHandlers) {
        Asyncify.asyncPromiseHandlers = {
          resolve: function(status) {
            _exit(status);
          },
          reject: function(error) {
            throw error;
          },
        };
      }
      // While the browser has taken the GL context away, every GL call would fail: the program
      // sleeps on until the context comes back, and the page starts it afresh then.
      requestAnimationFrame(function wakeUpOnceDrawable() {
        if (GLctx.isContextLost()) {
          requestAnimationFrame(wakeUpOnceDrawable);
          return;
        }
        callUserCallback(wakeUp);
      });
    });
  },
});
