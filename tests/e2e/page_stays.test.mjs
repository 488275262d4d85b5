// The window keeps its page: loads the page did not ask for (a dropped file, a
// WebDriver navigation), the page's own navigations and new windows leave the
// same document in place, answering; window.close() does not end the program.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  buildDir, invokeFromPage, ownPage, pause, pointerClick, start, startDisplay, windowInfo, withProgram,
  xdotool,
} from './harness.mjs';

let display;
// Another site on this machine; it notes every request that reaches it.
let elsewhere;
const requests = [];
const site = (path) => `http://127.0.0.1:${elsewhere.address().port}${path}`;
// A file on the disk, as a person might drop it or a page might point at it.
const file = join(mkdtempSync(join(tmpdir(), 'slm-e2e-stays-')), 'dropped.txt');

before(async () => {
  display = await startDisplay();
  elsewhere = createServer((request, response) => {
    requests.push(request.url);
    response.end('<p>elsewhere</p>');
  });
  await new Promise((done) => elsewhere.listen(0, '127.0.0.1', done));
  writeFileSync(file, 'a dropped file');
});
after(() => {
  display.stop();
  elsewhere.close();
});

// Marks the document, lets `act` try to replace it, and checks that the same
// document is still there, on the page's address, and still answering.
async function assertStays(app, what, act) {
  await app.driver.executeScript('window.__stays = arguments[0];', what);
  await act();
  await pause(1000); // a navigation let through has replaced the document by now
  const [address, mark] = await app.driver.executeScript('return [location.href, window.__stays];');
  assert.deepEqual({ address, mark }, { address: ownPage, mark: what }, `${what} replaced the page`);
  assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0'], what);
}

// Drags `uri` from a window of the test's own onto the program's window and
// drops it there with the real pointer.
async function dropOnWindow(app, uri) {
  const source = start(join(buildDir, 'tests/e2e/slm-drag-source'), [uri], {
    env: { ...process.env, DISPLAY: display.display },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    await new Promise((done, fail) => {
      source.stdout.once('data', done);
      source.once('error', fail);
      source.once('exit', (code) => fail(new Error(`slm-drag-source ended with ${code}`)));
    });
    const target = windowInfo(display.display, app.window);
    const [fromX, fromY, toX, toY] = [100, 50, target.x + 250, target.y + 310];
    xdotool(display.display, 'mousemove', String(fromX), String(fromY), 'mousedown', '1');
    for (let step = 1; step <= 10; step++) {
      await pause(50);
      xdotool(display.display, 'mousemove', String(Math.round(fromX + ((toX - fromX) * step) / 10)),
        String(Math.round(fromY + ((toY - fromY) * step) / 10)));
    }
    await pause(300);
    xdotool(display.display, 'mouseup', '1');
  } finally {
    source.kill();
  }
}

describe('the page stays in the window', () => {
  test('through loads it did not ask for: dropped files and links, WebDriver navigations', async (t) => {
    await withProgram(t, display.display, async (app) => {
      for (const uri of [`file://${file}`, site('/dropped')]) {
        await assertStays(app, `a drop of ${uri}`, () => dropOnWindow(app, uri));
      }
      // WebDriver waits for a load that never comes: its timeout is expected.
      await app.driver.manage().setTimeouts({ pageLoad: 2000 });
      for (const uri of [`file://${file}`, site('/navigated'), 'data:text/html,<p>elsewhere</p>']) {
        await assertStays(app, `a WebDriver navigation to ${uri}`, () => app.driver.get(uri).catch(() => {}));
      }
      assert.deepEqual(requests, []);
    });
  });

  test('through the page\'s own navigations, frames and new windows', async (t) => {
    await withProgram(t, display.display, async (app) => {
      const scripts = {
        'location to another site': `location.href = ${JSON.stringify(site('/location'))};`,
        'location to a file': `location.href = ${JSON.stringify(`file://${file}`)};`,
        'a frame of another site': `const frame = document.createElement('iframe');
          frame.src = ${JSON.stringify(site('/frame'))}; document.body.append(frame);`,
      };
      for (const [what, script] of Object.entries(scripts)) {
        await assertStays(app, what, () => app.driver.executeScript(script));
      }
      // Pressed with the real pointer, so that the page may open windows.
      const elements = {
        'a link to another site': `<a href="${site('/link')}">`,
        'a link into a new window': `<a href="${site('/new-window-link')}" target="_blank">`,
        'window.open': `<button onclick="window.open('${site('/window-open')}')">`,
        'window.open of its own page': `<button onclick="window.open('${ownPage}')">`,
      };
      for (const [what, element] of Object.entries(elements)) {
        await app.driver.executeScript(`document.getElementById('slm-test-press')?.remove();
          document.body.insertAdjacentHTML('beforeend', arguments[0]);
          const pressed = document.body.lastElementChild;
          pressed.id = 'slm-test-press';
          pressed.textContent = 'press';
          pressed.style.cssText = 'position:fixed;left:150px;top:300px;width:200px;height:60px;z-index:99;display:block';`,
        element);
        await assertStays(app, what, () => pointerClick(display.display, app, 'slm-test-press'));
      }
      assert.deepEqual(requests, []);
      assert.deepEqual(await app.driver.getAllWindowHandles().then((handles) => handles.length), 1);
    });
  });

  test('window.close() from the page leaves the program running', async (t) => {
    await withProgram(t, display.display, async (app) => {
      await assertStays(app, 'window.close()', () => app.driver.executeScript('window.close();'));
      assert.equal(await Promise.race([app.ended, pause(500).then(() => 'running')]), 'running');
    });
  });
});
