// WebGL 2 has no glPolygonMode. Where the browser offers WEBGL_polygon_mode it does the work; where
// it does not, a draw of triangles in line mode draws the outline of each triangle as three lines
// instead, from a line index list derived once from the triangle indices of the bound buffer.
mergeInto(LibraryManager.library, {
  // The WebGL 2 context that the program draws with, the canvas's: a canvas answers every later
  // request for a context of the kind it has with that same context.
  $pageWebGl: {
    context: null,
    get: function() {
      if (!pageWebGl.context) pageWebGl.context = Module['canvas'].getContext('webgl2');
      return pageWebGl.context;
    },
  },

  $polygonMode: {
    // The extension object, null where the browser has none; looked up when the mode first
    // changes, so that a page never drawn in lines never enables it.
    extension: undefined,
    // The mode set last, GL's initial fill at first: the frame sets it every time, and only a
    // change reaches the browser.
    mode: 0x1B02 /* GL_FILL */,
    lines: false,
    // For each triangle index buffer drawn in line mode: its line index buffer, per drawn range.
    // The program never changes a buffer after creating it, so a derived list never goes stale.
    // Made at the first use, since the library's objects are written out as plain literals.
    edgeBuffers: null,

    edgeBuffer: function(triangleBuffer, count, type, offset) {
      if (!polygonMode.edgeBuffers) polygonMode.edgeBuffers = new WeakMap();
      var ranges = polygonMode.edgeBuffers.get(triangleBuffer);
      if (!ranges) {
        ranges = new Map();
        polygonMode.edgeBuffers.set(triangleBuffer, ranges);
      }
      var key = offset + ':' + count + ':' + type;
      var edges = ranges.get(key);
      if (edges) return edges;

      var IndexArray = type == 0x1405 /* GL_UNSIGNED_INT */ ? Uint32Array
                     : type == 0x1403 /* GL_UNSIGNED_SHORT */ ? Uint16Array : Uint8Array;
      var triangles = new IndexArray(count);
      pageWebGl.get().getBufferSubData(0x8893 /* GL_ELEMENT_ARRAY_BUFFER */, offset, triangles);
      var lines = new IndexArray(count * 2);
      for (var t = 0; t + 2 < count; t += 3) {
        lines.set([triangles[t], triangles[t + 1], triangles[t + 1], triangles[t + 2],
                   triangles[t + 2], triangles[t]], t * 2);
      }
      var gl = pageWebGl.get();
      edges = gl.createBuffer();
      // Bound while the caller's vertex array is bound; the caller binds its own buffer back.
      gl.bindBuffer(0x8893, edges);
      gl.bufferData(0x8893, lines, 0x88E4 /* GL_STATIC_DRAW */);
      ranges.set(key, edges);
      return edges;
    },
  },

  glPolygonMode__deps: ['$polygonMode', '$pageWebGl'],
  glPolygonMode: function(face, mode) {
    if (mode == polygonMode.mode) return;
    polygonMode.mode = mode;
    if (polygonMode.extension === undefined) {
      polygonMode.extension = pageWebGl.get().getExtension('WEBGL_polygon_mode');
    }
    if (polygonMode.extension) {
      // By its name as a string: the page's optimiser knows no such method, and would rename it.
      polygonMode.extension['polygonModeWEBGL'](face, mode);
    } else {
      polygonMode.lines = mode == 0x1B01 /* GL_LINE */;
    }
  },

  glDrawElements__deps: ['$polygonMode', '$pageWebGl'],
  glDrawElements: function(mode, count, type, indices) {
    var gl = pageWebGl.get();
    if (!polygonMode.lines || mode != 0x0004 /* GL_TRIANGLES */) {
      gl.drawElements(mode, count, type, indices);
      return;
    }
    var triangleBuffer = gl.getParameter(0x8895 /* GL_ELEMENT_ARRAY_BUFFER_BINDING */);
    gl.bindBuffer(0x8893, polygonMode.edgeBuffer(triangleBuffer, count, type, indices));
    gl.drawElements(0x0001 /* GL_LINES */, count * 2, type, 0);
    // The vertex array records its index buffer: it gets its own back.
    gl.bindBuffer(0x8893, triangleBuffer);
  },
});
