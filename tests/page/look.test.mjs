// The page's look in Chromium: every stage against its reference image (each screenshot also
// kept for reviewers in test-output/page/), the two typefaces, and a window-sized document that
// neither scrolls nor lets text be selected.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  bridgeOf,
  err,
  freezeMotion,
  FRESH_MACHINE,
  ok,
  pixelsApart,
  ROOT,
  screenshot,
  usePages,
  visibleStage,
} from './harness.mjs';

const open = usePages();

const footerBox = (page) => page.locator('.foot').boundingBox();

describe('stages', () => {
  const REFERENCE = join(ROOT, 'tests', 'page', 'reference');
  // SLM_PAGE_REFERENCE=write takes the reference images anew, for a deliberate change of look.
  const WRITE_REFERENCE = process.env.SLM_PAGE_REFERENCE === 'write';

  // The stage with nothing focused and its motion held at one moment, against its reference.
  const matchesReference = async (page, name) => {
    await page.evaluate(() => document.activeElement?.blur());
    await freezeMotion(page);
    const shot = await screenshot(page, name);
    const file = join(REFERENCE, `${name}.png`);
    if (WRITE_REFERENCE) writeFileSync(file, shot);
    const apart = await pixelsApart(page, shot, readFileSync(file));
    assert.equal(apart, 0, `${name}: pixels differ from ${file}, see test-output/page/${name}.png`);
  };

  const MODES = [
    { mode: 'install', existing: ok(null), button: 'INSTALL ▸' },
    {
      mode: 'update',
      existing: ok({ dir: 'D:\\Apps\\salt marsh', version: '0.17.2' }),
      button: 'UPDATE ▸',
    },
  ];

  for (const { mode, existing, button } of MODES) {
    test(`${mode} mode: every stage looks as its reference; the footer never moves`, async () => {
      // install stays pending until answered
      const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: existing } });
      const bridge = bridgeOf(page);
      assert.equal(await page.locator('#go').innerText(), button);
      const footer = await footerBox(page);
      const shoot = async (name, stage) => {
        assert.deepEqual(await visibleStage(page), [stage]);
        assert.deepEqual(await footerBox(page), footer, `footer moved in the ${name} stage`);
        await matchesReference(page, `${mode}-${name}`);
      };

      await shoot('ready', 'st-ready');
      await page.click('#go');
      await shoot('busy', 'st-busy');
      await bridge.answer('install', err('installer exit code 2'));
      await shoot('error', 'st-err');
      await page.click('#retry');
      await bridge.answer('install', ok(null));
      await shoot('done', 'st-done');
    });
  }
});

describe('typefaces', () => {
  test('all four faces of the font sheet are loaded', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const faces = await page.evaluate(async () => {
      await document.fonts.ready;
      return [...document.fonts].map((f) => `${f.family} ${f.weight} ${f.status}`);
    });
    assert.deepEqual(faces.sort(), [
      'Silkscreen 400 loaded',
      'Silkscreen 700 loaded',
      'Spline Sans Mono 400 loaded',
      'Spline Sans Mono 600 loaded',
    ]);
  });

  // The fonts the renderer actually drew each element's own text with. The triangle and the
  // cross lie outside the faces' range and fall back to a system monospace font.
  const DRAWN_WITH = [
    ['.bar .mark', ['Silkscreen-Bold']],
    ['.word', ['Silkscreen-Bold']],
    ['#readyH', ['Silkscreen-Bold']],
    ['#readyH em', ['Silkscreen-Bold']],
    ['.tag', ['Silkscreen-Regular']],
    ['#go', ['Silkscreen-Regular', 'system']],
    ['#chg', ['Silkscreen-Regular', 'system']],
    ['#x', ['system']],
    ['#readySub', ['SplineSansMono-Regular']],
    ['#path', ['SplineSansMono-Regular']],
    ['.foot span:last-child', ['Silkscreen-Regular']],
  ];

  test('each text is drawn in its typeface', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    await page.evaluate(() => document.fonts.ready.then(() => undefined));
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    const { root } = await cdp.send('DOM.getDocument');
    for (const [selector, expected] of DRAWN_WITH) {
      const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector });
      const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
      const drawn = fonts.map((f) => (f.isCustomFont ? f.postScriptName : 'system'));
      assert.deepEqual(drawn, expected, selector);
    }
    const weight = await page.locator('#path').evaluate((b) => getComputedStyle(b).fontWeight);
    assert.equal(weight, '600');
  });
});

