// Writes that run while the user goes on, in the real program with the simulated module: the user leaves the
// channel or watchdog page during a write, comes back, loads a preset. The module holds the link with its
// flow control (XOFF) meanwhile, so the write is still running however slow this machine is. Afterwards a
// card (or the watchdog) is clean exactly when it shows what the module holds, asked anew with a query.
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

const WRITE_CHANNELS = '[data-testid=write-channels]';
const WRITE_WATCHDOG = '[data-testid=write-watchdog]';

let module;
let session;
let page;
let channelEvents;
let watchdogEvents;
let progress;

before(async () => {
  if (!simulator) return;
  ({ module, session, page } = await startProgramWithModule(scratchDir('writes-data')));
  await page.connectTo(module.port);
  channelEvents = await page.recordEvents('module://channel');
  watchdogEvents = await page.recordEvents('module://watchdog');
  progress = await page.recordEvents('module://write-progress');
});

after(() => endScenario(session, module));

// The program's output to the module waits (the module's XOFF) while `during` runs, then goes on.
async function whileModuleHolds(during) {
  await module.command('hold');
  try {
    await during();
  } finally {
    await module.command('release');
  }
}

// What the watchdog card shows, with its dirty mark.
const watchdogCard = () =>
  session.execute(`
    const outputs = [...document.querySelectorAll('[data-testid=watchdog-outputs] button')];
    return {
      dirty: document.querySelector('[data-testid=watchdog-card]').dataset.dirty === 'true',
      watchdog: {
        timeout_tenths: Math.round(Number(document.querySelector('#watchdog-timeout').value) * 10),
        outputs: outputs.reduce((bits, button, output) => bits | (button.getAttribute('aria-pressed') === 'true' ? 1 << output : 0), 0)
      }
    };`);

// What the module holds now: its answer to a query, as the page receives it.
async function askModule() {
  await channelEvents.clear();
  await watchdogEvents.clear();
  assert.deepEqual(await session.invoke('query'), { ok: 'null' });
  const seen = await page.waitUntil(async () => {
    const channels = await channelEvents.events();
    const watchdogs = await watchdogEvents.events();
    return channels.length >= 8 && watchdogs.length >= 1 && { channels, watchdog: watchdogs[0] };
  }, "the module's answer to the query");
  return {
    channels: [0, 1, 2, 3, 4, 5, 6, 7].map((index) => seen.channels.find((event) => event.index === index).channel),
    watchdog: seen.watchdog
  };
}

// The page's state while the write runs: the write button's label, which header buttons can be pressed,
// and whether the editor can be changed.
const editorState = (writeButton, controls) =>
  session.execute(
    `
    const header = (label) => [...document.querySelectorAll('.app-header button')].find((b) => b.textContent.trim() === label);
    const write = document.querySelector(arguments[0]);
    const controls = [...document.querySelectorAll(arguments[1])];
    return { label: write.textContent.trim(), writeEnabled: !write.disabled, discardEnabled: !header('Discard').disabled,
             unlockedControls: controls.filter((c) => !c.disabled).length };`,
    [writeButton, controls]
  );
const CARD_CONTROLS = '[data-testid^=channel-] > div > select, [data-testid^=input-]';
const WATCHDOG_CONTROLS = '#watchdog-timeout';

const locked = (label) => ({ label, writeEnabled: false, discardEnabled: false, unlockedControls: 0 });

// Loads the preset labelled `label` on the configurations page; the page then opens the channels.
async function loadPreset(label) {
  await page.openPage('Configurations', '/configs');
  await page.waitUntil(
    async () => (await page.texts('[data-testid=preset-row] td:first-child')).includes(label),
    'the presets'
  );
  await session.execute(`for (const row of document.querySelectorAll('[data-testid=preset-row]'))
    row.dataset.e2eLabel = row.querySelector('td').textContent.trim();`);
  await page.click(`[data-testid=preset-row][data-e2e-label="${label}"] button`);
  await page.waitUntil(async () => (await page.path()).startsWith('/channels'), 'the channels page');
  await page.waitForCards();
}

async function channelWriteEnded() {
  await page.waitUntil(
    async () =>
      (await progress.events()).some((event) => event.kind === 'done') &&
      (await page.textOf(WRITE_CHANNELS)) === 'Write & reboot',
    'the channel write to end',
    30000
  );
}

// A card is dirty exactly when what it shows differs from what the module holds.
function assertDirtyMeansDiffers(shown, held) {
  shown.forEach(({ dirty, channel }, index) => {
    const differs = !isDeepStrictEqual(channel, held[index]);
    assert.equal(
      dirty,
      differs,
      `card ${index} shows ${JSON.stringify(channel)} ${dirty ? 'dirty' : 'clean'}; the module holds ${JSON.stringify(held[index])}`
    );
  });
}

