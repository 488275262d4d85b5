// The real Linux program: its window, the page through the real bridge, the
// install flow with the fake and the demo inner installer, and how it ends.
import assert from 'node:assert/strict';
import {
  existsSync, mkdirSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import {
  closeWindow, invokeFromPage, pause, pointerClick, programs, screenshot, startDisplay, stillRunning,
  waitFor, windowInfo, withProgram, xdotool, xprop,
} from './harness.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

const visibleStage = (driver) => driver.executeScript(
  `return ['st-ready', 'st-busy', 'st-done', 'st-err']
     .filter((id) => !document.getElementById(id).classList.contains('hidden'));`);
const text = (driver, id) => driver.findElement(By.id(id)).getText();

// A folder for the product; the Program Files counterpart on Linux is taken from "ProgramW6432".
function programFiles(name) {
  const folder = join(tmpdir(), `slm-e2e-${name}-${process.pid}-programs`);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  return folder;
}

describe('the window', () => {
  test('opens 500 × 620, undecorated and centred, on the ready stage in both typefaces', async (t) => {
    await withProgram(t, display.display, async (app) => {
      const box = windowInfo(display.display, app.window);
      assert.deepEqual(box, { x: (1280 - 500) / 2, y: (1024 - 620) / 2, width: 500, height: 620 });
      const hints = xprop(display.display, '-id', app.window, '_MOTIF_WM_HINTS');
      assert.match(hints, /= 0x2, 0x0,/, 'the window asks for no decorations');

      const faces = await app.driver.executeAsyncScript(`const done = arguments[0];
        document.fonts.ready.then(() => done([...document.fonts]
          .filter((f) => f.status === 'loaded').map((f) => f.family.replace(/['"]/g, '') + ' ' + f.weight)));`);
      assert.deepEqual(faces.sort(), ['Silkscreen 400', 'Silkscreen 700', 'Spline Sans Mono 400',
        'Spline Sans Mono 600']);
      assert.deepEqual(await visibleStage(app.driver), ['st-ready']);
      await screenshot(app.driver, 'ready');
    });
  });

  test('shows the product version and the default folder through the real bridge, works in /, fails a file it lacks', async (t) => {
    const base = programFiles('default');
    await withProgram(t, display.display, { env: { ProgramW6432: base } }, async (app) => {
      await waitFor('the footer', async () => (await text(app.driver, 'ver')) === 'V0.18.0');
      assert.equal(await text(app.driver, 'path'), `${base}/salt marsh`);
      // Started from the sources' folder, the program works in "/": nothing
      // named without a folder is looked up where it was started.
      assert.equal(readlinkSync(`/proc/${app.child.pid}/cwd`), '/');
      // A file of the own origin that the program lacks fails to load: the
      // scheme is the program's alone, nothing else is asked for it.
      const missing = await app.driver.executeAsyncScript(`const done = arguments[0];
        fetch('missing.js').then((r) => done('answered ' + r.status), (e) => done(e.name));`);
      assert.equal(missing, 'TypeError');
    });
  });
});

describe('installing with the fake inner installer', () => {
  test('INSTALL shows the busy stage, then the done stage', async (t) => {
    const base = programFiles('install');
    const record = join(base, 'record.txt');
    await withProgram(t, display.display, {
      env: { ProgramW6432: base, SLM_FAKE_RECORD: record, SLM_FAKE_SLEEP_MS: '2500' },
    }, async (app) => {
      await waitFor('the folder line', async () => (await text(app.driver, 'path')) !== '');
      await app.driver.findElement(By.id('go')).click();
      await waitFor('the busy stage', async () => (await visibleStage(app.driver))[0] === 'st-busy');
      assert.equal(await app.driver.executeScript('return document.body.className'), 'busy');
      await screenshot(app.driver, 'busy');
      await waitFor('the done stage', async () => (await visibleStage(app.driver))[0] === 'st-done');
      await screenshot(app.driver, 'done');
      assert.deepEqual(readFileSync(record, 'utf8').trim().split('\n').slice(1),
        ['/S', `/D=${base}/salt marsh`]);
      assert.deepEqual(readdirSync(join(app.dirs.tmp, 'slm-setup')), [], 'the run\'s folder is gone');
    });
  });

  test('an exit code of 2 shows its text, and TRY AGAIN runs the installer again', async (t) => {
    const base = programFiles('fail');
    const record = join(base, 'record.txt');
    await withProgram(t, display.display, {
      env: { ProgramW6432: base, SLM_FAKE_RECORD: record, SLM_FAKE_EXIT: '2', SLM_FAKE_SLEEP_MS: '1000' },
    }, async (app) => {
      await app.driver.findElement(By.id('go')).click();
      await waitFor('the error stage', async () => (await visibleStage(app.driver))[0] === 'st-err');
      assert.equal(await text(app.driver, 'errdetail'), 'installer exit code 2');
      await screenshot(app.driver, 'error');

      rmSync(record);
      await app.driver.findElement(By.id('retry')).click();
      await waitFor('the busy stage again', async () => (await visibleStage(app.driver))[0] === 'st-busy');
      await waitFor('the error stage again', async () => (await visibleStage(app.driver))[0] === 'st-err');
      assert.ok(existsSync(record), 'the installer ran a second time');
    });
  });
});

describe('the bridge checks', () => {
  test('a call without this run\'s key never reaches the dispatcher', async (t) => {
    await withProgram(t, display.display, async (app) => {
      for (const message of [{ cmd: 'quit' }, { cmd: 'quit', key: 'not-the-key' }, { cmd: 'quit', key: '' }]) {
        const answer = await app.driver.executeAsyncScript(`const [message, done] = arguments;
          window.webkit.messageHandlers.slm.postMessage(JSON.stringify(message))
            .then((v) => done(['answered', v ?? null]), (e) => done(['refused', String(e)]));`, message);
        assert.ok(answer[0] === 'refused' || answer[1] === null,
          `${JSON.stringify(message)} was answered like a call: ${answer[1]}`);
      }
      assert.ok(await stillRunning(app), 'quit without the key ended the program');
      assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0']);
    });
  });
});

describe('ending', () => {
  test('✕ ends the process with status 0', async (t) => {
    await withProgram(t, display.display, async (app) => {
      await pointerClick(display.display, app, 'x');
      assert.deepEqual(await app.ended.then(({ code, signal }) => ({ code, signal })), { code: 0, signal: null });
    });
  });

  test('the system\'s close request ends the process with status 0', async (t) => {
    await withProgram(t, display.display, async (app) => {
      closeWindow(display.display, app.window);
      assert.deepEqual(await app.ended.then(({ code, signal }) => ({ code, signal })), { code: 0, signal: null });
    });
  });

  test('PLAY starts the installed demo product and ends the process with status 0', async (t) => {
    const base = programFiles('play');
    await withProgram(t, display.display, { program: programs.demo, env: { ProgramW6432: base } }, async (app) => {
      await waitFor('the folder line', async () => (await text(app.driver, 'path')) !== '');
      await app.driver.findElement(By.id('go')).click();
      await waitFor('the done stage', async () => (await visibleStage(app.driver))[0] === 'st-done', 60000);
      const product = join(base, 'salt marsh');
      assert.ok(existsSync(join(product, 'desktop.exe')), 'the demo installer put the product in place');
      await pointerClick(display.display, app, 'play');
      assert.deepEqual(await app.ended.then(({ code, signal }) => ({ code, signal })), { code: 0, signal: null });
      await waitFor('the demo product to run', () => existsSync(join(product, 'desktop.log')));
    });
  });

  test('a profile folder that cannot be created ends the process abnormally', async (t) => {
    const blocker = join(programFiles('profile'), 'not-a-folder');
    writeFileSync(blocker, '');
    const env = { XDG_DATA_HOME: join(blocker, 'data') };
    await withProgram(t, display.display, { page: false, env }, async (program) => {
      const { code, signal, stderr } = await program.ended;
      assert.equal(code, null);
      assert.equal(signal, 'SIGABRT');
      assert.match(stderr, /^Failed to setup app: /);
    });
  });
});

describe('the folder dialog', () => {
  const findDialog = () => {
    try {
      return xdotool(display.display, 'search', '--onlyvisible', '--name', '^salt-marsh-setup').trim().split('\n')[0] || null;
    } catch {
      return null;
    }
  };

  test('CHANGE opens it without freezing the window; a choice ends in the product folder, a cancel changes nothing', async (t) => {
    const base = programFiles('dialog');
    mkdirSync(join(base, 'Apps'));
    await withProgram(t, display.display, { env: { ProgramW6432: base } }, async (app) => {
      await waitFor('the folder line', async () => (await text(app.driver, 'path')) === `${base}/salt marsh`);
      await pointerClick(display.display, app, 'chg');
      const dialog = await waitFor('the folder dialog', findDialog);
      assert.deepEqual(await invokeFromPage(app.driver, 'app_version'), ['ok', '0.18.0']);
      xdotool(display.display, 'windowfocus', '--sync', dialog);
      xdotool(display.display, 'key', 'ctrl+l');
      xdotool(display.display, 'type', '--delay', '20', `${base}/Apps/`);
      xdotool(display.display, 'key', 'Return');
      const chosen = `${base}/Apps/salt marsh`;
      await waitFor('the chosen folder', async () => (await text(app.driver, 'path')) === chosen);

      await pointerClick(display.display, app, 'chg');
      const again = await waitFor('the folder dialog again', findDialog);
      closeWindow(display.display, again);
      await waitFor('the dialog to close', () => !findDialog());
      await new Promise((done) => setTimeout(done, 300));
      assert.equal(await text(app.driver, 'path'), chosen);
    });
  });
});

describe('the drag region', () => {
  test('a single press moves the window; a double press changes nothing', async (t) => {
    await withProgram(t, display.display, async (app) => {
      const start = windowInfo(display.display, app.window);
      const grab = [start.x + 250, start.y + 22];
      xdotool(display.display, 'mousemove', ...grab.map(String), 'mousedown', '1');
      await pause(300); // the page's message starts the move while the button is down
      for (let step = 1; step <= 5; step++) {
        xdotool(display.display, 'mousemove', String(grab[0] + step * 20), String(grab[1] + step * 10));
        await pause(50);
      }
      xdotool(display.display, 'mouseup', '1');
      const moved = await waitFor('the window to move', () => {
        const now = windowInfo(display.display, app.window);
        return now.x !== start.x && now.y !== start.y ? now : null;
      });
      assert.deepEqual([moved.width, moved.height], [500, 620]);

      await pause(1000); // so that the next presses are not counted with the last one
      const grabAgain = [moved.x + 250, moved.y + 22].map(String);
      xdotool(display.display, 'mousemove', ...grabAgain, 'click', '--repeat', '2', '--delay', '80', '1');
      await pause(500);
      assert.deepEqual(windowInfo(display.display, app.window), moved, 'a double press moved the window');
    });
  });
});
