// Serves a folder holding the web page on 127.0.0.1, or opens a page from its file. A page can be
// asked for with preludes: scripts written into the page's head, so that they run before the
// page's own scripts in every engine alike (WebDriver over HTTP has no way to add a script to a
// document before it runs). It serves the files as a web host would: gzip-compressed where the
// browser takes it, and revalidated at every use, so that a browser never keeps a file that a
// rebuild has replaced.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { promisify } = require('node:util');
const zlib = require('node:zlib');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// The files worth compressing; pictures come compressed already.
const compressible = new Set(['.html', '.js', '.css', '.json', '.svg', '.wasm', '.data']);

const gzip = promisify(zlib.gzip);
const gzipOptions = { level: zlib.constants.Z_BEST_COMPRESSION };

// Whether an Accept-Encoding header takes gzip: named, or through "*", with a weight above 0.
function acceptsGzip(header = '') {
  const weights = new Map();
  for (const part of header.toLowerCase().split(',')) {
    const [coding, ...parameters] = part.split(';').map((item) => item.trim());
    const weight = parameters.find((parameter) => parameter.startsWith('q='));
    weights.set(coding, weight === undefined ? 1 : Number(weight.slice(2)));
  }
  return (weights.get('gzip') ?? weights.get('*') ?? 0) > 0;
}

// Whether an If-None-Match header names etag (compared weakly, as revalidation compares).
function matches(header, etag) {
  if (!header) return false;
  const bare = (tag) => tag.trim().replace(/^W\//, '');
  return header.split(',').some((tag) => tag.trim() === '*' || bare(tag) === bare(etag));
}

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
  // Each compressible file's gzipped bytes, made once for the file as its modification time and
  // size give it: a rebuilt file is compressed again.
  const gzipped = new Map();
  const gzippedFile = (file, version) => {
    const kept = gzipped.get(file);
    if (kept?.version === version) return kept.bytes;
    const bytes = fs.promises.readFile(file).then((body) => gzip(body, gzipOptions));
    gzipped.set(file, { version, bytes });
    return bytes;
  };
  const respond = async (request, response, url, file) => {
    const stat = await fs.promises.stat(file, { bigint: true }).catch(() => null);
    if (!stat?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    const extension = path.extname(file);
    const type = contentTypes[extension] || 'application/octet-stream';
    const prelude = preludes[url.searchParams.get('prelude')];
    const withPrelude = prelude && type.startsWith('text/html');
    const compress = compressible.has(extension);
    const encode = compress && acceptsGzip(request.headers['accept-encoding']);
    const version = `${stat.mtimeNs.toString(36)}-${stat.size.toString(36)}`;
    const sent = { 'Content-Type': type, 'Cache-Control': 'no-cache' };
    if (compress) sent.Vary = 'Accept-Encoding';
    if (encode) sent['Content-Encoding'] = 'gzip';
    // A page with preludes is made anew for each request, so it has no version to revalidate.
    if (!withPrelude) {
      sent.ETag = `"${version}${encode ? '-gzip' : ''}"`;
      if (matches(request.headers['if-none-match'], sent.ETag)) {
        response.writeHead(304, { ...sent, ...headers }).end();
        return;
      }
    }
    let body;
    if (withPrelude) {
      body = Buffer.from(withPreludes(await fs.promises.readFile(file), prelude));
      if (encode) body = await gzip(body, gzipOptions);
    } else {
      body = await (encode ? gzippedFile(file, version) : fs.promises.readFile(file));
    }
    response.writeHead(200, { ...sent, 'Content-Length': body.length, ...headers }).end(body);
  };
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
    respond(request, response, url, file).catch(() => {
      if (!response.headersSent) response.writeHead(500);
      response.end();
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
