// 1. Payload write: `install` through slm-invoke with a payload of the
// product's size (the fake inner installer, padded, exiting 0 at once), as the
// first install of a fresh process and right after another in a running one,
// against `cp` and `dd` of a file of that size into the same work folder and
// against the same verified work done by `cp`, `cmp` and `rm` (the install
// copies, reads back and compares, and deletes), all in one run, interleaved
// round by round. Then the peak anonymous memory
// during a first `install` with that payload and with a 1 MiB one, sampled in
// rounds of their own so that the sampling thread does not slow the timed calls.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, statSync, unlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { withPeakAnonMemory } from './lib/anon_memory.mjs';
import { InvokeClient } from './lib/invoke_client.mjs';
import { millisecondsBetween, ratioGoal, summarize } from './lib/stats.mjs';

export const kProductPayloadBytes = 96_596_176;
const kWorkFolder = 'slm-setup';

function timeCommand(program, args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(program, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  const end = process.hrtime.bigint();
  if (run.status !== 0) throw new Error(`${program} ${args.join(' ')} failed (${run.status})`);
  return millisecondsBetween(start, end);
}

function timeRemoval(path) {
  const start = process.hrtime.bigint();
  unlinkSync(path);
  return millisecondsBetween(start, process.hrtime.bigint());
}

async function timeInstall(client, dir) {
  const start = process.hrtime.bigint();
  const answer = await client.call('install', { dir });
  const end = process.hrtime.bigint();
  if (answer !== null) throw new Error(`install answered ${JSON.stringify(answer)}`);
  return millisecondsBetween(start, end);
}

// The program installs once per run, so the first install of a fresh process
// is the figure that counts: whatever a first call pays once (page faults,
// first reads) is in it. An install right after another shows the procedure's
// cost without those.
async function inFreshProcess(program, env, work) {
  const client = new InvokeClient(program, env);
  try {
    await client.call('app_version');  // started and answering
    return await work(client);
  } finally {
    await client.close();
  }
}

async function peakAnonDuringInstall(client, dir) {
  const { peakAnonKiB } = await withPeakAnonMemory(client.pid, () => client.call('install', { dir }));
  return peakAnonKiB / 1024;
}

export async function payloadWrite({ build, rounds, memoryRounds }) {
  const large = join(build, 'bench/slm-bench-invoke-product-size');
  const small = join(build, 'bench/slm-bench-invoke-1mib');
  const source = join(build, 'bench/slm_bench_payload_product_size.bin');
  if (statSync(source).size !== kProductPayloadBytes) throw new Error(`${source} has the wrong size`);

  const temp = mkdtempSync(join(tmpdir(), 'slm-bench-'));
  const work = join(temp, kWorkFolder);
  mkdirSync(work, { mode: 0o700 });
  const env = { TMPDIR: temp };
  const running = new InvokeClient(large, env);
  const dir = join(temp, 'product');
  const copy = join(work, 'copy.bin');
  const times = { first: [], again: [], cp: [], dd: [], rm: [], verified: [] };
  const steps = {
    first: async () => times.first.push(await inFreshProcess(large, env, (client) => timeInstall(client, dir))),
    again: async () => {
      await timeInstall(running, dir);
      times.again.push(await timeInstall(running, dir));
    },
    cp: () => {
      times.cp.push(timeCommand('cp', [source, copy]));
      times.rm.push(timeRemoval(copy));
    },
    verified: () => {
      const start = process.hrtime.bigint();
      timeCommand('cp', [source, copy]);
      timeCommand('cmp', ['--quiet', source, copy]);
      timeCommand('rm', [copy]);
      times.verified.push(millisecondsBetween(start, process.hrtime.bigint()));
    },
    dd: () => {
      times.dd.push(timeCommand('dd', [`if=${source}`, `of=${copy}`, 'bs=1M', 'status=none']));
      unlinkSync(copy);
    },
  };
  try {
    // Round 0 warms the page cache and the programs' pages; it is not counted.
    const order = Object.keys(steps);
    for (let round = 0; round <= rounds; round++) {
      for (let i = 0; i < order.length; i++) await steps[order[(round + i) % order.length]]();
      if (round === 0) for (const series of Object.values(times)) series.length = 0;
    }
    const memory = { large: [], small: [] };
    for (let round = 0; round < memoryRounds; round++) {
      for (const [size, program] of [['large', large], ['small', small]]) {
        memory[size].push(await inFreshProcess(program, env, (client) => peakAnonDuringInstall(client, dir)));
      }
    }
    return rows(times, memory);
  } finally {
    await running.close();
    rmSync(temp, { recursive: true, force: true });
  }
}

function rows(times, memory) {
  const first = summarize(times.first);
  const again = summarize(times.again);
  const cp = summarize(times.cp);
  const dd = summarize(times.dd);
  const verified = summarize(times.verified);
  // A bare copy cannot be the goal's baseline: the install also reads the file
  // back and compares it, which cp does not.
  const goal = ratioGoal(first, verified, 0.5, 'cp+cmp+rm');
  const large = summarize(memory.large);
  const small = summarize(memory.small);
  const difference = large.median - small.median;
  return [
    { heading: '1. Payload write (slm-invoke, fake inner installer padded to 96,596,176 bytes)' },
    {
      measure: 'install call, first of its process', unit: 'ms', stats: first,
      against: [
        { name: 'cp+cmp+rm', stats: verified, ratio: goal.ratio },
        { name: 'cp', stats: cp, ratio: first.median / cp.median },
        { name: 'dd bs=1M', stats: dd, ratio: first.median / dd.median },
      ],
      goal,
      note: 'the whole call: copy the payload from the program\'s file, read back and compare, ' +
        'run, delete',
    },
    {
      measure: 'install call, right after another', unit: 'ms', stats: again,
      against: [{ name: 'cp', stats: cp, ratio: again.median / cp.median }],
    },
    { measure: 'removing the cp copy (not in the cp time)', unit: 'ms', stats: summarize(times.rm) },
    { measure: 'peak RssAnon in install, 96,596,176 B payload', unit: 'MiB', stats: large },
    { measure: 'peak RssAnon in install, 1 MiB payload', unit: 'MiB', stats: small },
    {
      measure: 'difference of the two peaks (medians)', unit: 'MiB', value: difference,
      goal: { text: '< 4 MiB', met: difference < 4 },
    },
  ];
}
