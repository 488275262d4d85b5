// Keyed messages that are not of the bridge's shape, posted by a script of the
// page's own document (which can learn the key), leave the program answering.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { invokeFromPage, startDisplay, stillRunning, withProgram } from './harness.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

test('wrong-shaped and deeply nested keyed messages leave the program answering', async (t) => {
  await withProgram(t, display.display, async (app) => {
    // The bridge writes each message with JSON.stringify, which the page may replace.
    const key = await app.driver.executeAsyncScript(`const done = arguments[0];
      const stringify = JSON.stringify;
      JSON.stringify = (value, ...rest) => {
        if (value && typeof value.key === 'string') done(value.key);
        return stringify(value, ...rest);
      };
      __BRIDGE__.core.invoke('app_version');`);
    assert.match(key, /^[0-9a-f]{32}$/);

    const nested = (depth) => '['.repeat(depth) + ']'.repeat(depth);
    const texts = [
      JSON.stringify({ key, drag: 'true' }),
      JSON.stringify({ key, drag: { a: 1 } }),
      JSON.stringify({ key, cmd: 'app_version', id: 1.5 }),
      JSON.stringify({ key, cmd: 'app_version', id: 2 ** 64 }),
      JSON.stringify({ key, cmd: 'install', args: [['C:\\x']] }),
      `{"key":"${key}","cmd":"app_version","args":${nested(200000)}}`,
      `{"key":"${key}","cmd":"app_version","args":${nested(1000000)}}`,
    ];
    for (const text of texts) {
      await app.driver.executeScript(
        'window.webkit.messageHandlers.slm.postMessage(arguments[0]).catch(() => {});', text);
    }
    assert.ok(await stillRunning(app), 'a message ended the program');
    assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0']);
  });
});
