// The browser owns the frame loop: a page shows what was drawn, and delivers input, only while
// the program gives control back to it. The event poll at the end of each frame therefore waits
// for the browser's next animation frame (through Asyncify, so main's loop and scope stay as they
// are); the input callbacks run during that wait.
mergeInto(LibraryManager.library, {
  glfwPollEvents__deps: ['$Asyncify'],
  glfwPollEvents: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      requestAnimationFrame(function() {
        wakeUp();
      });
    });
  },
});
