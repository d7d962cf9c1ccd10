// The pages in the real program with the simulated module: channels and watchdog written to the module, the
// configurations (save, load, presets, delete, import, conversion of an old file, the duplicate-name notice),
// the report against the module's values, and every page in both languages.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

const folder = scratchDir('pages');
const importFile = join(folder, 'imported.json');
const legacyFile = join(folder, 'old-press.cfg');

const IMPORTED_CHANNEL = {
  func: 'blink',
  inputs: 6,
  t1: { value: 3, base: 's' },
  t2: { value: 250, base: 'ms' },
  negate: 0
};
const NULL_CHANNEL = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };

// An old ".cfg" image: the module name at 73, then eight records of 8 bytes from 93 (channel 1 direct on I0).
function legacyImage(name) {
  const image = Buffer.alloc(985);
  image.write(name, 73, 'latin1');
  image[93 + 8 + 0] = 1;
  image[93 + 8 + 1] = 1;
  return image;
}

let module;
let session;
let page;
let lines;

before(async () => {
  if (!simulator) return;
  writeFileSync(
    importFile,
    JSON.stringify({
      version: 1,
      module_name: 'Imported',
      channels: [
        NULL_CHANNEL,
        NULL_CHANNEL,
        NULL_CHANNEL,
        IMPORTED_CHANNEL,
        NULL_CHANNEL,
        NULL_CHANNEL,
        NULL_CHANNEL,
        NULL_CHANNEL
      ],
      watchdog: { timeout_tenths: 0, outputs: 0 }
    })
  );
  writeFileSync(legacyFile, legacyImage('Old Press'));
  ({ module, session, page } = await startProgramWithModule(scratchDir('pages-data'), {
    args: ['--dialog-answer', importFile, '--dialog-answer', legacyFile, '--dialog-answer', legacyFile]
  }));
  lines = await page.recordLines();
  await page.connectTo(module.port);
});

after(() => endScenario(session, module));

// The button labelled `label` in the stored configuration named `name`.
async function rowButton(name, label) {
  await session.execute(`for (const row of document.querySelectorAll('[data-testid=stored-row]'))
    row.dataset.e2eName = row.querySelector('td').textContent.trim();`);
  return `[data-testid=stored-row][data-e2e-name="${name}"] button[aria-label="${label}"]`;
}

const dirtyMarks = () =>
  session.execute(
    `return [...document.querySelectorAll('[data-testid^=channel-]')].map((c) => c.dataset.dirty === 'true')`
  );
const received = async (letter) => (await lines.lines()).filter((line) => line.startsWith(letter));

