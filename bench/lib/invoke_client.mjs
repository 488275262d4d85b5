// One running slm-invoke: requests written as JSON lines, answers matched by id.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

export class InvokeClient {
  constructor(program, env = {}) {
    this.child = spawn(program, [], {
      env: { ...process.env, ...env },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    this.waiting = new Map();
    this.nextId = 1;
    this.ended = new Promise((done) => this.child.on('exit', (code, signal) => done({ code, signal })));
    createInterface({ input: this.child.stdout }).on('line', (text) => this.#receive(text));
  }

  get pid() {
    return this.child.pid;
  }

  #receive(text) {
    const answer = JSON.parse(text);
    const settle = this.waiting.get(answer.id);
    if (!settle) throw new Error(`slm-invoke answered an unknown call: ${text}`);
    this.waiting.delete(answer.id);
    settle(answer);
  }

  // Sends one request; resolves with its answer.
  request(fields) {
    const id = this.nextId++;
    const answered = new Promise((settle) => this.waiting.set(id, settle));
    this.child.stdin.write(`${JSON.stringify({ ...fields, id })}\n`);
    return answered;
  }

  // A command whose answer must be `{"ok": ...}`; resolves with its value.
  async call(cmd, args) {
    const answer = await this.request(args === undefined ? { cmd } : { cmd, args });
    if (!('ok' in answer)) throw new Error(`${cmd} failed: ${answer.err}`);
    return answer.ok;
  }

  // Sends all requests in one write; resolves when every one is answered.
  requestAll(requests) {
    const answers = [];
    let text = '';
    for (const fields of requests) {
      const id = this.nextId++;
      answers.push(new Promise((settle) => this.waiting.set(id, settle)));
      text += `${JSON.stringify({ ...fields, id })}\n`;
    }
    this.child.stdin.write(text);
    return Promise.all(answers);
  }

  async close() {
    this.child.stdin.end();
    return this.ended;
  }
}
