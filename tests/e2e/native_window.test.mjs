// The native setup window of the Linux program, driven by keys sent to it: shown when the page
// does not load or its process keeps ending, with the page's flow, and an install in flight that
// survives a reload of the page or the switch to the native window, once, with its outcome shown.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import {
  closeWindow, endPageProcess, findNativeWindow, pause, pressKeys, programs, startDisplay, stillRunning,
  waitFor, windowShot, withProgram,
} from './harness.mjs';

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

function programFiles(name) {
  const folder = join(tmpdir(), `slm-e2e-${name}-${process.pid}-programs`);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  return folder;
}

const visibleStage = async (driver) => (await driver.executeScript(
  `return ['st-ready', 'st-busy', 'st-done', 'st-err']
     .filter((id) => !document.getElementById(id).classList.contains('hidden'));`))[0];
const runsOf = (file) => (existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').length : 0);
const exitOf = async (program) => program.ended.then(({ code, signal }) => ({ code, signal }));

// An install has ended when the work folder is there and its payload file gone.
const installEnded = (program) => {
  const work = join(program.dirs.tmp, 'slm-setup');
  return existsSync(work) && readdirSync(work).length === 0;
};

// The window once it has drawn what the last answer changed.
const settled = () => pause(700);

const nativeWindow = (program) => waitFor('the native window', () => findNativeWindow(display.display), 120000,
  () => program.hasEnded() && program.state());

describe('the native window, when the page does not load', () => {
  test('does the whole flow by keyboard with the demo installer: a failure, Try again, Play', async (t) => {
    const base = programFiles('native-flow');
    const programFolder = join(base, 'Programs');
    writeFileSync(programFolder, '');  // a file where the folder goes: the first install fails
    const options = { page: false, program: programs.native, env: { ProgramW6432: programFolder } };
    await withProgram(t, display.display, options, async (program) => {
      const id = await nativeWindow(program);
      await settled();
      windowShot(display.display, id, 'native-ready');

      pressKeys(display.display, id, 'alt+i');  // Install, by its mnemonic
      await waitFor('the first install to end', () => installEnded(program));
      await settled();
      windowShot(display.display, id, 'native-error');
      assert.ok(await stillRunning(program, 200));

      rmSync(programFolder);
      mkdirSync(programFolder);
      pressKeys(display.display, id, 'Return');  // Try again, the default button
      const product = join(programFolder, 'salt marsh');
      await waitFor('the product', () => existsSync(join(product, 'desktop.exe')) && installEnded(program));
      await settled();
      windowShot(display.display, id, 'native-done');

      pressKeys(display.display, id, 'Return');  // Play
      assert.deepEqual(await exitOf(program), { code: 0, signal: null });
      await waitFor('the demo product to run', () => existsSync(join(product, 'desktop.log')));
    });
  });

  for (const [name, close] of [
    ['Esc', (id) => pressKeys(display.display, id, 'Escape')],
    ['a close request', (id) => closeWindow(display.display, id)],
  ]) {
    test(`${name} ends the program with status 0 when no install runs`, async (t) => {
      await withProgram(t, display.display, { page: false, program: programs.native }, async (program) => {
        const id = await nativeWindow(program);
        await settled();
        close(id);
        assert.deepEqual(await exitOf(program), { code: 0, signal: null });
      });
    });
  }
});

describe('an install in flight when the page goes', () => {
  const slowInstall = (name, extra = {}) => {
    const base = programFiles(name);
    return {
      base,
      runs: join(base, 'runs.txt'),
      done: join(base, 'done'),
      env: { ProgramW6432: base, SLM_FAKE_RUNS: join(base, 'runs.txt'), SLM_FAKE_DONE: join(base, 'done'),
        SLM_FAKE_SLEEP_MS: '8000', ...extra },
    };
  };

  // The page opened again after its process ended, told of the install that runs.
  async function pageAgainTold(app, install) {
    await app.newSession();
    await waitFor('the page again, told of the install', async () =>
      (await app.driver.executeScript('return window.__BRIDGE__?.installRunning ?? null')) ===
        join(install.base, 'salt marsh'), 30000);
  }

  async function startInstall(app) {
    await waitFor('the folder line', async () => (await app.driver.findElement(By.id('path')).getText()) !== '');
    await app.driver.findElement(By.id('go')).click();
    await waitFor('the busy stage', async () => (await visibleStage(app.driver)) === 'st-busy');
  }

  test('the page opened again after its process ended shows it busy, refuses a close, and shows its outcome',
    async (t) => {
      const install = slowInstall('reload', { SLM_FAKE_EXIT: '2' });
      await withProgram(t, display.display, { program: programs.fake, env: install.env }, async (app) => {
        await startInstall(app);
        await endPageProcess(app);
        await pageAgainTold(app, install);
        assert.equal(await visibleStage(app.driver), 'st-busy');
        closeWindow(display.display, app.window);
        assert.ok(await stillRunning(app), 'a close request during the install ends nothing');

        await waitFor('the outcome', async () => (await visibleStage(app.driver)) === 'st-err', 30000);
        assert.equal(await app.driver.findElement(By.id('errdetail')).getText(), 'installer exit code 2');
        assert.equal(runsOf(install.runs), 1, 'the inner installer ran once');
        closeWindow(display.display, app.window);
        assert.deepEqual(await exitOf(app), { code: 0, signal: null }, 'once it has ended, a close ends the program');
      });
    });

  test('the native window that takes over when the page\'s process keeps ending shows it busy, refuses a close, '
    + 'and shows its outcome', async (t) => {
    const install = slowInstall('switch');
    await withProgram(t, display.display, { program: programs.fake, env: install.env }, async (app) => {
      await startInstall(app);
      await endPageProcess(app);
      // The reloaded page's process is ended only once it is up and the page
      // shows again: WebKitGTK ends the whole program when a page process it is
      // still starting dies.
      await pageAgainTold(app, install);
      await endPageProcess(app);  // again within a minute: the native window takes the page's place
      const id = await nativeWindow(app);
      await settled();
      windowShot(display.display, id, 'native-busy');
      closeWindow(display.display, id);
      pressKeys(display.display, id, 'Escape');
      assert.ok(await stillRunning(app), 'neither a close request nor Esc ends the install');

      await waitFor('the install to end', () => existsSync(install.done), 30000);
      await waitFor('the work folder emptied', () => installEnded(app));
      await settled();
      windowShot(display.display, id, 'native-done-after-switch');
      assert.equal(runsOf(install.runs), 1, 'the inner installer ran once');
      pressKeys(display.display, id, 'Return');  // Play: the done stage's default button
      assert.deepEqual(await exitOf(app), { code: 0, signal: null });
    });
  });
});