test('two edited channels are written, then the watchdog', { skip: !simulator }, async () => {
  await page.openChannels();
  await page.choose('[data-testid=channel-2] select', 'direct');
  await page.click('[data-testid=input-5-3]');
  await page.waitUntil(
    async () => (await dirtyMarks()).join() === [false, false, true, false, false, true, false, false].join(),
    'dirty marks on cards 2 and 5'
  );
  await session.screenshot('pages-channels-dirty-en.png');

  // Every label the button shows, from the text node's old values.
  await session.execute(`
    const button = document.querySelector('[data-testid=write-channels]');
    window.e2eLabels = [];
    window.e2eLabelObserver = new MutationObserver((records) => {
      for (const r of records) if (r.type === 'characterData') e2eLabels.push(r.oldValue.trim());
    });
    e2eLabelObserver.observe(button, { subtree: true, characterData: true, characterDataOldValue: true });`);
  await lines.clear();
  const progress = await page.recordEvents('module://write-progress');
  await page.click('[data-testid=write-channels]');
  // The edits are committed when the write has ended: then the cards are clean and the label is back.
  await page.waitUntil(
    async () =>
      !(await dirtyMarks()).some(Boolean) && (await page.textOf('[data-testid=write-channels]')) === 'Write & reboot',
    'the write to end',
    20000
  );
  assert.equal(await session.execute(`return document.querySelector('[data-testid=write-channels]').disabled`), true);
  const labels = (await session.execute('e2eLabelObserver.disconnect(); return e2eLabels')).filter(
    (l, i, all) => l !== all[i - 1]
  );
  // Every step of the write reached the page; the label shows them as fast as the page draws (a busy machine
  // may draw "Writing channel 2…" and "Writing channel 5…" in one go), in their order and ending with the reboot.
  assert.deepEqual(await progress.events(), [
    { kind: 'writing', index: 2 },
    { kind: 'writing', index: 5 },
    { kind: 'rebooting' },
    { kind: 'done' }
  ]);
  const steps = ['Write & reboot', 'Writing channel 2…', 'Writing channel 5…', 'Rebooting…'];
  assert.equal(labels[0], steps[0], labels.join(' | '));
  assert.equal(labels.at(-1), 'Rebooting…', labels.join(' | '));
  assert.ok(
    labels.every((label, i) => i === 0 || steps.indexOf(label) > steps.indexOf(labels[i - 1])),
    labels.join(' | ')
  );
  assert.deepEqual(await dirtyMarks(), Array(8).fill(false));
  // The module confirmed exactly the two channels, each with the edited image.
  const confirmed = await received('Z');
  assert.equal(confirmed.length, 2, confirmed.join(' | '));
  assert.match(confirmed[0], /^Z2@A/); // function "direct"
  assert.match(confirmed[1], /^Z5@@@H/); // input 3 only

  await page.openWatchdog();
  await page.type('#watchdog-timeout', '3.3', 'change');
  await page.waitUntil(
    async () => (await page.attribute('[data-testid=watchdog-card]', 'data-dirty')) === 'true',
    'the dirty watchdog'
  );
  await page.click('[data-testid=watchdog-outputs] button', 'O4');
  await lines.clear();
  await page.click('[data-testid=write-watchdog]');
  await page.waitUntil(async () => (await received('D')).length === 1, 'the module to confirm the watchdog');
  assert.equal((await received('D'))[0], 'DBCA@'); // 35 tenths, output 4
  await page.waitUntil(
    async () => (await page.attribute('[data-testid=watchdog-card]', 'data-dirty')) === 'false',
    'the clean watchdog'
  );
});

test(
  'configurations: save, load a preset, delete on confirmation, import, convert, duplicate name',
  { skip: !simulator },
  async () => {
    await page.openPage('Configurations', '/configs');
    await page.waitUntil(() => page.exists('[data-testid=save-card] input'), 'the save field');
    await page.type('[data-testid=save-card] input', 'Line A');
    await page.click('[data-testid=save-card] button', 'Save');
    const storedNames = () => page.texts('[data-testid=stored-row] td:first-child');
    await page.waitUntil(async () => (await storedNames()).includes('Line A'), 'the saved configuration in the list');

    // A preset goes into the editor: the channels page shows what differs from the module.
    await page.waitUntil(async () => (await page.texts('[data-testid=preset-row]')).length > 0, 'the presets');
    await page.click('[data-testid=preset-row] button');
    await page.waitUntil(async () => (await page.path()).startsWith('/channels'), 'the channels page');
    await page.waitUntil(async () => (await dirtyMarks()).some(Boolean), 'dirty marks');
    await page.click('button', 'Discard');
    await page.waitUntil(async () => !(await dirtyMarks()).some(Boolean), 'the edits discarded');

    // Delete asks first: No keeps the entry, Yes removes it.
    await page.openPage('Configurations', '/configs');
    await page.waitUntil(async () => (await storedNames()).includes('Line A'), 'the list');
    await page.clickLater(await rowButton('Line A', 'Delete'));
    assert.equal(await page.alertText(), 'Delete saved configuration "Line A"?');
    await page.dismissAlert();
    assert.deepEqual(await storedNames(), ['Line A']);
    await page.clickLater(await rowButton('Line A', 'Delete'));
    assert.equal(await page.alertText(), 'Delete saved configuration "Line A"?');
    await page.acceptAlert();
    await page.waitUntil(async () => (await storedNames()).length === 0, 'the entry removed');

    // Import: the file from the scripted dialog, the name from the prompt.
    await page.clickLater('button', 'Import');
    assert.equal(await page.alertText(), 'Configuration name:');
    await page.acceptAlert('From file');
    await page.waitUntil(async () => (await storedNames()).includes('From file'), 'the imported configuration');

    // Conversion of an old file: stored under the module name it holds; a second time, the notice.
    await page.clickLater('button', 'Convert .cfg');
    await page.waitUntil(async () => (await storedNames()).includes('Old Press'), 'the converted configuration');
    await page.clickLater('button', 'Convert .cfg');
    assert.equal(
      await page.alertText(),
      'A configuration named "Old Press" already exists. Please choose a different name.'
    );
    await page.acceptAlert();
    await page.waitUntil(
      async () =>
        (await session.execute(
          `return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Import').disabled`
        )) === false,
      'the page to be idle'
    );
    assert.deepEqual((await storedNames()).sort(), ['From file', 'Old Press']);

    // The imported values reach the editor.
    await page.click(
      await rowButton('From file', 'Apply this config to the editor; review on Channels and Watchdog, then Write')
    );
    await page.waitUntil(async () => (await page.path()).startsWith('/channels'), 'the channels page');
    await page.waitUntil(
      async () =>
        (await session.execute(`return document.querySelector('[data-testid=channel-3] select').value`)) === 'blink',
      'the imported channel'
    );
    await page.click('button', 'Discard');
    await page.waitUntil(async () => !(await dirtyMarks()).some(Boolean), 'the edits discarded');
  }
);

