// 4. Start-up and bridge of the Linux window under a private Xvfb, each
// against the bare window (slm-bench-bare-window) in the same run:
// - from the process's start to the page's load and to the first call the
//   program answers, read by slm-bench-window-probe, preloaded into the
//   unchanged program (the shipped build, no inspector, no WebDriver);
// - the round trip of `app_version` from the page, in the test builds that
//   WebKitWebDriver drives. The page's clock ticks in whole milliseconds, so
//   calls are timed in blocks and each block gives the mean of its calls.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch, startDisplay, xdotool } from '../tests/e2e/harness.mjs';
import { millisecondsBetween, ratioGoal, summarize } from './lib/stats.mjs';

const kStartTimeoutMs = 30000;

function probeEvents(file) {
  if (!existsSync(file)) return {};
  // A line being written may be seen empty or in part: only ended lines count.
  const lines = readFileSync(file, 'utf8').match(/^\w+ \d+(?=\n)/gm) ?? [];
  return Object.fromEntries(lines.map((line) => {
    const [event, nanoseconds] = line.split(' ');
    return [event, BigInt(nanoseconds)];
  }));
}

// The program in a home of its own that outlives the runs, so that after the
// first run its profile and caches are there as on a user's machine; the
// environment is the one the end-to-end tests give it.
function startInHome(display, program, home, env) {
  const child = spawn(program, [], {
    env: {
      PATH: process.env.PATH,
      HOME: home,
      DISPLAY: display,
      XDG_DATA_HOME: join(home, 'data'),
      XDG_CACHE_HOME: join(home, 'cache'),
      XDG_RUNTIME_DIR: home,
      TMPDIR: home,
      NO_AT_BRIDGE: '1',
      ...env,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const ended = new Promise((done) => child.on('exit', done));
  return { child, ended, stderr: () => stderr };
}

// Homes are removed once all windows are closed: the web processes of a killed
// window may still be writing their caches for a moment.
const homesToRemove = [];

async function removeHomes() {
  await sleep(1000);
  for (const home of homesToRemove.splice(0)) {
    try {
      rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      process.stderr.write(`could not remove ${home}: ${error.message}\n`);
    }
  }
}

async function timeStartUp(display, program, home, probe) {
  const file = join(home, 'probe-events');
  rmSync(file, { force: true });
  const start = process.hrtime.bigint();
  const run = startInHome(display, program, home, { LD_PRELOAD: probe, SLM_BENCH_PROBE_FILE: file });
  try {
    const deadline = Date.now() + kStartTimeoutMs;
    let events = {};
    while (!(events.page_loaded && events.first_answer)) {
      if (Date.now() > deadline) throw new Error(`${program} did not load and answer: ${run.stderr()}`);
      await sleep(5);
      events = probeEvents(file);
    }
    return {
      pageLoad: millisecondsBetween(start, events.page_loaded),
      firstAnswer: millisecondsBetween(start, events.first_answer),
    };
  } finally {
    run.child.kill('SIGKILL');
    await run.ended;
  }
}

// One block of calls in the page; resolves with the mean round trip of its calls.
const kBlockScript = `
  const [calls, done] = arguments;
  (async () => {
    const start = performance.now();
    for (let i = 0; i < calls; i++) {
      if (await __BRIDGE__.core.invoke('app_version') !== '0.18.0') throw new Error('wrong answer');
    }
    done((performance.now() - start) / calls);
  })().catch((error) => done(String(error)));`;

async function blockMean(app, calls) {
  const mean = await app.driver.executeAsyncScript(kBlockScript, calls);
  if (typeof mean !== 'number') throw new Error(`the page's calls failed: ${mean}`);
  return mean * 1000;
}

function windowIds(display) {
  try {
    return xdotool(display, 'search', '--onlyvisible', '--name', '^salt marsh setup$').split('\n').filter(Boolean);
  } catch {
    return [];  // xdotool fails when it finds none
  }
}

// Opens the program and moves its window to `x`, so that no window covers
// another (WebKit may slow a covered view down).
async function launchAt(display, program, x) {
  const before = new Set(windowIds(display));
  const app = await launch(display, { program });
  for (const id of windowIds(display).filter((id) => !before.has(id))) {
    xdotool(display, 'windowmove', '--sync', id, String(x), '200');
  }
  return app;
}

// Both test builds open side by side, their blocks of calls taken in turn so
// that both meet the same machine; the first block of each is a warm-up.
// The window opened first, on the left, is the slower one even when both are
// the bare window (by about a tenth here), so `swapped` opens them the other
// way round.
async function roundTripMeans(display, programs, { calls, perBlock, swapped }) {
  const apps = {};
  try {
    const order = Object.entries(programs);
    if (swapped) order.reverse();
    for (const [i, [name, program]] of order.entries()) {
      apps[name] = await launchAt(display, program, 40 + i * 640);
    }
    const means = Object.fromEntries(Object.keys(apps).map((name) => [name, []]));
    for (let block = 0; block <= calls / perBlock; block++) {
      const names = Object.keys(apps);
      if (block % 2) names.reverse();
      for (const name of names) {
        const mean = await blockMean(apps[name], perBlock);
        if (block > 0) means[name].push(mean);
      }
    }
    return means;
  } finally {
    for (const app of Object.values(apps)) {
      await app.stop();
      homesToRemove.push(app.dirs.home);
    }
  }
}

export async function startUpAndBridge({ build, rounds, launches }) {
  const programs = {
    shipped: join(build, 'app/salt-marsh-setup'),
    bare: join(build, 'bench/slm-bench-bare-window'),
    testBuild: join(build, 'app/salt-marsh-setup-e2e-fake'),
    bareTestBuild: join(build, 'bench/slm-bench-bare-window-automation'),
  };
  const probe = join(build, 'bench/slm-bench-window-probe.so');
  const display = await startDisplay();
  const homes = {
    program: mkdtempSync(join(tmpdir(), 'slm-bench-home-')),
    bare: mkdtempSync(join(tmpdir(), 'slm-bench-home-')),
  };
  try {
    const startUp = { program: [], bare: [] };
    // Round 0 makes the profiles and caches and brings the libraries into
    // the page cache; it is not counted.
    for (let round = 0; round <= rounds; round++) {
      const pair = [['program', programs.shipped], ['bare', programs.bare]];
      if (round % 2) pair.reverse();
      for (const [name, program] of pair) {
        const times = await timeStartUp(display.display, program, homes[name], probe);
        if (round > 0) startUp[name].push(times);
      }
    }
    const trips = { program: [], bare: [] };
    for (let i = 0; i < launches; i++) {
      const means = await roundTripMeans(display.display,
        { program: programs.testBuild, bare: programs.bareTestBuild },
        { calls: 1000, perBlock: 100, swapped: i % 2 === 1 });
      trips.program.push(...means.program);
      trips.bare.push(...means.bare);
    }
    return rows(startUp, trips, launches);
  } finally {
    display.stop();
    homesToRemove.push(...Object.values(homes));
    await removeHomes();
  }
}

function compared(measure, unit, program, bare) {
  const goal = ratioGoal(program, bare, 1.1, 'bare');
  return { measure, unit, stats: program, against: [{ name: 'bare', stats: bare, ratio: goal.ratio }], goal };
}

function rows(startUp, trips, launches) {
  const series = (name, key) => summarize(startUp[name].map((times) => times[key]));
  return [
    { heading: '4. Start-up and bridge (Linux window under Xvfb, against the bare WebKitGTK window)' },
    compared('process start to page load', 'ms', series('program', 'pageLoad'), series('bare', 'pageLoad')),
    compared('process start to first answered call', 'ms', series('program', 'firstAnswer'),
      series('bare', 'firstAnswer')),
    roundTripRow(trips, launches),
  ];
}

// Blocks are taken in pairs, one of each window back to back; the ratio of
// each pair cancels out what the machine was doing at that moment better than
// the ratio of the medians does.
function roundTripRow(trips, launches) {
  const program = summarize(trips.program);
  const bare = summarize(trips.bare);
  const pairRatios = summarize(trips.program.map((mean, i) => mean / trips.bare[i]));
  const met = pairRatios.median <= 1.1;
  return {
    measure: 'app_version round trip from the page', unit: 'µs', stats: program,
    against: [{ name: 'bare', stats: bare, ratio: pairRatios.median }],
    goal: { text: '≤ 1.1× bare', met },
    note: `${launches} launches × 1,000 calls (each window opened first in half of them), in blocks of ` +
      `100 taken in turn with the bare window's ` +
      `(the page's clock has 1 ms steps); ratio: median of the ${trips.program.length} block pairs' ` +
      `(${pairRatios.min.toFixed(2)}–${pairRatios.max.toFixed(2)})`,
  };
}
