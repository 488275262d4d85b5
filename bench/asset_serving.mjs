// 3. Asset serving: slm-bench-serving times requests for "/fonts.css" and
// "/index.html" (lookup and decompression) beside libbrotli decoding the same
// stored stream. Each repetition gives the mean time of one request over its
// iterations; repetitions of the four series are interleaved at random.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { summarize } from './lib/stats.mjs';

function repetitionTimes(report) {
  const series = {};
  for (const run of report.benchmarks) {
    if (run.run_type !== 'iteration') continue;
    if (run.error_occurred) throw new Error(`${run.name}: ${run.error_message}`);
    if (run.time_unit !== 'us') throw new Error(`${run.name} is not timed in microseconds`);
    (series[run.run_name] ??= []).push(run.real_time);
  }
  return series;
}

export function assetServing({ build, repetitions }) {
  const output = execFileSync(join(build, 'bench/slm-bench-serving'), [
    '--benchmark_format=json', `--benchmark_repetitions=${repetitions}`,
    '--benchmark_enable_random_interleaving=true', '--benchmark_min_time=0.05',
  ], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] });
  const series = repetitionTimes(JSON.parse(output));
  const rows = [{ heading: `3. Asset serving (mean per request in each of ${repetitions} repetitions)` }];
  for (const key of ['/fonts.css', '/index.html']) {
    const served = summarize(series[`serve ${key}`]);
    const libbrotli = summarize(series[`libbrotli ${key}`]);
    rows.push({
      measure: `serve ${key} (lookup + decompression)`, unit: 'µs', stats: served,
      against: [{ name: 'libbrotli', stats: libbrotli, ratio: served.median / libbrotli.median }],
    });
  }
  return rows;
}
