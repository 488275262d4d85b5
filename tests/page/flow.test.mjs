// The page driven through a test bridge that records every command and answers as each test
// says: start-up, update mode, installing, busy mode, the folder choice and leaving.

import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import {
  bridgeOf,
  DEFAULT_DIR,
  err,
  FRESH_MACHINE,
  MODES,
  ok,
  text,
  usePages,
  visibleStage,
} from './harness.mjs';

const open = usePages();
const OLD_DIR = 'E:\\Studio\\salt marsh';

const INSTALL_TEXTS = {
  heading: 'YOUR BACKING BAND\nMOVES IN TONIGHT.',
  lead: 'One click. The band settles into',
  button: 'INSTALL ▸',
  change: true,
  note: false,
  done:
    'Installed. First gig: capture your computer audio\n' +
    'or choose a file, mute your instrument, play along.',
};

// What the ready stage shows, and what the done stage will show; line breaks as "\n".
const readyTexts = (page) =>
  page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const shown = (id) => getComputedStyle($(id)).display !== 'none';
    const read = (id) =>
      [...$(id).childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join('');
    return {
      heading: read('readyH'),
      lead: read('readySub'),
      button: read('go'),
      change: shown('chg'),
      note: shown('updNote'),
      done: read('doneSub'),
    };
  });

const roadie = (page) => text(page, '#roadie');

const clickCenter = async (page, selector) => {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
};

describe('start-up', () => {
  test('calls app_version, default_dir and existing_install in that order', async () => {
    const page = await open({ bridge: {} });
    assert.deepEqual(await bridgeOf(page).calls(), [
      { cmd: 'app_version', args: undefined, argc: 1 },
      { cmd: 'default_dir', args: undefined, argc: 1 },
      { cmd: 'existing_install', args: undefined, argc: 1 },
    ]);
    // Nothing is answered yet, but the EQ bars and the progress blocks are already built.
    assert.equal(await page.locator('#eq > i').count(), 20);
    assert.equal(await page.locator('#blocks > i').count(), 40);
    assert.equal(await text(page, '#path'), '');
  });

  const ANSWER_ORDERS = [
    { first: 'default_dir', then: 'existing_install', shown: OLD_DIR },
    { first: 'existing_install', then: 'default_dir', shown: DEFAULT_DIR },
  ];
  for (const { first, then, shown } of ANSWER_ORDERS) {
    test(`${first} answering before ${then}: the later answer sets the folder`, async () => {
      const page = await open({ bridge: { app_version: ok('0.18.0') } });
      const bridge = bridgeOf(page);
      const answers = {
        default_dir: ok(DEFAULT_DIR),
        existing_install: ok({ dir: OLD_DIR, version: '0.17.2' }),
      };
      await bridge.answer(first, answers[first]);
      await bridge.answer(then, answers[then]);
      assert.equal(await text(page, '#path'), shown);
      await page.click('#go');
      assert.deepEqual((await bridge.calls()).at(-1), {
        cmd: 'install',
        args: { dir: shown },
        argc: 2,
      });
    });
  }

  test('the footer shows the version, or nothing when asking for it fails', async () => {
    const cases = [
      [ok('0.18.0'), 'V0.18.0'],
      [err('boom'), ''],
    ];
    for (const [answer, footer] of cases) {
      const page = await open({ bridge: { ...FRESH_MACHINE, app_version: answer } });
      assert.equal(await text(page, '#ver'), footer);
      assert.deepEqual(await readyTexts(page), INSTALL_TEXTS);
    }
  });

  test('without a default folder the line stays empty and the built-in one is used', async () => {
    const page = await open({ bridge: { ...FRESH_MACHINE, default_dir: err('no folder') } });
    assert.equal(await text(page, '#path'), '');
    await page.click('#go');
    const install = (await bridgeOf(page).calls()).at(-1);
    assert.deepEqual(install.args, { dir: 'C:\\Program Files\\salt marsh' });
  });
});

