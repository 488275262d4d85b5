// The Windows shell's bridge script, taken from shell/bridge.cpp as it is, run in Chromium over a
// stand-in for the web view's message channel: the calls it posts carry the document's own
// token, and an answer settles a call only when it carries that token.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { chromium } from 'playwright-core';
import { ROOT } from './harness.mjs';

const KEY = '00ff10a0b1c2d3e4f5061728394a5b6c';

// The script as bridge_script() puts it together for the WebView2 transport.
function webView2Script(installRunning = null) {
  const source = readFileSync(join(ROOT, 'shell/bridge.cpp'), 'utf8');
  const literal = (name) => {
    const match = source.match(new RegExp(`${name} = R"JS\\(([\\s\\S]*?)\\)JS";`));
    assert.ok(match, `${name} not found in shell/bridge.cpp`);
    return match[1];
  };
  return literal('kScriptCore').replace('@SEND@', literal('kWebView2Send')).replace('@KEY@', KEY)
    .replace('@RUNNING@', JSON.stringify(installRunning));
}

// chrome.webview as the page sees it: postMessage is recorded, answers arrive as "message" events.
function installChannel() {
  const listeners = [];
  window.__posted = [];
  window.__answer = (text) => listeners.forEach((listener) => listener({ data: text }));
  window.chrome = {
    webview: {
      postMessage: (text) => window.__posted.push(JSON.parse(text)),
      addEventListener: (type, listener) => type === 'message' && listeners.push(listener),
    },
  };
}

let browser;
before(async () => {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
});
after(() => browser?.close());

async function documentWithBridge(installRunning) {
  const page = await browser.newPage();
  await page.evaluate(installChannel);
  await page.evaluate(webView2Script(installRunning));
  return page;
}

describe('the WebView2 bridge script', () => {
  test('an answer settles the call only with the calling document\'s token', async () => {
    const page = await documentWithBridge();
    try {
      await page.evaluate(() => {
        window.__settled = [];
        for (const cmd of ['install', 'app_version'])
          __BRIDGE__.core.invoke(cmd, { dir: 'C:\\x' }).then(
            (value) => window.__settled.push([cmd, 'ok', value]),
            (error) => window.__settled.push([cmd, 'err', error]));
      });
      const posted = await page.evaluate(() => window.__posted);
      assert.equal(posted.length, 2);
      const doc = posted[0].doc;
      assert.match(doc, /^[0-9a-f]{32}$/);
      assert.deepEqual(posted, [
        { key: KEY, doc, cmd: 'install', args: { dir: 'C:\\x' }, id: 1 },
        { key: KEY, doc, cmd: 'app_version', args: { dir: 'C:\\x' }, id: 2 },
      ]);

      const settled = async (...answers) => {
        for (const answer of answers) await page.evaluate((text) => window.__answer(text), JSON.stringify(answer));
        await page.evaluate(() => new Promise((done) => setTimeout(done, 0)));
        return page.evaluate(() => window.__settled);
      };
      // An earlier document's answers, with its token or none, to the same numbers.
      assert.deepEqual(await settled({ id: 1, doc: 'f'.repeat(32), ok: null }, { id: 2, ok: '0.0.1' }), []);
      assert.deepEqual(await settled({ id: 2, doc, ok: '0.18.0' }, { id: 1, doc, err: 'installer exit code 2' }), [
        ['app_version', 'ok', '0.18.0'],
        ['install', 'err', 'installer exit code 2'],
      ]);
    } finally {
      await page.close();
    }
  });

  test('tells the document of an install that still runs, and nothing can change it', async () => {
    for (const installRunning of [null, 'C:\\Program Files\\salt marsh']) {
      const page = await documentWithBridge(installRunning);
      try {
        assert.equal(await page.evaluate(() => {
          try { __BRIDGE__.installRunning = 'D:\\elsewhere'; } catch {}
          return __BRIDGE__.installRunning;
        }), installRunning);
      } finally {
        await page.close();
      }
    }
  });

  test('each document draws a token of its own', async () => {
    const tokens = [];
    for (let i = 0; i < 2; i++) {
      const page = await documentWithBridge();
      try {
        tokens.push(await page.evaluate(() => {
          __BRIDGE__.core.invoke('app_version');
          return window.__posted[0].doc;
        }));
      } finally {
        await page.close();
      }
    }
    assert.notEqual(tokens[0], tokens[1]);
  });
});
