// A write that outlives its link, in the real program with two simulated modules: "Write & reboot" on module A,
// and while A restarts the user disconnects and connects module B. A's write then ends successfully on B's link;
// what it sent belongs to A: B's cards stay clean with B's own values, and the report shows what B holds.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startModule, startProgram, stopModule } from './ui_steps.mjs';

const FUNCS = ['null', 'direct', 'anzug', 'abfall', 'blink', 'period', 'puls', 'puls0', 'cross'];
const BASES = ['ms', 's', 'min', 'h'];

// Module B's channels as images [func, inputs, t1 value, t1 base, t2 value, t2 base, reserved, negate], and the
// report's row of each (output, function, inputs, t1, t2).
const B_CHANNELS = [
  [
    [1, 0x01, 0, 1, 0, 1, 0, 0],
    ['O0', 'Direct', 'I0', '—', '—']
  ],
  [
    [2, 0x02, 5, 1, 0, 1, 0, 0],
    ['O1', 'Turn-on delay', 'I1', '5 s', '—']
  ],
  [
    [4, 0x0c, 3, 0, 7, 0, 0, 0x08],
    ['O2', 'Blink (pulse / pause)', 'I2, ¬I3', '300 ms', '700 ms']
  ],
  [
    [3, 0x08, 2, 2, 0, 1, 0, 0],
    ['O3', 'Turn-off delay', 'I3', '2 min', '—']
  ],
  [
    [5, 0x10, 1, 1, 4, 1, 0, 0],
    ['O4', 'Period (pulse / period)', 'I4', '1 s', '4 s']
  ],
  [
    [6, 0x20, 9, 1, 0, 1, 0, 0],
    ['O5', 'On-pulse', 'I5', '9 s', '—']
  ],
  [
    [7, 0x40, 1, 3, 0, 1, 0, 0],
    ['O6', 'Off-pulse', 'I6', '1 h', '—']
  ],
  [
    [8, 0x80, 0, 1, 0, 1, 0, 0],
    ['O7', 'Remote / cross', 'I7', '—', '—']
  ]
];

const channelOf = ([func, inputs, t1, t1Base, t2, t2Base, , negate]) => ({
  func: FUNCS[func],
  inputs,
  t1: { value: t1, base: BASES[t1Base] },
  t2: { value: t2, base: BASES[t2Base] },
  negate
});

let moduleA;
let moduleB;
let session;
let page;
let progress;
let disconnected;

before(async () => {
  if (!simulator) return;
  moduleA = await startModule();
  moduleB = await startModule();
  for (const [index, [image]] of B_CHANNELS.entries()) await moduleB.command(`channel ${index} ${image.join(' ')}`);
  ({ session, page } = await startProgram({
    args: ['--data-dir', scratchDir('link-switch-data'), '--usb-port', moduleA.port, '--usb-port', moduleB.port]
  }));
  progress = await page.recordEvents('module://write-progress');
  disconnected = await page.recordEvents('serial://disconnected');
  await page.connectTo(moduleA.port);
  await session.command('POST', '/timeouts', { script: 35000 }); // the write and the switch run in one script
});

after(async () => {
  try {
    await endScenario(session, moduleA);
  } finally {
    if (moduleB) await stopModule(moduleB);
  }
});

