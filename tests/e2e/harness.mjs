// Runs the real Linux program under a private Xvfb and drives its own web view
// through WebKitWebDriver attached to the program's inspector server.
//
// Every process a test file starts goes through `start`, and all of them are
// ended when the file's tests are done, whether they passed, failed or timed
// out: a process left running would keep the file, and so the whole run, alive.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after } from 'node:test';
import { Builder } from 'selenium-webdriver';

export const root = resolve(import.meta.dirname, '../..');
export const buildDir = process.env.SLM_BUILD_DIR ?? join(root, 'build/linux');
export const outputDir = join(root, 'test-output/e2e');
mkdirSync(outputDir, { recursive: true });

// The test builds of the program: automation on, one with the fake inner
// installer as payload, one with the demo installer.
export const programs = {
  fake: join(buildDir, 'app/salt-marsh-setup-e2e-fake'),
  demo: join(buildDir, 'app/salt-marsh-setup-e2e-demo'),
  // No automation; its page never loads, so the native setup window shows, with the demo installer.
  native: join(buildDir, 'app/salt-marsh-setup-e2e-native'),
};

// The address of the program's own page.
export const ownPage = 'slm://saltmarsh.localhost/index.html';

// How long a whole test file may take before it is ended with its processes.
// A generous guard against a hang, not a measure of speed.
const fileLimitMs = Number(process.env.SLM_E2E_FILE_LIMIT_MS ?? 15 * 60 * 1000);

export const pause = (ms) => new Promise((done) => setTimeout(done, ms));
// A limit raced against something that may never end: it does not keep the
// test process alive once that something has ended.
const limit = (ms) => new Promise((done) => setTimeout(done, ms).unref());

const running = new Set();

// Starts a process that the harness ends with the file.
export function start(command, args, options) {
  const child = spawn(command, args, options);
  running.add(child);
  child.once('exit', () => running.delete(child));
  child.once('error', () => running.delete(child));
  return child;
}

// Ends one process and waits for it; a process that is gone already is fine.
async function end(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((done) => child.once('exit', done));
  child.kill('SIGKILL');
  await Promise.race([gone, limit(5000)]);
}

export async function endAll() {
  await Promise.all([...running].map(end));
}

after(endAll);
process.on('exit', () => {
  for (const child of running) child.kill('SIGKILL');
});
setTimeout(() => {
  console.error(`# the test file ran longer than ${fileLimitMs} ms; its processes are ended`);
  for (const child of running) child.kill('SIGKILL');
  process.exit(1);
}, fileLimitMs).unref();

export async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// Polls `probe` until it gives something true. `gone`, when given, is asked
// between tries for a reason to stop waiting at once (a program that ended).
export async function waitFor(what, probe, timeoutMs = 20000, gone = () => null) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    try {
      // A probe that hangs (a request to a driver that stopped answering) ends with the wait.
      last = await Promise.race([probe(), limit(Math.max(deadline - Date.now(), 0)).then(() => last)]);
      if (last) return last;
    } catch (error) {
      last = error;
    }
    const reason = await gone();
    if (reason) throw new Error(`${what} never came: ${reason}`);
    await pause(100);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

// Whether a started program (launch, startProgram) is still running `ms` from now.
export const stillRunning = async (program, ms = 1500) =>
  (await Promise.race([program.ended, new Promise((done) => setTimeout(() => done('running'), ms))])) === 'running';

// One X server for a whole test file.
export async function startDisplay() {
  const xvfb = start('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.on('exit', (code, signal) => fail(new Error(`Xvfb ended with ${code ?? signal}`)));
    xvfb.on('error', fail);
  });
  return { display: `:${number}`, stop: () => end(xvfb) };
}

// Whether the X server of `display` still answers.
function displayAnswers(display) {
  try {
    execFileSync('xdpyinfo', ['-display', display], { stdio: 'ignore', timeout: 5000 });
    return `the display ${display} answers`;
  } catch {
    return `the display ${display} does not answer`;
  }
}

