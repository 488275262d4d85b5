// The page's look in Chromium: every stage against its reference image (each screenshot also
// kept for reviewers in test-output/page/), the two typefaces, and a window-sized document that
// neither scrolls nor lets text be selected.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  err,
  freezeMotion,
  FRESH_MACHINE,
  MODES,
  ok,
  pixelsApart,
  ROOT,
  screenshot,
  usePages,
  visibleStage,
  walkStages,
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

  for (const { mode, existing, button } of MODES) {
    test(`${mode} mode: every stage looks as its reference; the footer never moves`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: existing } });
      assert.equal(await page.locator('#go').innerText(), button);
      const footer = await footerBox(page);
      await walkStages(page, async (name, stage) => {
        assert.deepEqual(await visibleStage(page), [stage]);
        assert.deepEqual(await footerBox(page), footer, `footer moved in the ${name} stage`);
        await matchesReference(page, `${mode}-${name}`);
      });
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

  test('long folder paths and unbroken failure texts wrap inside the column', async () => {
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

  test('a failure text wraps between words where it can', async () => {
    const failure =
      'run installer: The requested operation requires elevation, which this account was ' +
      'denied by a policy of the machine. (os error 740)';
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err(failure) } });
    await page.click('#go');
    // Each word's line tops: one per word when no word is broken.
    const words = await page.locator('#errdetail').evaluate((detail) => {
      const text = detail.firstChild;
      return [...text.data.matchAll(/\S+/g)].map((word) => {
        const range = document.createRange();
        range.setStart(text, word.index);
        range.setEnd(text, word.index + word[0].length);
        return [word[0], new Set([...range.getClientRects()].map((r) => r.top)).size];
      });
    });
    assert.deepEqual(
      words.filter(([, lines]) => lines !== 1),
      [],
      'words broken across lines',
    );
    const { height } = await page.locator('#errdetail').boundingBox();
    assert.ok(height > 2 * 11.5 * 1.5, 'the fixture should take several lines');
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
  const selected = (page) => page.evaluate(() => getSelection().toString());
  // A pointer drag from the top left of one element to the bottom right of another.
  const drag = async (page, from, to) => {
    const start = await page.locator(from).boundingBox();
    const end = await page.locator(to).boundingBox();
    await page.mouse.move(start.x + 1, start.y + 2);
    await page.mouse.down();
    await page.mouse.move(end.x + end.width - 2, end.y + end.height - 2, { steps: 5 });
    await page.mouse.up();
  };

  test('in the error stage the failure text, and only it, is selected and copied', async () => {
    const failure = 'run installer: The system cannot find the file specified. (os error 2)';
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err(failure) } });
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#go');
    await drag(page, '#errdetail', '#retry'); // on past the failure text
    assert.equal(await selected(page), failure);
    await page.keyboard.press('Control+C');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), failure);

    await page.evaluate(() => getSelection().removeAllRanges());
    await page.locator('#errdetail').click({ clickCount: 3 });
    assert.equal(await selected(page), failure);
  });

  test('in the ready stage no text can be selected, by keyboard or by dragging', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    await page.keyboard.press('Control+A');
    assert.equal(await selected(page), '');
    await drag(page, '.word', '#readySub');
    assert.equal(await selected(page), '');
    await page.locator('#path').dblclick();
    assert.equal(await selected(page), '');
  });

  test('the support address shows the pointing hand, the failure text the I-beam', async () => {
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err('temp dir: denied') } });
    await page.click('#go');
    const pointers = await page.evaluate(() =>
      [...document.querySelectorAll('*')]
        .filter((e) => getComputedStyle(e).cursor !== 'default')
        .map((e) => `${e.id || e.tagName}: ${getComputedStyle(e).cursor}`),
    );
    assert.deepEqual(pointers, ['mail: pointer', 'errdetail: text']);
    assert.equal(await page.locator('#mail').getAttribute('href'), null);
  });
});
