// Runs the program's benchmarks and prints one table; tools/bench builds what
// they need first and then runs this.
//   node bench/run.mjs --build DIR [--windows-build DIR] [--only 1,4] [--quick]
// Every figure is a median with the minimum and maximum beside it, and every
// goal is judged against a baseline measured in the same run.
import { availableParallelism, loadavg } from 'node:os';
import { parseArgs } from 'node:util';
import { assetServing } from './asset_serving.mjs';
import { dispatch } from './dispatch.mjs';
import { executableSize } from './executable_size.mjs';
import { formatTable } from './lib/table.mjs';
import { payloadWrite } from './payload_write.mjs';
import { startUpAndBridge } from './start_up_and_bridge.mjs';

const { values: options } = parseArgs({
  options: {
    build: { type: 'string' },
    'windows-build': { type: 'string' },
    only: { type: 'string', default: '1,2,3,4,5' },
    quick: { type: 'boolean', default: false },
  },
});
if (!options.build) throw new Error('usage: node bench/run.mjs --build DIR [--windows-build DIR] [--only 1,4] [--quick]');

const quick = options.quick;
const config = { build: options.build, windowsBuild: options['windows-build'] ?? '' };
const sections = {
  1: () => payloadWrite({ ...config, rounds: quick ? 3 : 9, memoryRounds: quick ? 2 : 3 }),
  2: () => executableSize(config),
  3: () => assetServing({ ...config, repetitions: quick ? 5 : 15 }),
  4: () => startUpAndBridge({ ...config, rounds: quick ? 2 : 6, launches: quick ? 2 : 4 }),
  5: () => dispatch({ ...config, rounds: quick ? 2 : 5 }),
};

const load = () => loadavg().map((x) => x.toFixed(2)).join(' ');
const began = Date.now();
const loadBefore = load();
const rows = [];
for (const item of options.only.split(',').map((text) => text.trim())) {
  if (!sections[item]) throw new Error(`--only: no benchmark ${item} (they are 1 to 5)`);
  process.stderr.write(`running ${item}...\n`);
  rows.push(...(await sections[item]()));
}
console.log(formatTable(rows));
console.log(
  `\n${availableParallelism()} cores; load average (1, 5, 15 min) ${loadBefore} before, ${load()} after; ` +
    `${((Date.now() - began) / 1000).toFixed(0)} s. A shared machine: read each median with its min and max.`,
);
