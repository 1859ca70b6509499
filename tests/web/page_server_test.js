// The page's server as a browser meets it: each file gzip-compressed where the request takes
// gzip and the file is worth it, a rebuilt file never served from its old bytes, revalidation by
// the file's version, nothing from outside its folder; and a host of another kind, as its options
// make it.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const zlib = require('node:zlib');
const { servePage } = require('../../browser_driver/page_server.js');

// The build's own wasm, where a web build is at hand, as the fixture's: the file the page needs
// most and the largest.
function wasmBytes() {
  const built = path.join(process.env.WEB_BUILD_DIR ?? '', 'Tessaravine_Colors.wasm');
  if (process.env.WEB_BUILD_DIR && fs.existsSync(built)) return fs.readFileSync(built);
  return Buffer.from(Array.from({ length: 4096 }, (_, i) => (i * i) % 251));
}

const secret = 'beside the folder, never to be served';
let top;
let folder;
let server;

before(async () => {
  top = fs.mkdtempSync(path.join(os.tmpdir(), 'page-server-'));
  folder = path.join(top, 'page');
  fs.mkdirSync(path.join(folder, 'sub'), { recursive: true });
  fs.writeFileSync(path.join(top, 'secret.txt'), secret);
  const files = {
    'page.html': `<!doctype html><html><head><title>t</title></head>${'<p>page</p>'.repeat(40)}`,
    'page.js': `console.log("the page's script");\n`.repeat(50),
    'page.wasm': wasmBytes(),
    'page.data': Buffer.alloc(3000, 7),
    'sub/style.css': 'body { margin: 0; }\n'.repeat(40),
    'sub/figures.json': JSON.stringify(Array.from({ length: 200 }, (_, i) => i)),
    'sub/picture.svg': '<svg xmlns="http://www.w3.org/2000/svg"></svg>\n'.repeat(20),
    'picture.png': Buffer.from(Array.from({ length: 2000 }, (_, i) => i % 256)),
  };
  for (const [name, content] of Object.entries(files)) {
    fs.writeFileSync(path.join(folder, name), content);
  }
  server = await servePage(folder, { 'Cross-Origin-Opener-Policy': 'same-origin' });
});

after(async () => {
  await server?.close();
  fs.rmSync(top, { recursive: true, force: true });
});

// One request of the raw path (sent as it is, unnormalised), to the server or another; resolves to
// { status, headers, body } with the body as it came over the wire.
function get(rawPath, requestHeaders = {}, from = server) {
  const { port } = new URL(from.origin);
  return new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path: rawPath, headers: requestHeaders });
    request.on('error', reject);
    request.on('response', (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => {
        const { statusCode: status, headers } = response;
        resolve({ status, headers, body: Buffer.concat(chunks) });
      });
    });
  });
}

function onDisk(name) {
  return fs.readFileSync(path.join(folder, name));
}

test('every compressible file is sent gzipped, and its bytes unzip to the file', async () => {
  const compressible = [
    ['page.html', 'text/html; charset=utf-8'],
    ['page.js', 'text/javascript'],
    ['page.wasm', 'application/wasm'],
    ['page.data', 'application/octet-stream'],
    ['sub/style.css', 'text/css'],
    ['sub/figures.json', 'application/json'],
    ['sub/picture.svg', 'image/svg+xml'],
  ];
  for (const [name, type] of compressible) {
    // Twice: the second from what the first compressed.
    for (let round = 0; round < 2; ++round) {
      const answer = await get(`/${name}`, { 'Accept-Encoding': 'gzip, deflate, br' });
      assert.equal(answer.status, 200, name);
      assert.equal(answer.headers['content-type'], type, name);
      assert.equal(answer.headers['content-encoding'], 'gzip', name);
      assert.equal(answer.headers.vary, 'Accept-Encoding', name);
      assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin', name);
      assert.equal(Number(answer.headers['content-length']), answer.body.length, name);
      assert.ok(answer.body.length < onDisk(name).length, `${name} is smaller compressed`);
      assert.deepEqual(zlib.gunzipSync(answer.body), onDisk(name), name);
    }
  }
});