// Starts one copy of the program in fresh folders. `env` adds to its environment.
export function startProgram(display, { program = programs.fake, env = {}, inspectorPort } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'slm-e2e-'));
  const dirs = { home, data: join(home, 'data'), tmp: join(home, 'tmp') };
  mkdirSync(dirs.tmp, { recursive: true });
  const started = Date.now();
  const child = start(program, [], {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      DISPLAY: display,
      XDG_DATA_HOME: dirs.data,
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_RUNTIME_DIR: home,
      TMPDIR: dirs.tmp,
      NO_AT_BRIDGE: '1',
      ...(inspectorPort ? { WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}` } : {}),
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  child.stdout.resume();
  let result = null;
  const ended = new Promise((done) => {
    child.on('exit', (code, signal) => done((result = { code, signal, stderr })));
    child.on('error', (error) => done((result = { code: null, signal: null, stderr: `${error}` })));
  });
  // What became of the program, for a failure message: its status and the end
  // of its standard error once it has ended, else how long it has been running.
  const state = () => {
    if (!result) return `the program is still running after ${Math.round((Date.now() - started) / 1000)} s`;
    const status = result.signal ? `was killed by ${result.signal}` : `ended with status ${result.code}`;
    const tail = result.stderr.trim().split('\n').slice(-15).join('\n');
    return `the program ${status}; ${tail ? `the end of its standard error:\n${tail}` : 'it wrote nothing to standard error'}`;
  };
  // Ends the program and removes its folders. The web view's own processes
  // may still be writing their caches there as they end, so the removal is
  // tried again a few times, and a folder left in the temporary folder fails
  // nothing.
  const stop = async () => {
    await end(child);
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.error(`# ${home} was left behind: ${error.message}`);
    }
  };
  return { child, dirs, ended, stderr: () => stderr, hasEnded: () => result, state, stop };
}

// How long the program may take to show its window and page. The wait ends as
// soon as the program ends; this only bounds a start-up that hangs, with room
// for a machine under heavy load.
const startLimitMs = 120000;

// The program, its window and a WebDriver session on its web view. When any of
// them does not come, everything started here is ended and the failure says
// what became of the program and of the display.
export async function launch(display, options = {}) {
  const inspectorPort = await freePort();
  const program = startProgram(display, { ...options, inspectorPort });
  const driverPort = await freePort();
  const webDriver = start(
    'WebKitWebDriver',
    [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`],
    { stdio: 'ignore' },
  );
  let driver;
  const stop = async () => {
    if (driver) await Promise.race([driver.quit().catch(() => {}), limit(5000)]);
    await end(webDriver);
    await program.stop();
  };
  const programEnded = () => program.hasEnded() && 'the program ended';
  const driverEnded = () => programEnded() ||
    (webDriver.exitCode !== null && `WebKitWebDriver ended with status ${webDriver.exitCode}`);
  try {
    const window = await waitFor('the window', () => findWindow(display), startLimitMs, programEnded);
    const session = () => waitFor('a WebDriver session', () =>
      new Builder()
        .usingServer(`http://127.0.0.1:${driverPort}`)
        .withCapabilities({ browserName: 'salt-marsh-setup' })
        .build(), startLimitMs, driverEnded);
    driver = await session();
    await waitFor('the page', () =>
      driver.executeScript('return document.readyState === "complete" && !!window.__BRIDGE__'),
    startLimitMs, programEnded);
    const app = {
      ...program, driver, window, stop,
      // A session of its own for the page opened again after its process ended, which ended the
      // first one.
      async newSession() {
        await Promise.race([driver.quit().catch(() => {}), limit(5000)]);
        driver = app.driver = await session();
      },
    };
    return app;
  } catch (error) {
    const diagnosis = `${program.state()}\n${displayAnswers(display)}`;
    await stop();
    throw new Error(`${error.message}\n${diagnosis}`, { cause: error });
  }
}

// Runs `body` with a program started for the test `t` (its node:test context)
// and stops the program however the body ends: it returned, threw, or the test
// ran out of time, when the program is stopped at once (which also ends the
// body's waits on it). The program is started by `launch`, with its page and a
// WebDriver session, or with `page: false` by `startProgram` alone, for a
// program whose page never loads. Gives back what the body gives.
export async function withProgram(t, display, options, body) {
  if (typeof options === 'function') return withProgram(t, display, {}, options);
  const { page = true, ...rest } = options;
  const app = page ? await launch(display, rest) : startProgram(display, rest);
  const stop = () => app.stop();
  t.signal.addEventListener('abort', stop, { once: true });
  try {
    t.signal.throwIfAborted();
    return await body(app);
  } finally {
    t.signal.removeEventListener('abort', stop);
    await app.stop();
  }
}