// "Write & reboot" on the channel page, then at once to the dashboard (while the channel lines go out, half a
// second each); as soon as the module restarts ("rebooting"), Disconnect in the sidebar, B chosen and connected,
// all within the page, so that it happens within A's reboot pause. Answers how long the switch took and whether
// A's write had ended by the time B was connected.
const writeThenSwitchTo = (port) =>
  session.executeAsync(
    `
    const [port, done] = [arguments[0], arguments[arguments.length - 1]];
    const until = async (check, what) => {
      for (const end = performance.now() + 10000; performance.now() < end; await new Promise((r) => setTimeout(r, 5))) {
        const found = check();
        if (found) return found;
      }
      throw new Error('timed out waiting for ' + what);
    };
    const enabled = (css, label) => [...document.querySelectorAll(css)].find((e) => e.textContent.trim() === label && !e.disabled);
    const progress = () => e2eEvents['module://write-progress'].map((event) => event.kind);
    (async () => {
      (await until(() => enabled('[data-testid=write-channels]', 'Write & reboot'), 'Write & reboot')).click();
      await until(() => progress().includes('writing'), 'the write to start');
      (await until(() => enabled('.app-sidebar nav a', 'Module'), 'the dashboard entry')).click();
      await until(() => document.querySelector('[data-testid=module-view]'), 'the dashboard');
      await until(() => progress().includes('rebooting'), 'the module to restart');
      const start = performance.now();
      (await until(() => enabled('[data-testid=connection-block] button', 'Disconnect'), 'Disconnect')).click();
      await until(() => e2eEvents['serial://disconnected'].length > 0, 'the old link to end');
      const select = await until(() => {
        const s = document.querySelector('#port-select');
        return s && [...s.options].some((o) => o.value === port) && s;
      }, 'the port list');
      select.value = port;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      (await until(() => enabled('[data-testid=connect-view] button', 'Connect'), 'Connect')).click();
      // Connected (the sidebar names B's port): B's values follow as the module answers "Q".
      await until(() => document.querySelector('[data-testid=connection-block] .font-mono')?.textContent.trim() === port, 'the link to B');
      done({ ms: Math.round(performance.now() - start), writeEnded: progress().includes('done') });
    })().catch((error) => done({ error: String(error) }));`,
    [port],
    40000
  );

async function openChannels() {
  await page.openPage('Channels', '/channels');
  await page.waitUntil(
    async () => {
      const shown = await page.channelCards();
      return shown.length === 8 && !shown[0].locked;
    },
    'the eight cards, unlocked',
    30000
  );
}

// How many times the switch is tried: on a machine too busy to switch within the module's reboot pause, the
// write ends before B is there, which shows nothing; then back to A and once more.
const ATTEMPTS = 5;
const CHANGED = [2, 3, 4];

test('a write that ends after a switch to another module commits nothing onto it', { skip: !simulator }, async (t) => {
  let switched;
  for (let attempt = 1; attempt <= ATTEMPTS; attempt++) {
    await openChannels();
    // Channel 2 gets input 0; so do 3 and 4, so that the page is on the dashboard, idle, when the module restarts.
    for (const index of CHANGED) await page.click(`[data-testid=input-${index}-0]`);
    await page.waitUntil(
      async () => (await page.channelCards()).filter((card) => card.dirty).length === CHANGED.length,
      'the changed channels dirty'
    );
    await progress.clear();
    await disconnected.clear();
    switched = await writeThenSwitchTo(moduleB.port);
    assert.equal(switched.error, undefined);
    t.diagnostic(
      `attempt ${attempt}: Disconnect to connected to B in ${switched.ms} ms, A's write ${switched.writeEnded ? 'had ended' : 'still ran'}`
    );
    if (!switched.writeEnded) break;
    await page.click('[data-testid=connection-block] button', 'Disconnect');
    await page.connectTo(moduleA.port);
  }
  assert.equal(switched.writeEnded, false, `B was never connected while A's write still ran (${ATTEMPTS} attempts)`);

  // A's write ends on B's link; then B's cards show B, all clean.
  await page.waitUntil(
    async () => (await progress.events()).some((event) => event.kind === 'done'),
    "A's write to end",
    30000
  );
  await openChannels();
  const shown = await page.channelCards();
  assert.deepEqual(
    shown.map(({ dirty, channel }) => ({ dirty, channel })),
    B_CHANNELS.map(([image]) => ({ dirty: false, channel: channelOf(image) }))
  );

  // A took its channels and the reboot; B was asked for its values and nothing else.
  const receivedA = (await moduleA.command('received').then(JSON.parse)).map((line) => line.slice(0, 2));
  const written = [...CHANGED.map((index) => `z${index}`), 'X'];
  assert.deepEqual(receivedA.slice(-written.length), written);
  assert.ok(
    receivedA.every((line) => line === 'Q' || written.includes(line)),
    JSON.stringify(receivedA)
  );
  assert.deepEqual([...new Set(JSON.parse(await moduleB.command('received')))], ['Q']);

  // The report describes B as B holds it.
  await page.openReport();
  const rows = await page.cells('[data-testid=report-channels] tbody tr');
  assert.deepEqual(
    rows,
    B_CHANNELS.map(([, row]) => row)
  );
});