test('gzip is sent only where the request takes it', async () => {
  const cases = [
    [undefined, false],
    ['identity', false],
    ['br, deflate', false],
    ['gzip;q=0', false],
    ['gzip;q=0, *', false],
    ['*;q=0', false],
    ['GZIP', true],
    ['deflate, gzip;q=0.5', true],
    ['*', true],
  ];
  for (const [acceptEncoding, gzipped] of cases) {
    const headers = acceptEncoding === undefined ? {} : { 'Accept-Encoding': acceptEncoding };
    const answer = await get('/page.wasm', headers);
    assert.equal(answer.status, 200, acceptEncoding);
    assert.equal(answer.headers.vary, 'Accept-Encoding', acceptEncoding);
    assert.equal(answer.headers['content-encoding'], gzipped ? 'gzip' : undefined, acceptEncoding);
    const body = gzipped ? zlib.gunzipSync(answer.body) : answer.body;
    assert.deepEqual(body, onDisk('page.wasm'), acceptEncoding);
  }
  const picture = await get('/picture.png', { 'Accept-Encoding': 'gzip' });
  assert.equal(picture.headers['content-encoding'], undefined);
  assert.equal(picture.headers.vary, undefined);
  assert.deepEqual(picture.body, onDisk('picture.png'));
});

