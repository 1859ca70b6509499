// The few W3C WebDriver commands the driver needs, over HTTP with Node's fetch: a session, its
// commands, and the error WebDriver answers with, in its own words.
'use strict';

class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Asks the WebDriver server at base for a new session with these capabilities.
  static async start(base, capabilities) {
    const value = await request(base, 'POST', '/session', { capabilities });
    return new WebDriverSession(base, value.sessionId);
  }

  // A command of this session: method and path below /session/ID, and its body.
  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  end() {
    return this.command('DELETE', '');
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) {
    const { error, message } = answer.value || {};
    throw new Error(`WebDriver ${method} ${path}: ${error}: ${message}`);
  }
  return answer.value;
}

// Answers once the WebDriver server at base is up and ready, or throws after the deadline. A server
// may answer ready: false for as long as it cannot take a session, so the deadline holds for that
// answer as for no answer at all.
async function waitForServer(base, milliseconds, stillRunning) {
  const deadline = Date.now() + milliseconds;
  for (;;) {
    let why;
    try {
      const status = await request(base, 'GET', '/status');
      if (status.ready !== false) return;
      why = `it answered not ready: ${status.message}`;
    } catch (error) {
      if (!stillRunning()) throw new Error(`the WebDriver server ended before it answered`);
      why = `it did not answer: ${error}`;
    }
    if (Date.now() > deadline) {
      throw new Error(`the WebDriver server was not ready within ${milliseconds} ms: ${why}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

module.exports = { WebDriverSession, waitForServer };