describe('update mode', () => {
  const UPDATE_HEADING = 'THE BAND IS ALREADY\nIN TOWN.';
  const UPDATE_DONE = 'Updated. Same stage, same songs,\nnew tricks. See you out there.';
  const updateTexts = (lead) => ({
    heading: UPDATE_HEADING,
    lead,
    button: 'UPDATE ▸',
    change: false,
    note: true,
    done: UPDATE_DONE,
  });

  const EXISTING = [
    {
      name: 'folder and version',
      answer: ok({ dir: OLD_DIR, version: '0.17.2' }),
      texts: updateTexts('Version 0.17.2 lives in'),
      path: OLD_DIR,
    },
    {
      name: 'empty version',
      answer: ok({ dir: OLD_DIR, version: '' }),
      texts: updateTexts('It lives in'),
      path: OLD_DIR,
    },
    {
      name: 'no version',
      answer: ok({ dir: OLD_DIR }),
      texts: updateTexts('It lives in'),
      path: OLD_DIR,
    },
    { name: 'null', answer: ok(null), texts: INSTALL_TEXTS, path: DEFAULT_DIR },
    {
      name: 'no folder',
      answer: ok({ version: '0.17.2' }),
      texts: INSTALL_TEXTS,
      path: DEFAULT_DIR,
    },
    {
      name: 'empty folder',
      answer: ok({ dir: '', version: '0.17.2' }),
      texts: INSTALL_TEXTS,
      path: DEFAULT_DIR,
    },
    {
      name: 'a failure',
      answer: err('registry unreadable'),
      texts: INSTALL_TEXTS,
      path: DEFAULT_DIR,
    },
  ];

  for (const { name, answer, texts, path } of EXISTING) {
    test(`earlier installation answered with ${name}`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: answer } });
      assert.deepEqual(await readyTexts(page), texts);
      assert.equal(await text(page, '#path'), path);
    });
  }

  test('the update note, the heading emphasis and the done stage of an update', async () => {
    const page = await open({
      bridge: {
        ...FRESH_MACHINE,
        existing_install: ok({ dir: OLD_DIR, version: '0.17.2' }),
        install: ok(null),
      },
    });
    assert.equal(
      await text(page, '#updNote'),
      'Your songs, takes and license stay right where they are.',
    );
    assert.equal(await text(page, '#readyH em'), 'TOWN');
    await page.click('#go');
    assert.deepEqual(await visibleStage(page), ['st-done']);
    assert.equal(await text(page, '#doneSub'), UPDATE_DONE);
    assert.deepEqual((await bridgeOf(page).calls()).at(-1).args, { dir: OLD_DIR });
  });
});