describe('window fit', () => {
  const LONG_PATH = `E:\\${'VeryLongFolderNameWithoutAnyBreakOpportunity'.repeat(4)}\\salt marsh`;
  const rightEdge = async (page, selector) => {
    const box = await page.locator(selector).boundingBox();
    return box.x + box.width;
  };
  const overflows = (page) =>
    page.evaluate(() =>
      [document.documentElement, document.body].some(
        (e) => e.scrollWidth > e.clientWidth || e.scrollHeight > e.clientHeight,
      ),
    );

  test('long folder paths and failure texts wrap at any character inside the column', async () => {
    const failure = `write payload: ${'x'.repeat(400)} (os error 112)`;
    const page = await open({
      bridge: { ...FRESH_MACHINE, default_dir: ok(LONG_PATH), install: err(failure) },
    });
    assert.equal(await page.locator('#path').innerText(), LONG_PATH);
    const { height } = await page.locator('#path').boundingBox();
    assert.ok(height > 2 * 12.5 * 1.5, 'the path did not wrap onto several lines');
    assert.equal(await overflows(page), false);
    assert.ok((await rightEdge(page, '#path')) <= 500 - 40, 'path runs past the column');
    assert.ok((await rightEdge(page, '#chg')) <= 500 - 40, 'CHANGE runs past the column');

    await page.click('#go');
    assert.deepEqual(await visibleStage(page), ['st-err']);
    assert.equal(await overflows(page), false);
    assert.ok(
      (await rightEdge(page, '#errdetail')) <= 500 - 40,
      'failure text runs past the column',
    );
  });

  test('what does not fit is clipped: the window never scrolls', async () => {
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err('x'.repeat(4000)) } });
    await page.click('#go');
    assert.equal(await overflows(page), true, 'the fixture should be taller than the window');
    await page.mouse.move(250, 400);
    await page.mouse.wheel(0, 2000);
    for (const key of ['End', 'PageDown', 'Space', 'ArrowDown']) await page.keyboard.press(key);
    const scrolled = await page.evaluate(() => [
      scrollX,
      scrollY,
      document.documentElement.scrollTop,
      document.body.scrollTop,
    ]);
    assert.deepEqual(scrolled, [0, 0, 0, 0]);
  });
});

describe('input', () => {
  test('no text can be selected, by keyboard or by dragging', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const selected = () => page.evaluate(() => getSelection().toString());
    await page.keyboard.press('Control+A');
    assert.equal(await selected(), '');

    const from = await page.locator('.word').boundingBox();
    const to = await page.locator('#readySub').boundingBox();
    await page.mouse.move(from.x + 2, from.y + 2);
    await page.mouse.down();
    await page.mouse.move(to.x + to.width - 2, to.y + to.height - 2, { steps: 5 });
    await page.mouse.up();
    assert.equal(await selected(), '');
    await page.locator('#path').dblclick();
    assert.equal(await selected(), '');
  });

  test('only the support address shows the pointing hand', async () => {
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err('temp dir: denied') } });
    await page.click('#go');
    const pointers = await page.evaluate(() =>
      [...document.querySelectorAll('*')]
        .filter((e) => getComputedStyle(e).cursor !== 'default')
        .map((e) => `${e.id || e.tagName}: ${getComputedStyle(e).cursor}`),
    );
    assert.deepEqual(pointers, ['mail: pointer']);
    assert.equal(await page.locator('#mail').getAttribute('href'), null);
  });
});
