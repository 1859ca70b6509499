// Serves a folder holding the web page on 127.0.0.1, or opens a page from its file. A page can be
// asked for with preludes: scripts written into the page's head, so that they run before the
// page's own scripts in every engine alike (WebDriver over HTTP has no way to add a script to a
// document before it runs).
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// A function and its arguments as a script that calls it; "</" would end the script element.
function preludeScript([fn, ...args]) {
  const call = `(${fn})(${args.map((arg) => JSON.stringify(arg)).join(', ')});`;
  return `<script>${call.replace(/<\//g, '<\\/')}</script>`;
}

function withPreludes(html, preludes) {
  return String(html).replace(/<head>/i, (head) => head + preludes.map(preludeScript).join(''));
}

// The file: address of page in folder, opened from its file as a visitor's double click opens it.
// With preludes ([function, ...arguments] each) it is a copy of the page beside it, which remove()
// takes away again. Resolves to { address, remove() }.
function filePage(folder, page, preludes = []) {
  const original = path.resolve(folder, page);
  if (preludes.length === 0) return { address: pathToFileURL(original).href, remove() {} };
  const copy = path.join(path.dirname(original), `.preludes-${process.pid}-${path.basename(page)}`);
  fs.writeFileSync(copy, withPreludes(fs.readFileSync(original), preludes));
  return { address: pathToFileURL(copy).href, remove: () => fs.rmSync(copy, { force: true }) };
}

// Serves folder, only its own files and nothing above it; headers go with every file. Resolves to
// { origin, address(page, preludes), close() }. address gives the URL of a page of the folder
// that, when served, runs preludes ([function, ...arguments] each) first.
function servePage(folder, headers = {}) {
  const root = path.resolve(folder);
  const preludes = [];
  const server = http.createServer((request, response) => {
    let url;
    let name;
    try {
      url = new URL(request.url, 'http://127.0.0.1');
      name = decodeURIComponent(url.pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = path.resolve(root, '.' + name);
    const inside = path.relative(root, file);
    if (inside.startsWith('..') || path.isAbsolute(inside)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = contentTypes[path.extname(file)] || 'application/octet-stream';
      const prelude = preludes[url.searchParams.get('prelude')];
      if (prelude && type.startsWith('text/html')) body = withPreludes(body, prelude);
      response
        .writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...headers })
        .end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        address(page, pagePreludes = []) {
          if (pagePreludes.length === 0) return `${origin}/${page}`;
          preludes.push(pagePreludes);
          return `${origin}/${page}?prelude=${preludes.length - 1}`;
        },
        close() {
          const closed = new Promise((done) => server.close(done));
          // A browser may keep a connection open after its last request.
          server.closeAllConnections();
          return closed;
        },
      });
    });
  });
}

module.exports = { filePage, servePage };
