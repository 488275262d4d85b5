// Shared set-up of the page tests: one headless Chromium per test file, a fresh context per
// test, the page and its font sheet served from the work tree without any network, and an
// optional test bridge that records every command and answers as the test says.

import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, afterEach, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const ROOT = fileURLToPath(new URL('../../', import.meta.url));
export const SHOTS = join(ROOT, 'test-output', 'page');
// The Windows face's origin: a local host name, so the page is a secure context as there.
export const ORIGIN = 'http://saltmarsh.localhost';

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The sheet is made by the build tool itself, into a temporary folder of this process.
let sheet;
export function fontsSheet() {
  if (!sheet) {
    const dir = mkdtempSync(join(tmpdir(), 'slm-page-'));
    const out = join(dir, 'fonts.css');
    execFileSync(process.execPath, [join(ROOT, 'tools', 'make-fonts-css.mjs'), out]);
    sheet = readFileSync(out);
    rmSync(dir, { recursive: true, force: true });
  }
  return sheet;
}

const FILES = {
  '/': ['ui/index.html', 'text/html'],
  '/index.html': ['ui/index.html', 'text/html'],
  '/fonts.css': [null, 'text/css'],
};

async function serve(route) {
  const url = new URL(route.request().url());
  const file = url.origin === ORIGIN && FILES[url.pathname];
  if (!file) return route.fulfill({ status: 404, body: '' });
  const [path, contentType] = file;
  const body = path ? readFileSync(join(ROOT, path)) : fontsSheet();
  return route.fulfill({ status: 200, contentType, body });
}

// Runs in the page before its own script: a bridge whose invoke records the call and either
// answers at once from `canned` ({ok: value} or {err: text}) or leaves the promise pending
// until the test answers it through `bridgeOf(page).answer`. `installRunning` is what the shell
// tells a new document of an install that still runs.
function installTestBridge({ canned, installRunning }) {
  const calls = [];
  const pending = [];
  window.__testBridge = { calls, pending };
  window.__BRIDGE__ = {
    installRunning,
    core: {
      invoke(cmd, args) {
        calls.push({ cmd, args, argc: arguments.length });
        const outcome = canned[cmd];
        if (outcome)
          return 'err' in outcome ? Promise.reject(outcome.err) : Promise.resolve(outcome.ok);
        return new Promise((resolve, reject) => pending.push({ cmd, resolve, reject }));
      },
    },
  };
}

export const ok = (value) => ({ ok: value });
export const err = (text) => ({ err: text });

export const DEFAULT_DIR = 'C:\\Program Files\\salt marsh';

// What the native side answers at start-up on a machine without an earlier installation.
export const FRESH_MACHINE = {
  app_version: ok('0.18.0'),
  default_dir: ok(DEFAULT_DIR),
  existing_install: ok(null),
};

export function bridgeOf(page) {
  return {
    calls: () => page.evaluate(() => window.__testBridge.calls),
    commands: () => page.evaluate(() => window.__testBridge.calls.map((c) => c.cmd)),
    // Settles the oldest pending call of `cmd` with {ok: value} or {err: text}.
    answer: (cmd, outcome) =>
      page.evaluate(
        ([cmd, outcome]) => {
          const { pending } = window.__testBridge;
          const index = pending.findIndex((p) => p.cmd === cmd);
          if (index < 0) throw new Error(`no pending call of ${cmd}`);
          const [call] = pending.splice(index, 1);
          if ('err' in outcome) call.reject(outcome.err);
          else call.resolve(outcome.ok);
        },
        [cmd, outcome],
      ),
  };
}

const CLOCK_START = new Date('2025-06-01T12:00:00Z');