describe('installing', () => {
  const ROADIE = [
    'UNPACKING THE VAN...',
    'ROLLING IN THE AMPS...',
    'TUNING THE DRUMS...',
    'MIC CHECK, ONE, TWO...',
    'TAPING THE SETLIST...',
    'DIMMING THE LIGHTS...',
  ];

  // Each failure's line is shown as the native side gives it, and TRY AGAIN asks again for the
  // same folder, as often as it fails: so too when the product still runs from the folder (an
  // update's common case), until it has been closed.
  const FAILURES = [
    'run installer: Access is denied. (os error 5)',
    'in use: salt marsh is running (desktop.exe); close it, then try again',
  ];
  for (const { mode, existing } of MODES) {
    for (const failure of FAILURES) {
      test(`${mode}: "${failure}" is shown, and TRY AGAIN installs to the same folder`, async () => {
        const page = await open({ bridge: { ...FRESH_MACHINE, existing_install: existing } });
        const bridge = bridgeOf(page);
        const dir = existing.ok?.dir ?? DEFAULT_DIR;
        await page.click('#go');
        for (let attempt = 0; attempt < 2; attempt++) {
          assert.deepEqual(await visibleStage(page), ['st-busy']);
          await bridge.answer('install', err(failure));
          assert.deepEqual(await visibleStage(page), ['st-err']);
          assert.equal(await text(page, '#errdetail'), failure);
          assert.equal(await page.evaluate(() => document.body.classList.contains('busy')), false);
          await page.click('#retry');
        }
        assert.deepEqual(await visibleStage(page), ['st-busy']);
        await bridge.answer('install', ok('ignored'));
        assert.deepEqual(await visibleStage(page), ['st-done']);
        const installs = (await bridge.calls()).filter((c) => c.cmd === 'install');
        assert.deepEqual(
          installs.map((c) => c.args),
          [{ dir }, { dir }, { dir }],
        );
      });
    }
  }

  test('the roadie line moves on every 2.4 s and wraps at the sixth tick', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    await page.click('#go');
    assert.equal(await roadie(page), ROADIE[0]);
    await page.clock.runFor(2399);
    assert.equal(await roadie(page), ROADIE[0]);
    for (const tick of [1, 2, 3, 4, 5, 6, 7]) {
      await page.clock.runFor(tick === 1 ? 1 : 2400);
      assert.equal(await roadie(page), ROADIE[tick % 6], `tick ${tick}`);
    }
  });

  test('a retry keeps the last roadie line until its own first tick', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const bridge = bridgeOf(page);
    await page.click('#go');
    await page.clock.runFor(3 * 2400);
    assert.equal(await roadie(page), ROADIE[3]);
    await bridge.answer('install', err('installer exit code 1'));
    await page.clock.runFor(5 * 2400); // the timer is gone with the attempt
    assert.equal(await roadie(page), ROADIE[3]);

    await page.click('#retry');
    assert.equal(await roadie(page), ROADIE[3]);
    await page.clock.runFor(2399);
    assert.equal(await roadie(page), ROADIE[3]);
    await page.clock.runFor(1);
    assert.equal(await roadie(page), ROADIE[1]);
  });

  // Presses that reach a button after its first press has hidden it.
  const PRESS_SEQUENCES = [
    {
      name: 'two Enter presses',
      press: async (page, id) => {
        await page.focus(`#${id}`);
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
      },
    },
    {
      name: 'a held Enter',
      press: async (page, id) => {
        await page.focus(`#${id}`);
        for (let n = 0; n < 4; n++) await page.keyboard.down('Enter'); // repeats after the first
        await page.keyboard.up('Enter');
      },
    },
    {
      name: 'two clicks in one task',
      press: (page, id) =>
        page.evaluate((id) => {
          document.getElementById(id).click();
          document.getElementById(id).click();
        }, id),
    },
  ];

  for (const { name, press } of PRESS_SEQUENCES) {
    test(`${name} on INSTALL, then on TRY AGAIN, start one install each`, async () => {
      const page = await open({ bridge: FRESH_MACHINE });
      const bridge = bridgeOf(page);
      const installs = async () => (await bridge.commands()).filter((c) => c === 'install');
      await press(page, 'go');
      assert.deepEqual(await installs(), ['install']);
      await bridge.answer('install', err('installer exit code 1'));
      assert.deepEqual(await visibleStage(page), ['st-err']);
      await press(page, 'retry');
      assert.deepEqual(await installs(), ['install', 'install']);
      assert.deepEqual(await visibleStage(page), ['st-busy']);
    });
  }

  test('a rejection that is not a string is shown converted to text', async () => {
    const page = await open({ bridge: { ...FRESH_MACHINE, install: err(404) } });
    await page.click('#go');
    assert.equal(await text(page, '#errdetail'), '404');
  });
});

describe('an install still running when the page opens', () => {
  const RUNNING_DIR = 'D:\\Gigs\\salt marsh';
  const MACHINES = [
    { name: 'nothing installed', existing: ok(null), done: INSTALL_TEXTS.done },
    {
      name: 'an earlier installation elsewhere',
      existing: ok({ dir: OLD_DIR, version: '0.17.2' }),
      done: 'Updated. Same stage, same songs,\nnew tricks. See you out there.',
    },
  ];
  for (const { name, existing, done } of MACHINES) {
    test(`with ${name}: busy at once, its install call joins it, its outcome is shown`, async () => {
      const page = await open({
        bridge: { ...FRESH_MACHINE, existing_install: existing },
        installRunning: RUNNING_DIR,
      });
      const bridge = bridgeOf(page);
      assert.deepEqual(await visibleStage(page), ['st-busy']);
      assert.equal(await page.evaluate(() => document.getElementById('x').disabled), true);
      const calls = await bridge.calls();
      assert.deepEqual(calls.map((c) => c.cmd), ['app_version', 'default_dir', 'existing_install', 'install']);
      assert.deepEqual(calls[3].args, { dir: RUNNING_DIR });

      await bridge.answer('install', ok(null));
      assert.deepEqual(await visibleStage(page), ['st-done']);
      assert.equal((await readyTexts(page)).done, done);
      assert.equal(await text(page, '#path'), RUNNING_DIR, 'the folder is the running install\'s');
    });
  }

  test('a failure of the running install shows its text, and TRY AGAIN installs to its folder', async () => {
    const page = await open({ bridge: FRESH_MACHINE, installRunning: RUNNING_DIR });
    const bridge = bridgeOf(page);
    await bridge.answer('install', err('installer exit code 2'));
    assert.deepEqual(await visibleStage(page), ['st-err']);
    assert.equal(await text(page, '#errdetail'), 'installer exit code 2');
    await page.click('#retry');
    assert.deepEqual((await bridge.calls()).at(-1).args, { dir: RUNNING_DIR });
  });
});

