// Runs the real Linux program under a private Xvfb and drives its own web view
// through WebKitWebDriver attached to the program's inspector server.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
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
};

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

export async function waitFor(what, probe, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

// One X server for a whole test file.
export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    xvfb.on('exit', (code) => fail(new Error(`Xvfb ended with ${code}`)));
  });
  return { display: `:${number}`, stop: () => xvfb.kill() };
}

// Starts one copy of the program in fresh folders. `env` adds to its environment.
export function startProgram(display, { program = programs.fake, env = {}, inspectorPort } = {}) {
  const home = mkdtempSync(join(tmpdir(), 'slm-e2e-'));
  const dirs = { home, data: join(home, 'data'), tmp: join(home, 'tmp') };
  mkdirSync(dirs.tmp, { recursive: true });
  const child = spawn(program, [], {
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
  const ended = new Promise((done) =>
    child.on('exit', (code, signal) => done({ code, signal, stderr })),
  );
  return { child, dirs, ended, stderr: () => stderr };
}

// The program, its window and a WebDriver session on its web view.
export async function launch(display, options = {}) {
  const inspectorPort = await freePort();
  const program = startProgram(display, { ...options, inspectorPort });
  const driverPort = await freePort();
  const webDriver = spawn(
    'WebKitWebDriver',
    [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`],
    { stdio: 'ignore' },
  );
  const window = await waitFor('the window', () => findWindow(display));
  const driver = await waitFor('a WebDriver session', () =>
    new Builder()
      .usingServer(`http://127.0.0.1:${driverPort}`)
      .withCapabilities({ browserName: 'salt-marsh-setup' })
      .build(),
  );
  await waitFor('the page', () =>
    driver.executeScript('return document.readyState === "complete" && !!window.__BRIDGE__'),
  );
  const stop = async () => {
    await driver.quit().catch(() => {});
    webDriver.kill();
    program.child.kill('SIGKILL');
    await program.ended;
  };
  return { ...program, driver, window, stop };
}

export function findWindow(display) {
  try {
    const ids = execFileSync('xdotool', ['search', '--name', '^salt marsh setup$'], {
      env: { ...process.env, DISPLAY: display },
      encoding: 'utf8',
    });
    return ids.trim().split('\n')[0] || null;
  } catch {
    return null;
  }
}

export function windowInfo(display, id) {
  const text = execFileSync('xwininfo', ['-id', id], {
    env: { ...process.env, DISPLAY: display },
    encoding: 'utf8',
  });
  const number = (label) => Number(text.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
  return { x: number('Absolute upper-left X'), y: number('Absolute upper-left Y'),
    width: number('Width'), height: number('Height') };
}

export function xdotool(display, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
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
