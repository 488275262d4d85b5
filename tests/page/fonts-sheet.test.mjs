// The font sheet made by tools/make-fonts-css.mjs from the npm font packages.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { makeFontsCss } from '../../tools/make-fonts-css.mjs';
import { fontsSheet, ROOT } from './harness.mjs';

const FONTS = join(ROOT, 'node_modules');
const SILKSCREEN = join(FONTS, '@fontsource/silkscreen/files');
const SPLINE = join(FONTS, '@fontsource-variable/spline-sans-mono/files');
const RANGE =
  'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, ' +
  'U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';

const EXPECTED_RULES = [
  {
    family: "'Silkscreen'",
    weight: '400',
    file: join(SILKSCREEN, 'silkscreen-latin-400-normal.woff2'),
  },
  {
    family: "'Silkscreen'",
    weight: '700',
    file: join(SILKSCREEN, 'silkscreen-latin-700-normal.woff2'),
  },
  {
    family: "'Spline Sans Mono'",
    weight: '400',
    file: join(SPLINE, 'spline-sans-mono-latin-wght-normal.woff2'),
  },
  {
    family: "'Spline Sans Mono'",
    weight: '600',
    file: join(SPLINE, 'spline-sans-mono-latin-wght-normal.woff2'),
  },
];

// Splits the sheet into its @font-face blocks, each as a list of [property, value] pairs.
// A value may hold a url(...) with semicolons inside.
function parseRules(css) {
  return [...css.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(([, body]) =>
    [...body.matchAll(/([a-z-]+)\s*:\s*((?:url\([^)]*\)|[^;])*);/g)].map(([, property, value]) => [
      property,
      value.trim(),
    ]),
  );
}

describe('font sheet', () => {
  const bytes = fontsSheet();
  const css = bytes.toString('latin1');
  const rules = parseRules(css);

  test('is 119,928 bytes of ASCII text', () => {
    assert.equal(bytes.length, 119928);
    assert.ok(
      bytes.every((b) => b < 0x80),
      'non-ASCII byte in the sheet',
    );
  });

  test('the command line writes what the exported function returns', () => {
    assert.equal(css, makeFontsCss());
  });

  test('holds exactly the four font-face rules and nothing else', () => {
    assert.equal(rules.length, 4);
    assert.equal(css.replace(/@font-face\s*\{[^}]*\}/g, '').trim(), '');
  });

  for (const [index, expected] of EXPECTED_RULES.entries()) {
    test(`rule ${index + 1}: ${expected.family} ${expected.weight}`, () => {
      const rule = rules[index];
      assert.deepEqual(
        rule.map(([property]) => property),
        ['font-family', 'font-style', 'font-weight', 'font-display', 'src', 'unicode-range'],
      );
      const value = Object.fromEntries(rule);
      assert.equal(value['font-family'], expected.family);
      assert.equal(value['font-style'], 'normal');
      assert.equal(value['font-weight'], expected.weight);
      assert.equal(value['font-display'], 'swap');
      assert.equal(value['unicode-range'], RANGE);

      const src = value.src.match(
        /^url\(data:font\/woff2;base64,([A-Za-z0-9+/]+=*)\) format\('woff2'\)$/,
      );
      assert.ok(src, `unexpected src shape: ${value.src.slice(0, 60)}...`);
      assert.ok(Buffer.from(src[1], 'base64').equals(readFileSync(expected.file)));
    });
  }
});
