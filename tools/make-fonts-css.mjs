#!/usr/bin/env node
// Writes the page's font sheet, fonts.css, with the font files of the two npm font packages
// inlined as base64 data addresses, so the page needs no network and no further file.
//
//   node tools/make-fonts-css.mjs OUT_PATH

import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(import.meta.url);

export const UNICODE_RANGE =
  'U+0000-00FF, U+0131, U+0152-0153, U+02BB-02BC, U+02C6, U+02DA, U+02DC, U+0304, U+0308, ' +
  'U+0329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD';

// One entry per @font-face rule, in the sheet's order. The monospaced face is a variable font:
// the 600 rule reuses the same file and the browser takes the weight from its weight axis.
const SILKSCREEN = '@fontsource/silkscreen/files/silkscreen-latin';
const SPLINE_SANS_MONO = '@fontsource-variable/spline-sans-mono/files/spline-sans-mono-latin';

export const FONT_FACES = [
  { family: 'Silkscreen', weight: 400, file: `${SILKSCREEN}-400-normal.woff2` },
  { family: 'Silkscreen', weight: 700, file: `${SILKSCREEN}-700-normal.woff2` },
  { family: 'Spline Sans Mono', weight: 400, file: `${SPLINE_SANS_MONO}-wght-normal.woff2` },
  { family: 'Spline Sans Mono', weight: 600, file: `${SPLINE_SANS_MONO}-wght-normal.woff2` },
];

function fontFaceRule({ family, weight }, woff2) {
  return [
    '@font-face {',
    `  font-family: '${family}';`,
    '  font-style: normal;',
    `  font-weight: ${weight};`,
    '  font-display: swap;',
    `  src: url(data:font/woff2;base64,${woff2.toString('base64')}) format('woff2');`,
    `  unicode-range: ${UNICODE_RANGE};`,
    '}',
  ].join('\n');
}

// Returns the whole sheet as a string. `readFont` maps a package file name to its bytes.
export function makeFontsCss(readFont = (file) => readFileSync(require.resolve(file))) {
  return FONT_FACES.map((face) => `${fontFaceRule(face, readFont(face.file))}\n\n`).join('');
}

function main(argv) {
  if (argv.length !== 1) {
    console.error('usage: node tools/make-fonts-css.mjs OUT_PATH');
    process.exit(2);
  }
  const out = resolve(argv[0]);
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(out, makeFontsCss(), 'ascii');
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) main(process.argv.slice(2));
