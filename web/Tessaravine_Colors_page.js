// The page's own script, in a file of its own beside the page: a site's Content-Security-Policy
// that allows its own files alone (script-src 'self') refuses a script written into the page.
// The program's module is the page's one global, where Emscripten's script looks for it; the
// rest keeps to its own scope, leaving the window's own names, as print, as they are.
var Module = (function() {
  var canvas = document.getElementById('canvas');
  var statusLine = document.getElementById('status');
  var startAgain = document.getElementById('start-again');
  var stage = document.getElementById('stage');

  // The canvas scaled to the stage's width, which the window's size sets, whenever either
  // changes: the canvas's layout size is set once, as the program makes its window.
  // The stage's width as laid out, to the fraction of a pixel: its clientWidth, rounded to
  // whole pixels, would scale the canvas past the stage, which cuts it off there.
  var scaler = new ResizeObserver(function() {
    canvas.style.transform =
        'scale(' + stage.getBoundingClientRect().width / canvas.offsetWidth + ')';
  });
  scaler.observe(stage);
  scaler.observe(canvas);

  function show(line) {
    statusLine.textContent += line + '\n';
  }

  // The program's standard output, one line at a time.
  function print(line) {
    console.log(line);
    show(line);
  }

  // Whether the browser runs WebAssembly here at all: a site's Content-Security-Policy without
  // 'wasm-unsafe-eval' forbids it, which each engine words otherwise in its error, and WebKit
  // refuses only as a module is made into an instance. The smallest module, its bytes valid, is
  // refused only then.
  function runsWebAssembly() {
    try {
      var empty = new WebAssembly.Module(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
      return new WebAssembly.Instance(empty, {}) != null;
    } catch (error) {
      return false;
    }
  }

  // The page's files as the page names them: its scripts and, on the served page, its hints.
  function pageFiles() {
    var named = document.querySelectorAll('script[src], link[rel=preload]');
    var files = Array.prototype.map.call(named, function(element) {
      return element.src || element.href;
    });
    return files.filter(function(file, index) { return files.indexOf(file) == index; });
  }

  function fileName(address) {
    return new URL(address).pathname.split('/').pop();
  }

  var wasmHint = document.querySelector('link[rel=preload][href$=".wasm"]');
  var wasmType = null;
  var onTheSiteOwner = ' The site\'s owner can put the page\'s files, all from one build, ' +
                       'beside it.';

  // The first of the page's files that the server refuses, with the words for it; null where it
  // gives every one. Asked only once the start has failed, so it costs a working page nothing.
  function refusedFile(files) {
    if (files.length == 0) return Promise.resolve(null);
    var file = files[0];
    return fetch(file, { credentials: 'same-origin', cache: 'no-store' }).then(function(answer) {
      if (answer.body) answer.body.cancel();
      if (answer.ok) return refusedFile(files.slice(1));
      var status = answer.status + (answer.statusText ? ' ' + answer.statusText : '');
      return 'the server answered ' + status + ' for its file ' + fileName(file) + '.' +
             onTheSiteOwner;
    }, function() {
      return 'its file ' + fileName(file) + ' could not be fetched. Check the connection, then ' +
             'reload the page.';
    });
  }

  // Where the program cannot start, the status line says why and what helps, for the visitor and
  // for the site's owner, and the buttons show that nothing runs. Opened from its file, or in a
  // frame sandboxed without allow-same-origin, whose origin is none, the page may be refused its
  // script or the files that the script fetches (the web zip's page carries its files inside its
  // script, this one beside it); a site may forbid WebAssembly, or fail to give the page a file.
  // Each leaves an error or a rejection uncaught, or Emscripten's abort, before the program starts.
  var started = false;
  var refused = false;
  function refuseStart(reason) {
    if (started || refused) return;
    refused = true;
    document.querySelectorAll('#keys button').forEach(function(button) {
      button.disabled = true;
    });
    if (location.protocol == 'file:') {
      show('This browser will not run the page from its file. Serve its folder instead: for ' +
           'example run "python3 -m http.server 8000" in it and open http://localhost:8000/' +
           location.pathname.split('/').pop() + '.');
    } else if (window.origin == 'null') {
      show('This page is in a frame sandboxed without "allow-same-origin", where the browser ' +
           'refuses it its own files. The host can add allow-same-origin to the frame\'s ' +
           'sandbox, serve the page\'s files with the header "Access-Control-Allow-Origin: *", ' +
           'or embed the web zip\'s page, index.html, which carries its files inside it.');
    } else if (!runsWebAssembly()) {
      show('This site\'s Content-Security-Policy forbids WebAssembly, which Tessaravine_Colors ' +
           'runs on, so it cannot start. The site\'s owner can allow it by adding ' +
           '\'wasm-unsafe-eval\' to the policy\'s script-src.');
    } else {
      refusedFile(pageFiles()).then(function(words) {
        if (words) {
          show('Tessaravine_Colors cannot start: ' + words);
        } else if (reason instanceof WebAssembly.CompileError && wasmType != null) {
          show('Tessaravine_Colors cannot start: what the server sent as its file ' +
               fileName(wasmHint.href) + ' (of type ' + (wasmType || 'none') + ') is not ' +
               'WebAssembly.' + onTheSiteOwner);
        } else {
          show('Tessaravine_Colors cannot start: ' + reason + '.');
        }
      });
    }
  }
  // An element's error reaches the window in the capture phase alone: of those, only a script's
  // keeps the program from starting (a stylesheet that a policy refuses, say, does not).
  window.addEventListener('error', function(event) {
    if (event instanceof ErrorEvent) {
      refuseStart(event.error || event.message);
    } else if (event.target instanceof HTMLScriptElement) {
      refuseStart('its script ' + event.target.src + ' could not be loaded');
    }
  }, true);
  window.addEventListener('unhandledrejection', function(event) {
    refuseStart(event.reason);
  });

  // The help says to click the canvas to capture the mouse, which a frame sandboxed without
  // allow-pointer-lock refuses, as a browser may otherwise too: the visitor learns to drag the
  // mouse instead (browser_input.js), and the host what helps.
  var toldUncaptured = false;
  document.addEventListener('pointerlockerror', function() {
    if (toldUncaptured) return;
    toldUncaptured = true;
    var framed = window.top !== window;
    show('The browser will not let this page capture the mouse' +
         (framed ? ' in this frame (a frame sandboxed without "allow-pointer-lock" does not)' :
                   '') +
         ': drag on the picture with the mouse to look around instead.' +
         (framed ? ' The host can add allow-pointer-lock to the frame\'s sandbox.' : ''));
  });

  // The news of a restored context is carried across the reload that follows it in the page's
  // own history entry, which a reload keeps: storage would cost every start a question to the
  // browser, which may refuse it. Should the history refuse too (a browser limits how often a
  // page may rewrite it), the page starts all the same, only without the note.
  function withHistory(use) {
    try {
      return use(window.history);
    } catch (error) {
      return null;
    }
  }
  if (withHistory(function(entry) { return entry.state && entry.state.contextRestored; })) {
    withHistory(function(entry) { entry.replaceState(null, ''); });
    show('The graphics context came back, and Tessaravine_Colors has started again.');
  }

  // The browser may take the GPU away (a phone putting the tab in the background, a driver
  // reset). Preventing the default lets it give the context back; meanwhile the program waits
  // (browser_frames.js). Every GL object died with the old context, so the program starts
  // afresh on the new one.
  canvas.addEventListener('webglcontextlost', function(event) {
    event.preventDefault();
    show('The graphics context was lost; the picture waits for the browser to give it back.');
  });
  canvas.addEventListener('webglcontextrestored', function() {
    withHistory(function(entry) { entry.replaceState({ contextRestored: true }, ''); });
    location.reload();
  });

  // The program's WebAssembly is compiled from here on where the page fetches it beside itself
  // (the served page, whose hint names it): Emscripten's script, marked async, begins only once
  // Chromium has painted the page. It is fetched once, and compiled from that one answer: as it
  // streams in where the server gives it the type application/wasm, the only one that the
  // browser compiles so; otherwise from its bytes, as Emscripten's script would. Where it cannot
  // be had, that is told as the program starts (instantiateWasm, below).
  // It is asked for as its hint asks, a request of the page's own origin without CORS, in all
  // three engines the one that takes the hint's answer. A page of no origin (in a frame sandboxed
  // without allow-same-origin) has no files of its own origin: it reads them through CORS alone.
  var ownOrigin = window.origin != 'null';
  var wasmRequest = ownOrigin ? { mode: 'no-cors', credentials: 'include' } :
                                { credentials: 'same-origin' };
  var compiledWasm = wasmHint && fetch(wasmHint.href, wasmRequest).then(function(answer) {
    if (!answer.ok) throw new Error('failed to load wasm binary file at ' + wasmHint.href);
    wasmType = (answer.headers.get('Content-Type') || '').split(';')[0].trim().toLowerCase();
    if (wasmType == 'application/wasm') return WebAssembly.compileStreaming(answer);
    return answer.arrayBuffer().then(function(bytes) {
      return WebAssembly.compile(bytes);
    });
  });
  if (compiledWasm) compiledWasm.catch(function() {});

  startAgain.addEventListener('click', function() {
    location.reload();
  });

  return {
    canvas: canvas,
    print: print,
    printErr: function(line) {
      console.error(line);
    },
    onAbort: refuseStart,
    instantiateWasm: compiledWasm && function(imports, receiveInstance) {
      var made = compiledWasm.then(function(module) {
        return WebAssembly.instantiate(module, imports).then(function(instance) {
          return { instance: instance, module: module };
        });
      });
      // A program that cannot be made ends in the words of Emscripten's abort, which the tools
      // that drive the page look for; the visitor learns what helps where anything does.
      made.then(function(program) {
        receiveInstance(program.instance, program.module);
      }, function(reason) {
        refuseStart(reason);
        console.error('Aborted(' + reason + ')');
      });
      return {};
    },
    onRuntimeInitialized: function() {
      started = true;
    },
    onExit: function(status) {
      // Asked only when the program could not start: a context made to ask costs the start.
      if (status == -1 && !document.createElement('canvas').getContext('webgl2')) {
        show('This browser has no WebGL 2, which Tessaravine_Colors needs.');
      }
      show('Tessaravine_Colors has ended with status ' + status + '.');
      document.querySelectorAll('#keys button').forEach(function(button) {
        button.disabled = true;
      });
      startAgain.hidden = false;
    },
  };
})();
