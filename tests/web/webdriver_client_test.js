// The wait for a WebDriver server: it ends once the server is ready, and at its deadline when the
// server keeps answering that it is not, with that answer in its message.
'use strict';

const assert = require('node:assert/strict');
const http = require('node:http');
const { describe, it } = require('node:test');
const { waitForServer } = require('../../browser_driver/webdriver_client.js');

// A server whose nth answer to /status (from 0) is statuses[n], the last one repeated.
async function statusServer(statuses) {
  let asked = 0;
  const server = http.createServer((request, response) => {
    const status = statuses[Math.min(asked++, statuses.length - 1)];
    response.setHeader('Content-Type', 'application/json; charset=utf-8');
    response.end(JSON.stringify({ value: status }));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { base: `http://127.0.0.1:${server.address().port}`, server, asked: () => asked };
}

describe('waiting for a WebDriver server', () => {
  for (const { name, statuses, answers } of [
    { name: 'ready at once', statuses: [{ ready: true, message: '' }], answers: 1 },
    {
      name: 'ready after two answers of not ready',
      statuses: [{ ready: false }, { ready: false }, { ready: true }],
      answers: 3,
    },
    { name: 'a status without ready', statuses: [{ message: 'up' }], answers: 1 },
  ]) {
    it(`ends when the server is ${name}`, async () => {
      const { base, server, asked } = await statusServer(statuses);
      try {
        await waitForServer(base, 60000, () => true);
        assert.equal(asked(), answers);
      } finally {
        server.close();
      }
    });
  }

  it('gives up at its deadline on a server that is never ready', async () => {
    const { base, server, asked } = await statusServer([{ ready: false, message: 'no room' }]);
    try {
      await assert.rejects(waitForServer(base, 300, () => true), {
        message: 'the WebDriver server was not ready within 300 ms: it answered not ready: no room',
      });
      assert.ok(asked() > 1, `asked ${asked()} times`);
    } finally {
      server.close();
    }
  });
});
