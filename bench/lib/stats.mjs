// Median, minimum and maximum of a series of measurements.
export function summarize(samples) {
  if (samples.length === 0) throw new Error('no samples to summarize');
  const sorted = [...samples].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return { median, min: sorted[0], max: sorted.at(-1), count: sorted.length };
}

// Milliseconds between two process.hrtime.bigint() readings.
export const millisecondsBetween = (start, end) => Number(end - start) / 1e6;

// A goal "at most `limit` times the baseline", judged on the medians.
export function ratioGoal(value, baseline, limit, baselineName) {
  const ratio = value.median / baseline.median;
  return { ratio, text: `≤ ${limit}× ${baselineName}`, met: ratio <= limit };
}
