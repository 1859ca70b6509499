// Under Node there is no page: Emscripten's GLFW still wants the browser window, the document and
// the canvas to listen to and to size, and (3.1.69's) a media query on the window to hear the
// device's pixel ratio change, so the key tests give it objects that take those calls and deliver
// no events. Set before main, after Emscripten has seen that it runs under Node.
Module['preRun'] = [function() {
  function listenerTarget() {
    return {addEventListener: function() {}, removeEventListener: function() {}};
  }
  globalThis.window = listenerTarget();
  window.matchMedia = listenerTarget;
  globalThis.document = listenerTarget();
  var canvas = listenerTarget();
  canvas.style = {removeProperty: function() {}};
  Module['canvas'] = canvas;
}];