test(
  'a preset loaded while "Write & reboot" runs stays dirty; the report shows what the module holds',
  { skip: !simulator },
  async () => {
    await page.openChannels();
    await page.choose('[data-testid=channel-2] select', 'direct');
    await page.waitUntil(
      async () =>
        (await page.channelCards()).map((card) => card.dirty).join() ===
        [false, false, true, false, false, false, false, false].join(),
      'channel 2 dirty'
    );
    await progress.clear();

    let during;
    await whileModuleHolds(async () => {
      await page.click(WRITE_CHANNELS);
      await page.waitText(WRITE_CHANNELS, 'Writing channel 2…');
      await loadPreset('8 Down Demo');
      await page.waitText(WRITE_CHANNELS, 'Writing channel 2…');
      during = await editorState(WRITE_CHANNELS, CARD_CONTROLS);
    });
    await channelWriteEnded();

    const shown = await page.channelCards();
    const held = await askModule();
    // The module took channel 2 only; the editor holds the preset, dirty wherever it differs from the module.
    assert.deepEqual(
      held.channels.map((channel) => channel.func),
      ['null', 'null', 'direct', 'null', 'null', 'null', 'null', 'null']
    );
    assert.deepEqual(
      shown.map((card) => card.channel.func),
      Array(8).fill('period')
    );
    assertDirtyMeansDiffers(shown, held.channels);
    assert.deepEqual(during, locked('Writing channel 2…'), 'the page opened by the load while the write ran');
    assert.deepEqual(await progress.events(), [{ kind: 'writing', index: 2 }, { kind: 'rebooting' }, { kind: 'done' }]);

    // The report describes the module: channel 2 direct, the rest unused, and not the preset.
    await page.openReport();
    const functions = (await page.cells('[data-testid=report-channels] tbody tr')).map((row) => row[1]);
    assert.deepEqual(functions, ['None', 'None', 'Direct', 'None', 'None', 'None', 'None', 'None']);
    assert.ok(!((await page.textOf('[data-testid=report-configuration]')) ?? '').includes('8 Down Demo'));
  }
);

test(
  'back on the channel page during a write: locked, one write, and a clean card is what the module holds',
  { skip: !simulator },
  async () => {
    await page.openChannels();
    await page.click('.app-header button', 'Discard');
    await page.waitUntil(async () => !(await page.channelCards()).some((card) => card.dirty), 'the preset discarded');
    await page.click('[data-testid=input-0-1]');
    await page.waitUntil(async () => (await page.channelCards())[0].dirty, 'channel 0 dirty');
    await progress.clear();

    let during;
    await whileModuleHolds(async () => {
      await page.click(WRITE_CHANNELS);
      await page.waitText(WRITE_CHANNELS, 'Writing channel 0…');
      await page.openWatchdog();
      await page.openChannels();
      during = await editorState(WRITE_CHANNELS, CARD_CONTROLS);
      // What the user tries now: a change of channel 3, which this write does not carry.
      await session.execute(`document.querySelector('[data-testid=input-3-0]').click()`);
    });
    await channelWriteEnded();

    const shown = await page.channelCards();
    const held = await askModule();
    assertDirtyMeansDiffers(shown, held.channels);
    assert.equal(held.channels[0].inputs, 0b10);
    assert.deepEqual(during, locked('Writing channel 0…'), 'the page entered again while the write ran');
    assert.deepEqual(await progress.events(), [{ kind: 'writing', index: 0 }, { kind: 'rebooting' }, { kind: 'done' }]);
  }
);

test(
  'the watchdog: locked while its write runs, and a preset loaded meanwhile stays dirty',
  { skip: !simulator },
  async () => {
    await page.openWatchdog();
    await page.type('#watchdog-timeout', '3.3', 'change');
    await page.waitUntil(async () => (await watchdogCard()).dirty, 'the dirty watchdog');
    await watchdogEvents.clear();

    let during;
    await whileModuleHolds(async () => {
      await page.click(WRITE_WATCHDOG);
      await page.waitText(WRITE_WATCHDOG, 'Writing…');
      await page.openChannels();
      await page.openWatchdog();
      during = await editorState(WRITE_WATCHDOG, WATCHDOG_CONTROLS);
      await loadPreset('8 Down Demo'); // its watchdog is off: 0 s, no outputs
      await page.openWatchdog();
    });
    // The module confirms the 3.5 s it took; the write has ended once the button reads "Write" again.
    await page.waitUntil(
      async () => (await watchdogEvents.events()).some((event) => event.timeout_tenths === 35),
      'the module to confirm the watchdog'
    );
    await page.waitText(WRITE_WATCHDOG, 'Write', 30000);

    const shown = await watchdogCard();
    const held = await askModule();
    assert.deepEqual(held.watchdog, { timeout_tenths: 35, outputs: 0 });
    assert.deepEqual(shown, { dirty: true, watchdog: { timeout_tenths: 0, outputs: 0 } });
    assert.deepEqual(during, locked('Writing…'), 'the page entered again while the write ran');
  }
);