test('a rebuilt file is sent anew, compressed from its new bytes, revalidated or not', async () => {
  const name = 'page.js';
  const file = path.join(folder, name);
  const gzip = { 'Accept-Encoding': 'gzip' };
  const first = await get(`/${name}`, gzip);
  assert.equal(first.headers['cache-control'], 'no-cache');
  const etag = first.headers.etag;
  assert.match(etag, /^".+"$/);
  const plain = await get(`/${name}`);
  assert.notEqual(plain.headers.etag, etag, 'the plain and the gzipped bytes are told apart');

  const unchanged = await get(`/${name}`, { ...gzip, 'If-None-Match': etag });
  assert.equal(unchanged.status, 304);
  assert.equal(unchanged.body.length, 0);
  assert.equal(unchanged.headers.etag, etag);

  // The same size, so that only the modification time tells the files apart.
  const rebuilt = onDisk(name).toString().replace(/the page's script/g, 'the new script!!!');
  assert.equal(rebuilt.length, onDisk(name).length);
  fs.writeFileSync(file, rebuilt);
  const later = new Date(Date.now() + 5000);
  fs.utimesSync(file, later, later);

  const revalidated = await get(`/${name}`, { ...gzip, 'If-None-Match': etag });
  assert.equal(revalidated.status, 200);
  assert.notEqual(revalidated.headers.etag, etag);
  assert.equal(zlib.gunzipSync(revalidated.body).toString(), rebuilt);
  const again = await get(`/${name}`, gzip);
  assert.equal(zlib.gunzipSync(again.body).toString(), rebuilt);
});

test('a page with preludes is sent gzipped with its preludes, never as unmodified', async () => {
  const address = new URL(server.address('page.html', [[(word) => (window.said = word), 'hello']]));
  const raw = address.pathname + address.search;
  const answer = await get(raw, { 'Accept-Encoding': 'gzip' });
  assert.equal(answer.status, 200);
  assert.equal(answer.headers['content-encoding'], 'gzip');
  const html = zlib.gunzipSync(answer.body).toString();
  assert.match(html, /^<!doctype html><html><head><script>\(.*\)\("hello"\);<\/script><title>/);
  assert.equal(answer.headers.etag, undefined);
  const page = await get('/page.html', { 'Accept-Encoding': 'gzip' });
  const again = await get(raw, { 'Accept-Encoding': 'gzip', 'If-None-Match': page.headers.etag });
  assert.equal(again.status, 200);
  assert.equal(zlib.gunzipSync(again.body).toString(), html);
});

test('nothing outside the folder is served, however the path is written', async () => {
  const refused = [
    '/..%2fsecret.txt',
    '/%2e%2e%2fsecret.txt',
    '/sub/..%2f..%2fsecret.txt',
    '/sub/%2e%2e%2f%2e%2e%2fsecret.txt',
  ];
  for (const raw of refused) {
    const answer = await get(raw, { 'Accept-Encoding': 'gzip' });
    assert.equal(answer.status, 403, raw);
    assert.equal(answer.body.length, 0, raw);
  }
  // Dot segments that the URL itself resolves, and an absolute path, stay inside the folder, where
  // there is no such file.
  const absolute = `/${encodeURIComponent(path.join(top, 'secret.txt'))}`;
  for (const raw of ['/../secret.txt', '/%2e%2e/secret.txt', '/sub/../../secret.txt', absolute]) {
    const answer = await get(raw, { 'Accept-Encoding': 'gzip' });
    assert.equal(answer.status, 404, raw);
  }
  assert.equal((await get('/%E0%A4%A')).status, 400);
  assert.equal((await get('/sub')).status, 404, 'a folder is not a file');
});

// A host of another kind, as the hosts test makes them: the folder under a sub-path, brotli before
// gzip, another type or none, replies in place of files, and, under a Content-Security-Policy, the
// preludes as scripts of the page's origin; every request listed.
test('a host of another kind sends what its options say, and lists its requests', async () => {
  const policy = "default-src 'self'";
  const other = await servePage(folder, { 'Content-Security-Policy': policy }, {
    base: '/projects/demo/',
    brotli: true,
    types: { '.wasm': 'application/octet-stream', '.data': null },
    replies: { 'page.js': { status: 404 }, 'sub/style.css': { type: 'text/html', body: '<p>' } },
  });
  const ask = (raw, headers = {}) => get(raw, headers, other);
  try {
    const wasm = await ask('/projects/demo/page.wasm', { 'Accept-Encoding': 'gzip, br' });
    assert.equal(wasm.headers['content-type'], 'application/octet-stream');
    assert.equal(wasm.headers['content-encoding'], 'br');
    assert.equal(wasm.headers['content-security-policy'], policy);
    assert.deepEqual(zlib.brotliDecompressSync(wasm.body), onDisk('page.wasm'));
    const gzipped = await ask('/projects/demo/page.wasm', { 'Accept-Encoding': 'gzip' });
    assert.deepEqual(zlib.gunzipSync(gzipped.body), onDisk('page.wasm'));
    const data = await ask('/projects/demo/page.data');
    assert.equal(data.status, 200);
    assert.equal(data.headers['content-type'], undefined);
    assert.equal((await ask('/projects/demo/page.js')).status, 404);
    const replaced = await ask('/projects/demo/sub/style.css');
    assert.equal(replaced.headers['content-type'], 'text/html');
    assert.equal(replaced.body.toString(), '<p>');
    assert.equal((await ask('/page.wasm')).status, 404, 'nothing outside the sub-path');

    const address = new URL(other.address('page.html', [[(word) => (window.said = word), 'hi']]));
    assert.equal(address.pathname, '/projects/demo/page.html');
    const page = await ask(address.pathname + address.search);
    const html = page.body.toString();
    const source = html.match(/<head><script src="([^"]+)"><\/script><title>/)?.[1];
    assert.ok(source, html);
    const script = await ask(new URL(source, address).pathname + new URL(source, address).search);
    assert.equal(script.headers['content-type'], 'text/javascript');
    assert.equal(script.headers['content-security-policy'], policy);
    assert.match(script.body.toString(), /^\(.*\)\("hi"\);$/s);
    assert.deepStrictEqual(
      other.requests.map((request) => request.path),
      ['page.wasm', 'page.wasm', 'page.data', 'page.js', 'sub/style.css', 'page.html', 'page.html'],
    );
  } finally {
    await other.close();
  }
});
