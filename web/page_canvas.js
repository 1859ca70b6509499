// The program asks for an 800 x 600 window and never sets its viewport, which WebGL makes as large
// as the drawing buffer is when the context is made. The page shows the window as large as the
// screen allows (its stage), so the drawing buffer is made the stage's size in device pixels, at
// the window's own aspect, before the context: the picture is the program's, at as many pixels as
// the screen shows, sharp on a dense screen. The canvas is laid out at the buffer's size in CSS
// pixels and the page scales it to the stage, so that Emscripten 3.1.69's GLFW, which sizes the
// buffer from the canvas's CSS size after making the window, finds the size it was given.
mergeInto(LibraryManager.library, {
  $pageCanvas: {
    // The program's window width, which the cursor's scale keeps whatever the buffer's size.
    windowWidth: 800,
  },

  glfwCreateWindow__deps: ['$GLFW', '$pageCanvas'],
  glfwCreateWindow: function(width, height, title, monitor, share) {
    var canvas = Module['canvas'];
    var shownWidth = canvas.parentNode.getBoundingClientRect().width;
    var bufferWidth = Math.round(shownWidth * devicePixelRatio);
    var bufferHeight = Math.round(bufferWidth * height / width);
    canvas.style.setProperty('--buffer-width', bufferWidth + 'px');
    canvas.style.setProperty('--buffer-height', bufferHeight + 'px');
    pageCanvas.windowWidth = width;
    return GLFW.createWindow(bufferWidth, bufferHeight, title, monitor, share);
  },
});
