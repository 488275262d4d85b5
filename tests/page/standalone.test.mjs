// The page opened in an ordinary browser, without the bridge: it answers its commands itself,
// after 50 ms (6 s for the installation). Time is driven by the page's fake clock.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { text, usePages, visibleStage } from './harness.mjs';

const open = usePages();

describe('stand-alone mode', () => {
  test('walks from ready through busy to done', async () => {
    const page = await open();
    await page.clock.runFor(49);
    assert.equal(await text(page, '#path'), '', 'answered before 50 ms');
    assert.equal(await text(page, '#ver'), '');

    await page.clock.runFor(1);
    assert.equal(await text(page, '#ver'), 'V0.0.0-harness');
    assert.equal(await text(page, '#path'), 'C:\\Program Files\\salt marsh');
    assert.equal(await text(page, '#go'), 'INSTALL ▸');

    await page.click('#chg');
    await page.clock.runFor(50);
    assert.equal(await text(page, '#path'), 'D:\\Apps\\salt marsh');

    await page.click('#go');
    assert.deepEqual(await visibleStage(page), ['st-busy']);
    await page.clock.runFor(5999);
    assert.deepEqual(await visibleStage(page), ['st-busy']);
    await page.clock.runFor(1);
    assert.deepEqual(await visibleStage(page), ['st-done']);
    assert.equal(await page.evaluate(() => document.body.className), '');

    // Launching and quitting have no native side to act: the page stays as it is.
    await page.click('#play');
    await page.click('#x');
    await page.clock.runFor(100);
    assert.deepEqual(await visibleStage(page), ['st-done']);
  });

  const QUERIES = [
    { query: '?upd', update: true },
    { query: '?mode=update&x=1', update: true },
    { query: '', update: false },
    { query: '?up', update: false },
    { query: '#upd', update: false },
  ];

  for (const { query, update } of QUERIES) {
    test(`query "${query}" ${update ? 'enters' : 'stays out of'} update mode`, async () => {
      const page = await open({ query });
      await page.clock.runFor(50);
      const shown = {
        lead: await text(page, '#readySub'),
        path: await text(page, '#path'),
        button: await text(page, '#go'),
        change: await page.locator('#chg').isVisible(),
      };
      assert.deepEqual(
        shown,
        update
          ? {
              lead: 'Version 0.1.0 lives in',
              path: 'D:\\Apps\\salt marsh',
              button: 'UPDATE ▸',
              change: false,
            }
          : {
              lead: 'One click. The band settles into',
              path: 'C:\\Program Files\\salt marsh',
              button: 'INSTALL ▸',
              change: true,
            },
      );
    });
  }
});