// Registers the browser's life cycle with the test file and returns `open`, which gives a
// fresh 500 x 620 page with a fake clock. `bridge` is the canned answers of a test bridge;
// without it the page runs stand-alone.
export function usePages() {
  let browser;
  let contexts = [];
  before(async () => {
    fontsSheet();
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
    });
  });
  afterEach(async () => {
    await Promise.all(contexts.map((c) => c.close()));
    contexts = [];
  });
  after(() => browser?.close());

  return async function open({ bridge, query = '', installRunning = null } = {}) {
    const context = await browser.newContext({ viewport: { width: 500, height: 620 } });
    contexts.push(context);
    await context.route('**/*', serve);
    const page = await context.newPage();
    // Time stands still until the test moves it with page.clock.runFor.
    // (Paused a while after the start, as the installed clock runs on until paused.)
    await page.clock.install({ time: CLOCK_START });
    await page.clock.pauseAt(CLOCK_START.getTime() + 3_600_000);
    if (bridge) await page.addInitScript(installTestBridge, { canned: bridge, installRunning });
    await page.goto(`${ORIGIN}/index.html${query}`);
    return page;
  };
}

export async function screenshot(page, name) {
  mkdirSync(SHOTS, { recursive: true });
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.mouse.move(250, 610); // off the controls, so nothing shows its hover state
  return page.screenshot({ path: join(SHOTS, `${name}.png`) });
}

// Stops every running CSS animation at the same moment of its own timeline, so that a
// screenshot of the moving page comes out the same on every run. Each element keeps that
// moment's transform as a still style of its own: a paused animation is still drawn by the
// compositor, whose edges come out differently from one run to the next.
export const freezeMotion = (page, ms = 1000) =>
  page.evaluate((ms) => {
    for (const animation of document.getAnimations()) {
      const { target } = animation.effect;
      animation.pause();
      animation.currentTime = ms;
      const { transform } = getComputedStyle(target);
      animation.cancel();
      target.style.transform = transform;
    }
  }, ms);

// How many pixels two PNG images differ in (every pixel when their sizes differ), decoded by
// the browser of `page`.
export const pixelsApart = (page, a, b) =>
  page.evaluate(
    async (images) => {
      const [x, y] = await Promise.all(
        images.map(async (base64) => {
          const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
          const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
            colorSpaceConversion: 'none',
            premultiplyAlpha: 'none',
          });
          const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
          context.drawImage(bitmap, 0, 0);
          return context.getImageData(0, 0, bitmap.width, bitmap.height);
        }),
      );
      if (x.width !== y.width || x.height !== y.height) {
        return Math.max(x.width * x.height, y.width * y.height);
      }
      let apart = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        if (x.data.subarray(i, i + 4).some((v, k) => v !== y.data[i + k])) apart += 1;
      }
      return apart;
    },
    [a, b].map((png) => png.toString('base64')),
  );

// The two modes of the page: what existing_install answers and the install button's text.
export const MODES = [
  { mode: 'install', existing: ok(null), button: 'INSTALL ▸' },
  {
    mode: 'update',
    existing: ok({ dir: 'D:\\Apps\\salt marsh', version: '0.17.2' }),
    button: 'UPDATE ▸',
  },
];

// Walks a page, whose bridge leaves `install` pending until answered, through its stages by
// pointer: ready, busy, error (a failed install) and done (TRY AGAIN, then an install that
// succeeds), and calls `visit` with each stage's name and element id.
export async function walkStages(page, visit) {
  const bridge = bridgeOf(page);
  await visit('ready', 'st-ready');
  await page.click('#go');
  await visit('busy', 'st-busy');
  await bridge.answer('install', err('installer exit code 2'));
  await visit('error', 'st-err');
  await page.click('#retry');
  await bridge.answer('install', ok(null));
  await visit('done', 'st-done');
}

// The stage that is shown, by its element id.
export const visibleStage = (page) =>
  page.evaluate(() =>
    ['st-ready', 'st-busy', 'st-done', 'st-err'].filter(
      (id) => getComputedStyle(document.getElementById(id)).display !== 'none',
    ),
  );

export const text = (page, selector) => page.locator(selector).innerText();
