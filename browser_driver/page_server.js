// Serves a folder holding the web page on 127.0.0.1, or opens a page from its file. A page can be
// asked for with preludes: scripts written into the page's head, so that they run before the
// page's own scripts in every engine alike (WebDriver over HTTP has no way to add a script to a
// document before it runs); where the server sends a Content-Security-Policy, which refuses
// inline scripts, they are scripts of the page's own origin instead. It serves the files as a web
// host would: gzip-compressed (or brotli-compressed, where asked to) where the browser takes it,
// and revalidated at every use, so that a browser never keeps a file that a rebuild has replaced.
// A host of another kind is made from its options: the folder under a sub-path, other types or
// none, a file refused or replaced; it lists every request it was sent.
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

const compressors = {
  gzip: (body) => promisify(zlib.gzip)(body, { level: zlib.constants.Z_BEST_COMPRESSION }),
  br: (body) =>
    promisify(zlib.brotliCompress)(body, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY },
    }),
};

// Whether an Accept-Encoding header takes coding: named, or through "*", with a weight above 0.
function accepts(header = '', coding) {
  const weights = new Map();
  for (const part of header.toLowerCase().split(',')) {
    const [name, ...parameters] = part.split(';').map((item) => item.trim());
    const weight = parameters.find((parameter) => parameter.startsWith('q='));
    weights.set(name, weight === undefined ? 1 : Number(weight.slice(2)));
  }
  return (weights.get(coding) ?? weights.get('*') ?? 0) > 0;
}

// Whether an If-None-Match header names etag (compared weakly, as revalidation compares).
function matches(header, etag) {
  if (!header) return false;
  const bare = (tag) => tag.trim().replace(/^W\//, '');
  return header.split(',').some((tag) => tag.trim() === '*' || bare(tag) === bare(etag));
}

// A function and its arguments as a script that calls it.
function preludeCall([fn, ...args]) {
  return `(${fn})(${args.map((arg) => JSON.stringify(arg)).join(', ')});`;
}

// The same in the page's HTML, where "</" would end the script element.
function preludeScript(prelude) {
  return `<script>${preludeCall(prelude).replace(/<\//g, '<\\/')}</script>`;
}

// The page's HTML with preludes in its head: inline, or, given the page's prelude number, each as
// a script that the server sends apart.
function withPreludes(html, preludes, number = null) {
  const scripts =
    number === null
      ? preludes.map(preludeScript)
      : preludes.map((_, index) => `<script src="?prelude=${number}&script=${index}"></script>`);
  return String(html).replace(/<head>/i, (head) => head + scripts.join(''));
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

// Serves folder, only its own files and nothing above it; headers go with every file. Options:
// base, the path the folder is served under ('/projects/demo/'; '/' by default); types, the type
// sent for files of an extension in place of the usual ({ '.wasm': 'application/octet-stream' }),
// null for none; brotli, brotli-compressed where the browser takes it, before gzip; replies, what
// is sent for a file of the folder instead ({ 'page.wasm': { status: 404 } } or
// { 'page.wasm': { type, body } }); delays, how many milliseconds a file's answer waits
// ({ 'page.js': 1000 }), as a slow host's does. Resolves to
// { origin, address(page, preludes), requests, close() }. address gives the URL of a page of the
// folder that, when served, runs preludes ([function, ...arguments] each) first; requests lists
// each request's path (under base) and headers, in the order they came.
function servePage(folder, headers = {}, options = {}) {
  const root = path.resolve(folder);
  const base = options.base ?? '/';
  const types = { ...contentTypes, ...options.types };
  const codings = options.brotli ? ['br', 'gzip'] : ['gzip'];
  const preludesAsFiles = Object.keys(headers).some(
    (name) => name.toLowerCase() === 'content-security-policy',
  );
  const preludes = [];
  const requests = [];
  // Each compressible file's compressed bytes, made once for the file and coding as its
  // modification time and size give it: a rebuilt file is compressed again.
  const compressed = new Map();
  const compressedFile = (file, coding, version) => {
    const key = `${coding} ${file}`;
    const kept = compressed.get(key);
    if (kept?.version === version) return kept.bytes;
    const bytes = fs.promises.readFile(file).then(compressors[coding]);
    compressed.set(key, { version, bytes });
    return bytes;
  };
  const replied = (response, reply) => {
    const body = Buffer.from(reply.body ?? '');
    const sent = { 'Cache-Control': 'no-cache', 'Content-Length': body.length, ...headers };
    if (reply.type) sent['Content-Type'] = reply.type;
    response.writeHead(reply.status ?? 200, sent).end(body);
  };
  const respond = async (request, response, url, file, name) => {
    const number = url.searchParams.get('prelude');
    const scriptOf = preludes[number]?.[url.searchParams.get('script')];
    if (scriptOf) {
      replied(response, { type: 'text/javascript', body: preludeCall(scriptOf) });
      return;
    }
    const reply = options.replies?.[name];
    if (reply) {
      replied(response, reply);
      return;
    }
    const stat = await fs.promises.stat(file, { bigint: true }).catch(() => null);
    if (!stat?.isFile()) {
      response.writeHead(404).end();
      return;
    }
    const extension = path.extname(file);
    const type = extension in types ? types[extension] : 'application/octet-stream';
    const prelude = preludes[number];
    const withPrelude = prelude && contentTypes[extension]?.startsWith('text/html');
    const compress = compressible.has(extension);
    const accepted = request.headers['accept-encoding'];
    const coding = compress ? codings.find((name) => accepts(accepted, name)) : undefined;
    const version = `${stat.mtimeNs.toString(36)}-${stat.size.toString(36)}`;
    const sent = { 'Cache-Control': 'no-cache' };
    if (type !== null) sent['Content-Type'] = type;
    if (compress) sent.Vary = 'Accept-Encoding';
    if (coding) sent['Content-Encoding'] = coding;
    // A page with preludes is made anew for each request, so it has no version to revalidate.
    if (!withPrelude) {
      sent.ETag = `"${version}${coding ? `-${coding}` : ''}"`;
      if (matches(request.headers['if-none-match'], sent.ETag)) {
        response.writeHead(304, { ...sent, ...headers }).end();
        return;
      }
    }
    let body;
    if (withPrelude) {
      const html = await fs.promises.readFile(file);
      body = Buffer.from(withPreludes(html, prelude, preludesAsFiles ? number : null));
      if (coding) body = await compressors[coding](body);
    } else {
      body = await (coding ? compressedFile(file, coding, version) : fs.promises.readFile(file));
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
    if (!name.startsWith(base)) {
      response.writeHead(404).end();
      return;
    }
    name = name.slice(base.length);
    requests.push({ path: name, headers: request.headers });
    const delay = options.delays?.[name] ?? 0;
    const file = path.resolve(root, './' + name);
    const inside = path.relative(root, file);
    if (inside.startsWith('..') || path.isAbsolute(inside)) {
      response.writeHead(403).end();
      return;
    }
    setTimeout(() => {
      respond(request, response, url, file, inside).catch(() => {
        if (!response.headersSent) response.writeHead(500);
        response.end();
      });
    }, delay);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const origin = `http://127.0.0.1:${server.address().port}`;
      resolve({
        origin,
        requests,
        address(page, pagePreludes = []) {
          if (pagePreludes.length === 0) return `${origin}${base}${page}`;
          preludes.push(pagePreludes);
          return `${origin}${base}${page}?prelude=${preludes.length - 1}`;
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
