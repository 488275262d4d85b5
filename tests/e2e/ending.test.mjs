// The Linux program built with AddressSanitizer and UndefinedBehaviorSanitizer
// (preset `sanitize`), ended by `quit` while an install runs (the system's
// close is refused meanwhile). The process ends with status 0 without waiting
// for the inner installer, which runs on to its end; a job that ends while the
// process is ending touches nothing that is gone; the sanitizers report nothing.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildDir, closeWindow, root, startDisplay, stillRunning, waitFor, withProgram } from './harness.mjs';

const sanitized = join(process.env.SLM_SANITIZE_BUILD_DIR ?? join(root, 'build/sanitize'),
  'app/salt-marsh-setup-e2e-fake');

let display;
before(async () => { display = await startDisplay(); });
after(() => display.stop());

// Starts an install whose inner installer sleeps, asks the system's close (which
// is refused) and then `quit`, and waits for the program and then the installer
// to end. With `holdExit`, the program's end waits for the installer's
// (slm-hold-exit).
async function quitDuringInstall(t, { holdExit }) {
  const base = join(tmpdir(), `slm-e2e-ending-${process.pid}`);
  rmSync(base, { recursive: true, force: true });
  mkdirSync(base, { recursive: true });
  const done = join(base, 'done');
  t.after(() => rmSync(base, { recursive: true, force: true }));
  return withProgram(t, display.display, {
    program: sanitized,
    env: {
      SLM_FAKE_RECORD: join(base, 'record.txt'),
      SLM_FAKE_SLEEP_MS: '3000',
      SLM_FAKE_DONE: done,
      // Leaks of the libraries at exit are not what this is about; the preloaded
      // module is not instrumented.
      ASAN_OPTIONS: 'detect_leaks=0:detect_stack_use_after_return=1:verify_asan_link_order=0',
      UBSAN_OPTIONS: 'print_stacktrace=1',
      ...(holdExit ? { LD_PRELOAD: join(buildDir, 'tests/e2e/slm-hold-exit.so'),
        SLM_HOLD_EXIT_UNTIL: done } : {}),
    },
  }, async (app) => {
    await app.driver.executeScript(
      '__BRIDGE__.core.invoke("install", { dir: arguments[0] });', join(base, 'salt marsh'));
    await waitFor('the inner installer to start', () => existsSync(join(base, 'record.txt')));
    closeWindow(display.display, app.window);
    const refused = await stillRunning(app, 1000);
    await app.driver.executeScript('__BRIDGE__.core.invoke("quit");');
    const ended = await app.ended;
    const installerEndedFirst = existsSync(done);
    await waitFor('the inner installer to end', () => existsSync(done));
    return { ...ended, refused, installerEndedFirst };
  });
}

describe('ending while an install runs, under the sanitizers', { skip: !existsSync(sanitized) &&
    `${sanitized} is not built (cmake --build --preset sanitize)` }, () => {
  test('quit ends the process with 0 while the installer runs on; the system\'s close does not', async (t) => {
    const ended = await quitDuringInstall(t, { holdExit: false });
    assert.ok(ended.refused, 'the system\'s close during the install ended the program');
    assert.deepEqual({ code: ended.code, signal: ended.signal }, { code: 0, signal: null });
    assert.equal(ended.installerEndedFirst, false);
    assert.doesNotMatch(ended.stderr, /Sanitizer|runtime error/);
  });

  test('the install job ending while the process ends touches nothing that is gone', async (t) => {
    const ended = await quitDuringInstall(t, { holdExit: true });
    assert.deepEqual({ code: ended.code, signal: ended.signal }, { code: 0, signal: null });
    assert.equal(ended.installerEndedFirst, true, 'the end was held until the installer ended');
    assert.doesNotMatch(ended.stderr, /Sanitizer|runtime error/);
  });
});
