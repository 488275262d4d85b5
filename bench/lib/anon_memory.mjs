// The peak of a process's anonymous resident memory (RssAnon: heap, stacks,
// private copies; not the pages of files it maps, such as its own image)
// while something runs, sampled from /proc/PID/status as fast as a worker
// thread can read it.
import { readFileSync } from 'node:fs';
import { Worker, isMainThread, parentPort, workerData } from 'node:worker_threads';

const kibibytes = (status, field) => Number(status.match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'))[1]);

function sampleUntilStopped({ pid, stop }) {
  const stopFlag = new Int32Array(stop);
  let peakAnon = 0;
  let samples = 0;
  parentPort.postMessage({ ready: true });
  do {
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    peakAnon = Math.max(peakAnon, kibibytes(status, 'RssAnon'));
    samples += 1;
  } while (Atomics.load(stopFlag, 0) === 0);
  parentPort.postMessage({ peakAnonKiB: peakAnon, samples });
}

if (!isMainThread) sampleUntilStopped(workerData);

// Runs `work()` while sampling `pid`; resolves with work's result and the peak.
export async function withPeakAnonMemory(pid, work) {
  const stop = new SharedArrayBuffer(4);
  const worker = new Worker(new URL(import.meta.url), { workerData: { pid, stop } });
  const messages = [];
  let notify;
  worker.on('message', (message) => {
    messages.push(message);
    notify?.();
  });
  const next = async () => {
    while (messages.length === 0) await new Promise((done) => (notify = done));
    return messages.shift();
  };
  await next();  // sampling has begun
  try {
    const result = await work();
    return { result, ...(await stopAndRead()) };
  } finally {
    Atomics.store(new Int32Array(stop), 0, 1);
    await worker.terminate();
  }

  async function stopAndRead() {
    Atomics.store(new Int32Array(stop), 0, 1);
    return next();
  }
}