test('the report shows the module as it answered', { skip: !simulator }, async () => {
  await page.openPage('Module', '/');
  await page.click('button', 'Protocol');
  await page.waitUntil(async () => (await page.path()).startsWith('/protocol'), 'the report');
  await page.waitUntil(() => page.exists('[data-testid=report-watchdog]'), 'the report sections');
  const header = await page.texts('[data-testid=report-header] dd');
  assert.deepEqual(header, ['E8RB', 'BC:9A:78:56:34:12', 'v2.07', 'Halle 3']);
  const channels = await page.cells('[data-testid=report-channels] tbody tr');
  // What the module confirmed: channel 2 direct, channel 5 on input 3, the rest as the module started.
  const unused = (index) => [`O${index}`, 'None', '—', '—', '—'];
  assert.deepEqual(channels, [
    unused(0),
    unused(1),
    ['O2', 'Direct', '—', '—', '—'],
    unused(3),
    unused(4),
    ['O5', 'None', 'I3', '—', '—'],
    unused(6),
    unused(7)
  ]);
  const mapping = await page.cells('[data-testid=report-mapping] tbody tr');
  assert.deepEqual(
    mapping,
    [0, 1, 2, 3, 4, 5, 6, 7].map((input) => [`I${input}`, input === 3 ? 'O5' : 'None'])
  );
  const watchdog = await page.texts('[data-testid=report-watchdog] dd');
  assert.deepEqual(watchdog, ['3.5 s', 'O4']);
});

test('every page in English and German', { skip: !simulator }, async () => {
  for (const language of ['en', 'de']) {
    await page.language(language);
    const entries = await session.execute(
      `return [...document.querySelectorAll('.app-sidebar nav a')].map((a) => [a.textContent.trim(), a.getAttribute('href')])`
    );
    for (const [entry, href] of entries) {
      await page.click('.app-sidebar nav a', entry);
      const name = href.replace(/^\.?\/?/, '') || 'dashboard';
      await page.waitUntil(
        async () => (await page.path()) === (name === 'dashboard' ? '/' : `/${name}`),
        `the ${name} page`
      );
      await page.waitUntil(async () => (await page.textOf('main, body'))?.length > 0, 'content');
      await session.screenshot(`page-${name}-${language}.png`);
    }
    await page.click('.app-sidebar nav a', entries[0][0]);
    await page.waitUntil(async () => (await page.path()) === '/', 'the module page');
    await page.click('button', language === 'de' ? 'Protokoll' : 'Protocol');
    await page.waitUntil(() => page.exists('[data-testid=report-watchdog]'), 'the report');
    await session.screenshot(`page-protocol-${language}.png`);
  }
  await page.language('en');
});