describe('busy mode', () => {
  // Per bar: idle duration, busy duration and delay, in seconds.
  const BARS = [
    [2.6, 0.5, 0],
    [3.1, 0.68, -0.7],
    [3.6, 0.86, -1.4],
    [4.1, 1.04, -2.1],
    [4.6, 1.22, -2.8],
    [5.1, 0.5, -3.5],
    [5.6, 0.68, -4.2],
    [2.6, 0.86, -4.9],
    [3.1, 1.04, -5.6],
    [3.6, 1.22, -6.3],
    [4.1, 0.5, -7.0],
    [4.6, 0.68, -7.7],
    [5.1, 0.86, -8.4],
    [5.6, 1.04, -9.1],
    [2.6, 1.22, -9.8],
    [3.1, 0.5, -10.5],
    [3.6, 0.68, -11.2],
    [4.1, 0.86, -11.9],
    [4.6, 1.04, -12.6],
    [5.1, 1.22, -13.3],
  ];
  const HEIGHTS = [30, 52, 38, 72, 46, 90, 60, 100, 78, 44, 88, 56, 34, 70, 48, 26, 64, 40, 82, 52];
  const CLASSES = [
    '',
    '',
    'g1',
    '',
    '',
    'g2',
    '',
    'g1',
    '',
    '',
    'g3',
    '',
    '',
    'g1',
    '',
    '',
    'g2',
    '',
    'g1',
    '',
  ];

  const state = (page) =>
    page.evaluate(() => ({
      busy: document.body.classList.contains('busy'),
      spd: getComputedStyle(document.documentElement).getPropertyValue('--spd').trim(),
      bars: [...document.querySelectorAll('#eq > i')].map((bar) => {
        const style = getComputedStyle(bar);
        return [parseFloat(style.animationDuration), parseFloat(style.animationDelay)];
      }),
    }));
  const expected = (busy) => ({
    busy,
    spd: busy ? '0.9s' : '3.2s',
    bars: BARS.map(([idle, fast, delay]) => [busy ? fast : idle, delay]),
  });

  test('the EQ bars stand at their heights in their colours', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const bars = await page.evaluate(() => {
      const strip = document.getElementById('eq').getBoundingClientRect();
      return [...document.querySelectorAll('#eq > i')].map((bar) => ({
        height: Math.round((parseFloat(getComputedStyle(bar).height) / strip.height) * 100),
        class: bar.className,
        bottom: bar.getBoundingClientRect().bottom === strip.bottom,
      }));
    });
    assert.deepEqual(
      bars,
      HEIGHTS.map((height, i) => ({ height, class: CLASSES[i], bottom: true })),
    );
  });

  test('speeds up the bars and locks the close control while installing', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const bridge = bridgeOf(page);
    assert.deepEqual(await state(page), expected(false));

    await page.click('#go');
    assert.deepEqual(await state(page), expected(true));
    await clickCenter(page, '#x');
    assert.deepEqual(await bridge.commands(), [
      'app_version',
      'default_dir',
      'existing_install',
      'install',
    ]);

    await bridge.answer('install', ok(null));
    assert.deepEqual(await state(page), expected(false));
    await clickCenter(page, '#x');
    assert.deepEqual((await bridge.calls()).at(-1), { cmd: 'quit', args: undefined, argc: 1 });
  });
});

