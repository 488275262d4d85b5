// The page for everyone: what axe-core finds in each stage, the keyboard alone, the names and
// announcements in Chromium's accessibility tree, and a page that stands still when the system
// asks for less motion.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import {
  bridgeOf,
  DEFAULT_DIR,
  err,
  FRESH_MACHINE,
  MODES,
  ok,
  pixelsApart,
  ROOT,
  usePages,
  walkStages,
} from './harness.mjs';

const open = usePages();

describe('axe', () => {
  const AXE = readFileSync(join(ROOT, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  const TAGS = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'];

  // The texts drawn in --ink-faint, whose contrast (2.82:1) is part of the product's look.
  const FAINT = ['.tag', '.hint', '#errdetail', '#ver', '.foot span:last-child'];
  const EXPECTED = {
    ready: ['.tag', '#ver', '.foot span:last-child'],
    busy: ['.tag', '.hint', '#ver', '.foot span:last-child'],
    error: ['.tag', '#errdetail', '#ver', '.foot span:last-child'],
    done: ['.tag', '#ver', '.foot span:last-child'],
  };

  // Each finding as "rule: element", the element named by its entry in FAINT where it has one.
  const findings = (page) =>
    page.evaluate(
      async ([tags, faint]) => {
        const { violations } = await axe.run(document, {
          runOnly: { type: 'tag', values: tags },
          resultTypes: ['violations'],
          elementRef: true,
        });
        return violations.flatMap(({ id, nodes }) =>
          nodes.map(({ element, target }) => {
            const name = faint.find((selector) => element.matches(selector));
            return `${id}: ${name ?? target.join(' ')}`;
          }),
        );
      },
      [TAGS, FAINT],
    );

  for (const { mode, existing } of MODES) {
    test(`${mode} mode: no finding but the faint texts' contrast, in every stage`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: existing } });
      await page.addScriptTag({ content: AXE });
      await page.clock.resume(); // axe waits on timers of its own
      await walkStages(page, async (name) => {
        const expected = EXPECTED[name].map((element) => `color-contrast: ${element}`);
        assert.deepEqual(await findings(page), expected, `${name} stage`);
      });
    });
  }
});

// The focused element: its id, else its tag in the nearest element with an id; or "body".
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (element === document.body) return 'body';
    return element.id || `${element.closest('[id]').id} ${element.localName}`;
  });

describe('keyboard', () => {
  // Where each of `count` presses of Tab puts the focus.
  const tabs = async (page, count) => {
    const order = [];
    for (let n = 0; n < count; n++) {
      await page.keyboard.press('Tab');
      order.push(await focused(page));
    }
    return order;
  };

  test('alone it changes the folder, installs, tries again and closes', async () => {
    const page = await open({
      bridge: { ...FRESH_MACHINE, pick_dir: ok('F:\\Music\\salt marsh'), quit: ok(null) },
    });
    const bridge = bridgeOf(page);

    assert.deepEqual(await tabs(page, 3), ['chg', 'go', 'x']);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'chg');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('#path').innerText(), 'F:\\Music\\salt marsh');

    assert.deepEqual(await tabs(page, 1), ['go']);
    await page.keyboard.press('Space');
    assert.equal(await focused(page), 'st-busy h2');
    await page.keyboard.press('Tab'); // the close control is out of reach while installing
    await page.keyboard.press('Enter');
    await bridge.answer('install', err('installer exit code 1'));
    assert.equal(await focused(page), 'retry');
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), 'st-busy h2');
    await bridge.answer('install', ok(null));
    assert.equal(await focused(page), 'play');
    assert.deepEqual(await tabs(page, 1), ['x']);
    await page.keyboard.press('Space');

    assert.deepEqual((await bridge.calls()).slice(3), [
      { cmd: 'pick_dir', args: { current: DEFAULT_DIR }, argc: 2 },
      { cmd: 'install', args: { dir: 'F:\\Music\\salt marsh' }, argc: 2 },
      { cmd: 'install', args: { dir: 'F:\\Music\\salt marsh' }, argc: 2 },
      { cmd: 'quit', args: undefined, argc: 1 },
    ]);
  });

  test('in update mode the order is the button, then close', async () => {
    const [, update] = MODES;
    const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: update.existing } });
    assert.deepEqual(await tabs(page, 2), ['go', 'x']);
  });

  // The outline of the focused element, as drawn: none unless it matches :focus-visible.
  const ring = (page) =>
    page.evaluate(() => {
      const element = document.activeElement;
      const { outlineStyle, outlineWidth, outlineColor } = getComputedStyle(element);
      const shown = element.matches(':focus-visible') && outlineStyle !== 'none';
      return shown ? `${outlineWidth} ${outlineStyle} ${outlineColor}` : 'none';
    });
  const GOLD_RING = '1px solid rgb(232, 179, 82)';

  test('a focus ring shows on the controls after keys, never after the pointer', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    for (const id of ['chg', 'go', 'x']) {
      await page.keyboard.press('Tab');
      assert.deepEqual([await focused(page), await ring(page)], [id, GOLD_RING]);
    }
    for (const id of ['chg', 'x']) {
      await page.click(`#${id}`);
      assert.deepEqual([await focused(page), await ring(page)], [id, 'none']);
    }
    // The focus that each stage change moves keeps showing no ring after a pointer press.
    const pointer = await open({ bridge: FRESH_MACHINE });
    const seen = [];
    await walkStages(pointer, async () => seen.push([await focused(pointer), await ring(pointer)]));
    assert.deepEqual(seen, [
      ['body', 'none'],
      ['st-busy h2', 'none'],
      ['retry', 'none'],
      ['play', 'none'],
    ]);
  });
});

