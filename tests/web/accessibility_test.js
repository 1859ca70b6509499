// The page as assistive technology meets it: axe-core, pinned with the browser driver's client,
// finds no violation on a phone's screen or on a desktop's, while the program runs and after its
// end; the status line is a live region, and the buttons' names begin with the letters they show;
// in forced colours, as Windows' high contrast gives them, a held button and the canvas's place
// after the end stand out from the page.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const { PNG } = require('pngjs');
const { describe, it } = require('node:test');
const web = require('./page_session.js');

const axeSource = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

// Runs axe-core in the page: each violation's rule and the elements it found.
function audit(source) {
  (0, eval)(source);
  return window.axe.run(document).then((result) => ({
    violations: result.violations.map((violation) => ({
      rule: violation.id,
      elements: violation.nodes.map((node) => node.target.join(' ')),
    })),
    passes: result.passes.map((pass) => pass.id),
  }));
}

const sizes = [
  { width: 390, height: 844, phone: true },
  { width: 1280, height: 800 },
];

// How far apart two pixels of a picture are: the sum of their channels' differences.
function apart(shot, [x0, y0], [x1, y1]) {
  const at = (x, y) => (Math.round(y) * shot.width + Math.round(x)) * 4;
  let sum = 0;
  for (let channel = 0; channel < 3; ++channel) {
    sum += Math.abs(shot.data[at(x0, y0) + channel] - shot.data[at(x1, y1) + channel]);
  }
  return sum;
}

function boxOf(selector) {
  const { left, top, right, bottom } = document.querySelector(selector).getBoundingClientRect();
  return { left, top, right, bottom };
}

describe('assistive technology', () => {
  const session = web.useSession();

  const forcedCase = "in forced colours a held button and the canvas's place after the end show";
  it(forcedCase, { skip: web.lacks.forcedColours }, async () => {
    const run = await web.openPage(session, { forcedColours: true });
    const page = run.page;
    const held = await page.evaluate(boxOf, 'button[aria-label="Fly forward"]');
    const idle = await page.evaluate(boxOf, 'button[aria-label="Fly backward"]');
    const middle = await web.buttonMiddle(page, 'Fly forward');
    await page.mouseMove(middle.x, middle.y);
    await page.mouseDown();
    await web.frames(page, 3);
    const holding = PNG.sync.read(await page.screenshot());
    await page.mouseUp();
    // Inside the border, clear of the glyph.
    const inside = (box) => [box.left + 5, box.top + 5];
    const heldApart = apart(holding, inside(held), inside(idle));
    assert.ok(heldApart >= 150, `a held button is ${heldApart} from an idle one`);

    await page.press('Escape');
    await web.waitForStatusLine(page, web.endedWithZero);
    await web.frames(page, 3);
    const ended = PNG.sync.read(await page.screenshot());
    const stage = await page.evaluate(boxOf, '#stage');
    const height = (stage.top + stage.bottom) / 2;
    const placeApart = apart(ended, [stage.left - 1, height], [stage.left - 12, height]);
    assert.ok(placeApart >= 150, `the canvas's edge is ${placeApart} from the page`);
    await page.close();
  });

  for (const viewport of sizes) {
    const size = `${viewport.width} x ${viewport.height}`;
    const name = `axe-core finds no violation at ${size}, while the program runs and after its end`;
    it(name, async () => {
      const run = await web.openPage(session, { viewport });
      const page = run.page;
      const running = await page.evaluate(audit, axeSource);
      assert.deepStrictEqual(running.violations, []);
      // The rules that the page once broke were checked, not left out.
      for (const rule of ['landmark-one-main', 'page-has-heading-one', 'region', 'button-name']) {
        assert.ok(running.passes.includes(rule), `axe-core did not check ${rule}`);
      }
      await page.press('Escape');
      await web.waitForStatusLine(page, web.endedWithZero);
      assert.deepStrictEqual((await page.evaluate(audit, axeSource)).violations, []);
      await page.close();
    });
  }

  it('the status line is a live region; each letter button is named from its letter', async () => {
    const run = await web.openPage(session);
    const page = run.page;
    const seen = await page.evaluate(() => ({
      status: document.getElementById('status').getAttribute('role'),
      description: document.querySelector('meta[name="description"]').content,
      heading: document.querySelector('main h1').textContent,
      letters: [...document.querySelectorAll('#keys button')]
        .filter((button) => /^[A-Z]$/.test(button.textContent))
        .map((button) => [button.textContent, button.getAttribute('aria-label')]),
    }));
    assert.equal(seen.status, 'status');
    assert.ok(seen.description.length > 50, seen.description);
    assert.equal(seen.heading, 'Tessaravine_Colors');
    assert.equal(seen.letters.length, 3);
    for (const [letter, name] of seen.letters) assert.ok(name.startsWith(`${letter}: `), name);
    await web.endWithEsc(run, [session.version]);
  });
});