describe('folder choice', () => {
  const PICKS = [
    { answer: ok(null), path: DEFAULT_DIR },
    { answer: ok(''), path: DEFAULT_DIR },
    { answer: err('dialog failed'), path: DEFAULT_DIR },
    { answer: ok('F:\\Music\\salt marsh'), path: 'F:\\Music\\salt marsh' },
  ];

  for (const { answer, path } of PICKS) {
    test(`pick_dir answering ${JSON.stringify(answer)} leaves the folder at ${path}`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, pick_dir: answer } });
      await page.click('#chg');
      assert.equal(await text(page, '#path'), path);
      await page.click('#go');
      const calls = (await bridgeOf(page).calls()).slice(3);
      assert.deepEqual(calls, [
        { cmd: 'pick_dir', args: { current: DEFAULT_DIR }, argc: 2 },
        { cmd: 'install', args: { dir: path }, argc: 2 },
      ]);
    });
  }

  test('each choice starts from the folder chosen before', async () => {
    const page = await open({ bridge: FRESH_MACHINE });
    const bridge = bridgeOf(page);
    await page.click('#chg');
    await bridge.answer('pick_dir', ok('F:\\One\\salt marsh'));
    await page.click('#chg');
    await bridge.answer('pick_dir', ok(null));
    const picks = (await bridge.calls()).filter((c) => c.cmd === 'pick_dir').map((c) => c.args);
    assert.deepEqual(picks, [{ current: DEFAULT_DIR }, { current: 'F:\\One\\salt marsh' }]);
    assert.equal(await text(page, '#path'), 'F:\\One\\salt marsh');
  });
});

describe('native texts', () => {
  const MARKUP = '<b>E:\\x</b>&amp;<img src=x onerror="document.title=1">';

  test('a folder and a failure text holding markup are shown literally', async () => {
    const page = await open({
      bridge: { ...FRESH_MACHINE, default_dir: ok(MARKUP), install: err(MARKUP) },
    });
    await page.click('#go');
    const shown = await page.evaluate(() =>
      ['path', 'errdetail'].map((id) => {
        const element = document.getElementById(id);
        return [element.textContent, element.children.length];
      }),
    );
    assert.deepEqual(shown, [
      [MARKUP, 0],
      [MARKUP, 0],
    ]);
    assert.equal(await page.title(), 'salt marsh setup');
  });

  test('a version holding markup is shown literally', async () => {
    const page = await open({
      bridge: { ...FRESH_MACHINE, existing_install: ok({ dir: MARKUP, version: MARKUP }) },
    });
    assert.equal(await text(page, '#readySub'), `Version ${MARKUP} lives in`);
    assert.equal(await page.locator('#readySub *, #path *').count(), 0);
  });
});

describe('leaving', () => {
  test('PLAY launches the installed folder; a failed launch leaves PLAY usable', async () => {
    const page = await open({
      bridge: { ...FRESH_MACHINE, install: ok(null), pick_dir: ok('G:\\Band\\salt marsh') },
    });
    const bridge = bridgeOf(page);
    await page.click('#chg');
    await page.click('#go');
    await page.click('#play');
    await bridge.answer('launch_and_exit', err('no product'));
    assert.deepEqual(await visibleStage(page), ['st-done']);
    await page.click('#play');
    const launches = (await bridge.calls()).filter((c) => c.cmd === 'launch_and_exit');
    assert.deepEqual(
      launches,
      Array(2).fill({ cmd: 'launch_and_exit', args: { dir: 'G:\\Band\\salt marsh' }, argc: 2 }),
    );
  });

  const STAGES = [
    { stage: 'st-ready', install: null },
    { stage: 'st-done', install: ok(null) },
    { stage: 'st-err', install: err('installer exit code 3') },
  ];
  for (const { stage, install } of STAGES) {
    test(`the close control quits from ${stage}, and a failed quit changes nothing`, async () => {
      const page = await open({ bridge: { ...FRESH_MACHINE, quit: err('cannot quit') } });
      const bridge = bridgeOf(page);
      if (install) {
        await page.click('#go');
        await bridge.answer('install', install);
      }
      await page.click('#x');
      assert.deepEqual((await bridge.calls()).at(-1), { cmd: 'quit', args: undefined, argc: 1 });
      assert.deepEqual(await visibleStage(page), [stage]);
    });
  }
});