describe('accessibility tree', () => {
  const axNodes = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    await cdp.detach();
    return nodes;
  };

  // The names of the buttons that Chromium exposes, disabled ones marked so, sorted.
  const buttons = (nodes) =>
    nodes
      .filter((node) => !node.ignored && node.role.value === 'button')
      .map((node) => {
        const disabled = node.properties?.some((p) => p.name === 'disabled' && p.value.value);
        return `${node.name.value}${disabled ? ' (disabled)' : ''}`;
      })
      .sort();

  // Chromium's live regions that hold something: each as its role, its politeness and the
  // names of the headings and text runs inside it, in order.
  function liveRegions(nodes) {
    const byId = new Map(nodes.map((node) => [node.nodeId, node]));
    const live = (node) => node?.properties?.find((p) => p.name === 'live')?.value.value;
    const texts = (node) => [
      ...(!node.ignored && ['heading', 'StaticText'].includes(node.role.value)
        ? [node.name.value]
        : []),
      ...(node.childIds ?? []).filter((id) => byId.has(id)).flatMap((id) => texts(byId.get(id))),
    ];
    return nodes
      .filter((node) => live(node) && !live(byId.get(node.parentId)))
      .map((node) => ({ role: node.role.value, live: live(node), texts: texts(node) }))
      .filter((region) => region.texts.length > 0);
  }

  const HEADINGS = {
    busy: 'SETTING UP THE STAGE...',
    error: 'SOMETHING WENT OFF-KEY.',
    done: 'THE BAND IS READY.',
  };
  const ROLES = { busy: 'status polite', error: 'alert assertive', done: 'status polite' };
  // A text of the stage, beyond its heading, that the region must hold too.
  const held = async (page, name) => {
    if (name === 'busy') return 'Takes under a minute. Don\'t unplug the amps.';
    if (name === 'error') return 'installer exit code 2';
    return (await page.locator('#doneSub').innerText()).split('\n')[0];
  };

  const BUTTONS = {
    ready: { install: ['Change folder', 'Close', 'Install'], update: ['Close', 'Update'] },
    busy: ['Close (disabled)'],
    error: ['Close', 'Try again'],
    done: ['Close', 'Play'],
  };

  for (const { mode, existing } of MODES) {
    test(`${mode} mode: each stage's button names, and its announcement`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: existing } });
      await walkStages(page, async (name) => {
        const nodes = await axNodes(page);
        assert.deepEqual(buttons(nodes), BUTTONS[name][mode] ?? BUTTONS[name], `${name} stage`);
        const regions = liveRegions(nodes);
        if (name === 'ready') return assert.deepEqual(regions, []);
        assert.deepEqual(
          regions.map((r) => `${r.role} ${r.live}: ${r.texts[0]}`),
          [`${ROLES[name]}: ${HEADINGS[name]}`],
          `${name} stage`,
        );
        const text = await held(page, name);
        assert.ok(regions[0].texts.includes(text), `${name}: ${text} not in ${regions[0].texts}`);
      });
    });
  }
});

describe('reduced motion', () => {
  const MOTION = [
    { preference: 'reduce', still: true },
    { preference: 'no-preference', still: false },
  ];

  for (const { preference, still } of MOTION) {
    const what = still ? 'stand still' : 'move';
    test(`with ${preference}, the ready and busy stages ${what}`, async () => {
      const page = await open({ bridge: FRESH_MACHINE });
      await page.emulateMedia({ reducedMotion: preference });
      await page.mouse.move(250, 610);
      const apart = async () => {
        const first = await page.screenshot();
        await new Promise((done) => setTimeout(done, 1000));
        return pixelsApart(page, first, await page.screenshot());
      };
      const ready = await apart();
      await page.click('#go');
      await page.mouse.move(250, 610);
      const busy = await apart();
      const apartBy = `pixels apart: ${ready}, ${busy}`;
      assert.deepEqual([ready === 0, busy === 0], [still, still], apartBy);
    });
  }
});
