// The page in WebKitGTK: the system's wish for less motion, which WebKit takes from GTK's
// gtk-enable-animations, the keyboard, and the one text that can be selected.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { startDisplay, waitFor, withProgram } from './harness.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

const shown = (driver, id) => driver.findElement(By.id(id)).isDisplayed();

// A GTK configuration folder whose settings turn animations on or off.
function gtkConfig(animations) {
  const folder = mkdtempSync(join(tmpdir(), 'slm-e2e-gtk-'));
  mkdirSync(join(folder, 'gtk-3.0'));
  writeFileSync(join(folder, 'gtk-3.0', 'settings.ini'),
    `[Settings]\ngtk-enable-animations=${animations}\n`);
  return folder;
}

describe('motion', () => {
  const CASES = [
    { animations: true, reduce: false },
    { animations: false, reduce: true },
  ];
  for (const { animations, reduce } of CASES) {
    const name = `GTK animations ${animations ? 'on' : 'off'}: the page ${reduce ? 'stands still' : 'moves'}`;
    test(name, async (t) => {
      const config = gtkConfig(animations);
      t.after(() => rmSync(config, { recursive: true, force: true }));
      await withProgram(t, display.display, {
        env: { XDG_CONFIG_HOME: config, SLM_FAKE_SLEEP_MS: '5000' },
      }, async (app) => {
        const motion = () => app.driver.executeScript(
          `return [matchMedia('(prefers-reduced-motion: reduce)').matches,
                   document.getAnimations().length];`);
        assert.deepEqual(await motion(), [reduce, reduce ? 0 : 20], 'ready stage');
        await app.driver.findElement(By.id('go')).click();
        await waitFor('the busy stage', () => shown(app.driver, 'st-busy'));
        assert.deepEqual(await motion(), [reduce, reduce ? 0 : 21], 'busy stage');
      });
    });
  }
});

describe('keyboard', () => {
  test('Tab goes CHANGE, INSTALL, close; Space installs and the focus lands on PLAY', async (t) => {
    const base = mkdtempSync(join(tmpdir(), 'slm-e2e-keys-'));
    t.after(() => rmSync(base, { recursive: true, force: true }));
    await withProgram(t, display.display, { env: { ProgramW6432: base } }, async (app) => {
      const focused = () => app.driver.executeScript('return document.activeElement.id;');
      const order = [];
      for (let n = 0; n < 3; n++) {
        await app.driver.actions().sendKeys(Key.TAB).perform();
        order.push(await focused());
      }
      assert.deepEqual(order, ['chg', 'go', 'x']);
      await app.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
      await app.driver.actions().sendKeys(Key.SPACE).perform();
      await waitFor('the done stage', () => shown(app.driver, 'st-done'));
      assert.equal(await focused(), 'play');
    });
  });
});

describe('selection', () => {
  test('select-all selects nothing, a drag in the error stage only the failure text', async (t) => {
    const base = mkdtempSync(join(tmpdir(), 'slm-e2e-select-'));
    t.after(() => rmSync(base, { recursive: true, force: true }));
    await withProgram(t, display.display, { env: { ProgramW6432: base, SLM_FAKE_EXIT: '2' } }, async (app) => {
      const selected = () => app.driver.executeScript('return getSelection().toString();');
      const selectAll = () =>
        app.driver.actions().keyDown(Key.CONTROL).sendKeys('a').keyUp(Key.CONTROL).perform();
      await selectAll();
      assert.equal(await selected(), '');

      await app.driver.findElement(By.id('go')).click();
      await waitFor('the error stage', () => shown(app.driver, 'st-err'));
      const detail = await app.driver.findElement(By.id('errdetail'));
      const { width, height } = await detail.getRect();
      const retry = await app.driver.findElement(By.id('retry'));
      await app.driver.actions()
        .move({ origin: detail, x: -Math.floor(width / 2) + 1, y: -Math.floor(height / 2) + 2 })
        .press()
        .move({ origin: retry, x: 10, y: 5, duration: 200 })
        .release()
        .perform();
      assert.equal(await selected(), 'installer exit code 2');
    });
  });
});
