// The browser's own features stay out of the page: a right click opens no
// menu, and no key reloads the page or goes back, while the keys that copy,
// paste and edit text still work.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  invokeFromPage, ownPage, pause, pointerClick, startDisplay, waitFor, windowInfo, withProgram, xdotool,
} from './harness.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

// The windows mapped on the screen: a menu is one of its own.
const visibleWindows = () => {
  try {
    return xdotool(display.display, 'search', '--onlyvisible', '--name', '').trim().split('\n').sort();
  } catch {
    return [];  // xdotool ends with 1 when it finds none
  }
};

// A text field on top of the page, focused by a real click.
async function focusedField(app) {
  await app.driver.executeScript(`document.getElementById('slm-test-field')?.remove();
    const field = document.createElement('input');
    field.id = 'slm-test-field';
    field.style.cssText = 'position:fixed;left:150px;top:300px;width:200px;height:40px;z-index:99';
    document.body.append(field);`);
  await pointerClick(display.display, app, 'slm-test-field');
  await waitFor('the field to have the focus', () =>
    app.driver.executeScript("return document.activeElement?.id === 'slm-test-field';"));
}

const pageState = (app) => app.driver.executeScript('return [location.href, window.__mark];');

describe('the browser\'s own features', () => {
  test('a right click opens no menu', async (t) => {
    await withProgram(t, display.display, async (app) => {
      const before = visibleWindows();
      const box = windowInfo(display.display, app.window);
      xdotool(display.display, 'mousemove', String(box.x + 250), String(box.y + 400), 'click', '3');
      await pause(1000);
      assert.deepEqual(visibleWindows(), before, 'a window appeared after the right click');
      assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0']);
    });
  });

  test('F5, Ctrl+R, Alt+Left and the back button leave the page and its state as they were', async (t) => {
    await withProgram(t, display.display, async (app) => {
      // A second document of the page's own, so that there is one to go back to.
      const second = `${ownPage}?second`;
      await app.driver.executeScript('location.href = arguments[0];', second);
      await waitFor('the second document', async () => {
        const [address, ready] = await app.driver.executeScript(
          'return [location.href, document.readyState === "complete" && !!window.__BRIDGE__];');
        return address === second && ready;
      });
      await app.driver.executeScript("window.__mark = 'kept';");
      await focusedField(app);
      for (const key of ['F5', 'ctrl+r', 'ctrl+shift+r', 'alt+Left', 'BackSpace']) {
        xdotool(display.display, 'key', '--clearmodifiers', key);
        await pause(1000);  // a reload or a step back has replaced the document by now
        assert.deepEqual(await pageState(app), [second, 'kept'], `${key} replaced the page`);
      }
      xdotool(display.display, 'click', '8');  // the pointer's back button, over the field
      await pause(1000);
      assert.deepEqual(await pageState(app), [second, 'kept'], 'the back button replaced the page');
      assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0']);
    });
  });

  test('copying, pasting and editing keys still reach the page', async (t) => {
    await withProgram(t, display.display, async (app) => {
      await focusedField(app);
      xdotool(display.display, 'type', '--delay', '50', 'salt');
      for (const key of ['ctrl+a', 'ctrl+c', 'End', 'ctrl+v', 'BackSpace', 'Home', 'Delete']) {
        xdotool(display.display, 'key', '--clearmodifiers', key);
        await pause(100);
      }
      await waitFor('the edited text', async () =>
        (await app.driver.executeScript("return document.getElementById('slm-test-field').value;")) ===
          'altsal');
    });
  });
});