// X clients are given a time limit: a display that stopped answering must fail
// the test, not hold it.
const x11 = (display) => ({ env: { ...process.env, DISPLAY: display }, encoding: 'utf8', timeout: 10000 });

export function findWindow(display) {
  return findWindows(display)[0] ?? null;
}

function findWindows(display) {
  try {
    const ids = execFileSync('xdotool', ['search', '--name', '^salt marsh setup$'], x11(display));
    return ids.trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// The native setup window: the program's window that asks for the window manager's frame (the
// page's window asks for none), once it is there.
export function findNativeWindow(display) {
  return findWindows(display).find((id) => {
    try {
      return !/= 0x2, 0x0,/.test(xprop(display, '-id', id, '_MOTIF_WM_HINTS'));
    } catch {
      return false;  // gone meanwhile
    }
  }) ?? null;
}

export function windowInfo(display, id) {
  const text = execFileSync('xwininfo', ['-id', id], x11(display));
  const number = (label) => Number(text.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return { x: number('Absolute upper-left X'), y: number('Absolute upper-left Y'),
    width: number('Width'), height: number('Height') };
}

export function xdotool(display, ...args) {
  return execFileSync('xdotool', args, x11(display));
}

export function xprop(display, ...args) {
  return execFileSync('xprop', args, x11(display));
}

// Closes a window the way the system's close does (a WM_DELETE_WINDOW message).
export function closeWindow(display, id) {
  execFileSync(join(buildDir, 'tests/e2e/slm-close-window'), [id], x11(display));
}

// Calls the bridge from the page and gives back ["ok", value] or ["err", text].
export function invokeFromPage(driver, command, args) {
  return driver.executeAsyncScript(
    `const [command, args, done] = arguments;
     __BRIDGE__.core.invoke(command, args).then((v) => done(['ok', v]), (e) => done(['err', e]));`,
    command,
    args,
  );
}

export async function screenshot(driver, name) {
  // Two animation frames so that what was just changed is drawn.
  await driver.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));',
  );
  writeFileSync(join(outputDir, `${name}.png`), await driver.takeScreenshot(), 'base64');
}

export const readText = (path) => readFileSync(path, 'utf8');

// Clicks an element with the real pointer, through the X server: for clicks
// that end the program, which a WebDriver click would not survive.
export async function pointerClick(display, app, id) {
  const [x, y] = await app.driver.executeScript(
    `const r = document.getElementById(arguments[0]).getBoundingClientRect();
     return [r.x + r.width / 2, r.y + r.height / 2];`, id);
  const origin = windowInfo(display, app.window);
  xdotool(display, 'mousemove', String(Math.round(origin.x + x)), String(Math.round(origin.y + y)),
    'click', '1');
}

// What the X server shows of a window (the native setup window has no web view to ask).
export function windowShot(display, id, name) {
  execFileSync('import', ['-window', id, join(outputDir, `${name}.png`)], x11(display));
}

// Keys sent to a window (xdotool's names: "Return", "Escape", "alt+i").
export const pressKeys = (display, id, ...keys) => xdotool(display, 'key', '--window', id, ...keys);

// The page processes of the program's web view: its children of that name (as the kernel cuts it).
function pageProcesses(program) {
  try {
    const lines = execFileSync('ps', ['-o', 'pid=,comm=', '--ppid', String(program.child.pid)],
      { encoding: 'utf8', timeout: 5000 });
    return lines.trim().split('\n').map((line) => line.trim().split(/\s+/))
      .filter(([, name]) => name === 'WebKitWebProces').map(([pid]) => Number(pid));
  } catch {
    return [];  // ps found none
  }
}

const gone = (pid) => {
  try {
    process.kill(pid, 0);
    return false;
  } catch {
    return true;
  }
};

// Ends the page's process as a crash would, once the program has one, and waits until it is gone.
export async function endPageProcess(program) {
  const pids = await waitFor('a page process', () => pageProcesses(program).length && pageProcesses(program));
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  await waitFor('the page process to end', () => pids.every(gone));
}

