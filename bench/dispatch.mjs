// 5. Dispatch alone, through slm-invoke (no window): how many quick calls it
// answers per second, and the round trip of `app_version` while an `install`
// runs (the fake inner installer sleeping) against an idle slm-invoke, in
// interleaved blocks of the same run.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { InvokeClient } from './lib/invoke_client.mjs';
import { millisecondsBetween, ratioGoal, summarize } from './lib/stats.mjs';

const kQuickCommands = ['app_version', 'default_dir', 'existing_install'];

async function callsPerSecond(program, env, calls) {
  const client = new InvokeClient(program, env);
  try {
    await client.call('app_version');  // started and answering
    const requests = Array.from({ length: calls }, (_, i) => ({ cmd: kQuickCommands[i % 3] }));
    const start = process.hrtime.bigint();
    const answers = await client.requestAll(requests);
    const seconds = millisecondsBetween(start, process.hrtime.bigint()) / 1000;
    if (answers.some((answer) => !('ok' in answer))) throw new Error('a quick call failed');
    return calls / seconds;
  } finally {
    await client.close();
  }
}

async function roundTrips(client, count) {
  const times = [];
  for (let i = 0; i < count; i++) {
    const start = process.hrtime.bigint();
    const version = await client.call('app_version');
    times.push(millisecondsBetween(start, process.hrtime.bigint()) * 1000);
    if (typeof version !== 'string') throw new Error('app_version answered no text');
  }
  return times;
}

// One slm-invoke with an install waiting on its sleeping inner installer, one
// idle; app_version timed on each in turn, block by block.
async function latencyRound(program, env, temp, { blocks, callsPerBlock, sleepMs }) {
  const record = join(temp, 'installer-started.txt');
  const busy = new InvokeClient(program, { ...env, SLM_FAKE_SLEEP_MS: String(sleepMs), SLM_FAKE_RECORD: record });
  const idle = new InvokeClient(program, env);
  const times = { busy: [], idle: [] };
  try {
    await Promise.all([busy.call('app_version'), idle.call('app_version')]);
    let installDone = false;
    const install = busy.call('install', { dir: join(temp, 'product') }).then(() => (installDone = true));
    while (!existsSync(record)) await sleep(5);  // the inner installer is running
    for (let block = 0; block < blocks; block++) {
      times.busy.push(...(await roundTrips(busy, callsPerBlock)));
      times.idle.push(...(await roundTrips(idle, callsPerBlock)));
    }
    if (installDone) throw new Error('the install ended before the calls did: raise its sleep');
    await install;
    return times;
  } finally {
    await Promise.all([busy.close(), idle.close()]);
    rmSync(record, { force: true });
  }
}

export async function dispatch({ build, rounds }) {
  const program = join(build, 'invoke/slm-invoke-fake');
  const temp = mkdtempSync(join(tmpdir(), 'slm-bench-'));
  const env = { TMPDIR: temp };
  try {
    const rates = [];
    await callsPerSecond(program, env, 2000);  // warm-up
    for (let round = 0; round < rounds; round++) rates.push(await callsPerSecond(program, env, 10000));
    const busy = [];
    const idle = [];
    for (let round = 0; round < rounds; round++) {
      const times = await latencyRound(program, env, temp, { blocks: 10, callsPerBlock: 20, sleepMs: 1500 });
      busy.push(...times.busy);
      idle.push(...times.idle);
    }
    const busyStats = summarize(busy);
    const idleStats = summarize(idle);
    return [
      { heading: '5. Dispatch alone (slm-invoke-fake, calls from this script over pipes)' },
      { measure: 'quick calls answered per second (10,000 a run)', unit: 'call/s', stats: summarize(rates) },
      {
        measure: 'app_version round trip, install running', unit: 'µs', stats: busyStats,
        against: [{ name: 'idle', stats: idleStats, ratio: busyStats.median / idleStats.median }],
      },
    ];
  } finally {
    rmSync(temp, { recursive: true, force: true });
  }
}
