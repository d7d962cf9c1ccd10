// One write to the module at a time, in the real program with the simulated module: while "Write & reboot" runs
// (its channel line, "X", and the pause while the module restarts) the watchdog's and the name's Write are
// disabled although both are edited, and nothing but the channel line and "X" reaches the module. The module
// holds the link with its flow control (XOFF) at first, so the write is still running however slow this machine
// is. Once the write has ended, the edits wait dirty and the watchdog's Write sends its line.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

const WRITE_CHANNELS = '[data-testid=write-channels]';
const WRITE_WATCHDOG = '[data-testid=write-watchdog]';
const WRITE_NAME = '#module-name + div button[aria-label=Write]';

let module;
let session;
let page;
let progress;

before(async () => {
  if (!simulator) return;
  ({ module, session, page } = await startProgramWithModule(scratchDir('one-write-data')));
  progress = await page.recordEvents('module://write-progress');
  await page.connectTo(module.port);
});

after(() => endScenario(session, module));

const received = async () => JSON.parse(await module.command('received'));
const disabled = (css) => session.execute(`return document.querySelector(arguments[0])?.disabled ?? null`, [css]);
const watchdogDirty = () => page.attribute('[data-testid=watchdog-card]', 'data-dirty');

test(
  'while "Write & reboot" runs no other Write can be pressed, and only its lines reach the module',
  { skip: !simulator },
  async () => {
    await page.openWatchdog();
    await page.type('#watchdog-timeout', '3.3', 'change');
    await page.waitUntil(async () => (await watchdogDirty()) === 'true', 'the dirty watchdog');
    assert.equal(await disabled(WRITE_WATCHDOG), false);
    await page.openChannels();
    await page.click('[data-testid=input-1-0]');
    await page.waitUntil(
      async () =>
        (await session.execute(`return document.querySelector('[data-testid=channel-1]').dataset.dirty`)) === 'true',
      'channel 1 dirty'
    );
    const before = (await received()).length;
    await progress.clear();

    const during = {};
    await module.command('hold');
    try {
      await page.click(WRITE_CHANNELS);
      await page.waitText(WRITE_CHANNELS, 'Writing channel 1…');
      // The name, edited on the dashboard meanwhile.
      await page.openPage('Module', '/');
      await page.waitUntil(() => page.exists('#module-name'), 'the name field');
      await page.type('#module-name', 'Halle 4');
      await page.waitUntil(() => page.exists(WRITE_NAME), "the name's Write");
      during.name = await disabled(WRITE_NAME);
      await page.openWatchdog();
      during.watchdog = { disabled: await disabled(WRITE_WATCHDOG), dirty: await watchdogDirty() };
      // From now on, at each step of the write: can the watchdog's Write be pressed?
      await session.executeAsync(
        `
      const [write, done] = [arguments[0], arguments[arguments.length - 1]];
      window.e2eWatchdogWrite = [];
      window.__shell.listen('module://write-progress', (payload) =>
        e2eWatchdogWrite.push({ kind: payload.kind, disabled: document.querySelector(write)?.disabled ?? null })
      ).then(() => done(true));`,
        [WRITE_WATCHDOG]
      );
      // What the user tries: the watchdog's Write, as a click.
      await session.execute(`document.querySelector(arguments[0])?.click()`, [WRITE_WATCHDOG]);
    } finally {
      await module.command('release');
    }

    // The write has ended (with its pause) once the module is reported back from its reboot and the watchdog's
    // Write can be pressed again (or, had a watchdog write gone out meanwhile, the watchdog is clean).
    await page.waitUntil(
      async () =>
        (await progress.events()).some((event) => event.kind === 'done') &&
        ((await disabled(WRITE_WATCHDOG)) === false || (await watchdogDirty()) === 'false'),
      'the channel write to end',
      30000
    );
    const seenSteps = await session.execute('return window.e2eWatchdogWrite');
    const lines = (await received()).slice(before);

    assert.deepEqual(during, { name: true, watchdog: { disabled: true, dirty: 'true' } });
    assert.deepEqual(
      lines.map((line) => line.slice(0, 2)),
      ['z1', 'X'],
      'what reached the module during the write'
    );
    assert.deepEqual(seenSteps, [
      { kind: 'rebooting', disabled: true },
      { kind: 'done', disabled: true }
    ]);
    assert.equal(await disabled(WRITE_WATCHDOG), false);
    assert.equal(await watchdogDirty(), 'true');

    // Now the watchdog is written, and the name's Write can be pressed again.
    await page.click(WRITE_WATCHDOG);
    await page.waitUntil(async () => (await watchdogDirty()) === 'false', 'the watchdog written');
    assert.deepEqual(
      (await received()).slice(before).map((line) => line.slice(0, 2)),
      ['z1', 'X', 'dB']
    );
    await page.openPage('Module', '/');
    await page.waitUntil(() => page.exists(WRITE_NAME), "the name's Write");
    assert.equal(await disabled(WRITE_NAME), false);
  }
);
