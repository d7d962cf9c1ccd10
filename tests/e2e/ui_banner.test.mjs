// The error banner in the real program: wherever an error occurs, the banner is inside the window and nothing
// lies over it: on the dashboard, which fills the content area (module view and connect view), and at the end
// of a configurations page longer than the window, where it must not hide the button the user just pressed.
// The banner's screenshots go to the artifacts folder.
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule, stopModule } from './ui_steps.mjs';

const dataDir = scratchDir('banner-data');
const configsDir = join(dataDir, 'configs');
const STORED = ['Line 1', 'Line 2', 'Line 3', 'Line 4', 'Line 5', 'Line 6', 'Line 7'];

const NULL_CHANNEL = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };

let module;
let session;
let page;

function writeStored(name) {
  const config = {
    version: 1,
    module_name: name,
    channels: Array(8).fill(NULL_CHANNEL),
    watchdog: { timeout_tenths: 0, outputs: 0 }
  };
  writeFileSync(join(configsDir, `${name}.json`), JSON.stringify(config, null, 2));
}

before(async () => {
  if (!simulator) return;
  mkdirSync(configsDir, { recursive: true });
  for (const name of STORED) writeStored(name);
  ({ module, session, page } = await startProgramWithModule(dataDir));
});

after(() => endScenario(session, module));

// Waits for the banner to read `text`, then checks that the window shows all of it.
async function assertBannerInView(text, where) {
  await page.waitText('.app-toast', text);
  const banner = await page.placement('.app-toast');
  const { innerWidth, innerHeight } = banner;
  assert.ok(
    banner.top >= 0 && banner.left >= 0 && banner.bottom <= innerHeight && banner.right <= innerWidth,
    `${where}: the banner at ${JSON.stringify(banner)} lies outside the window`
  );
  assert.ok(banner.uncovered, `${where}: something lies over the banner`);
  return banner;
}

test(
  'on the dashboard: a module line that cannot be read, in the module view and after the module is gone',
  { skip: !simulator },
  async () => {
    await page.connectTo(module.port);
    await module.command('line Iq'); // an inputs line whose nibble text has an odd length
    await assertBannerInView('hex decode failed: expected an even number of hex characters, got 1', 'module view');
    await session.screenshot('banner-module-view-en.png');

    // Unplugged: the connect view comes back, and the text stays until the next operation.
    await stopModule(module, 'SIGKILL');
    await page.waitUntil(() => page.exists('[data-testid=connect-view]'), 'the connect view');
    await assertBannerInView('hex decode failed: expected an even number of hex characters, got 1', 'connect view');
    await session.screenshot('banner-connect-view-en.png');
  }
);

// Tags the stored rows with their names; the Delete button of the entry named `name`.
async function deleteButtonOf(name) {
  await session.execute(`for (const row of document.querySelectorAll('[data-testid=stored-row]'))
    row.dataset.e2eName = row.querySelector('td').textContent.trim();`);
  return `[data-testid=stored-row][data-e2e-name="${name}"] button[aria-label="Delete"]`;
}

// Deletes the entry named `name` after its file has gone behind the page's back, so the delete fails.
async function failedDelete(name) {
  const button = await deleteButtonOf(name);
  rmSync(join(configsDir, `${name}.json`));
  await page.clickLater(button);
  assert.equal(await page.alertText(), `Delete saved configuration "${name}"?`);
  await page.acceptAlert();
  return button;
}

const storedNames = () => page.texts('[data-testid=stored-row] td:first-child');

test('on a configurations page longer than the window: a failed delete', { skip: !simulator }, async () => {
  await page.openPage('Configurations', '/configs');
  await page.waitUntil(async () => (await storedNames()).length === STORED.length, 'the seven stored entries');
  assert.ok(
    await session.execute(
      `const main = document.querySelector('.app-main'); return main.scrollHeight > main.clientHeight`
    ),
    'the page is longer than the window'
  );
  await failedDelete('Line 4');
  await assertBannerInView('Saved configuration "Line 4" not found.', 'configurations');
  await session.screenshot('banner-configs-en.png');
});

test('the banner does not hide the button just pressed at the bottom of the window', { skip: !simulator }, async () => {
  // More entries, so that the last one's Delete button can be brought to the window's bottom edge.
  for (let number = 8; number <= 14; number++) writeStored(`Line ${number}`);
  await page.openPage('Module', '/');
  await page.openPage('Configurations', '/configs');
  await page.waitUntil(async () => (await storedNames()).length === 13, 'the thirteen stored entries');
  const last = (await storedNames()).at(-1);
  const button = await deleteButtonOf(last);
  await session.execute(
    `
    const main = document.querySelector('.app-main');
    main.scrollTop += document.querySelector(arguments[0]).getBoundingClientRect().bottom - (main.getBoundingClientRect().bottom - 4);`,
    [button]
  );
  const before = await page.placement(button);
  assert.ok(
    before.bottom > before.innerHeight - 40 && before.bottom <= before.innerHeight && before.uncovered,
    `the Delete button at ${JSON.stringify(before)} is not at the bottom of the window`
  );

  await failedDelete(last);
  const banner = await assertBannerInView(`Saved configuration "${last}" not found.`, 'configurations, scrolled');
  const after = await page.placement(button);
  assert.ok(
    after.top >= 0 && after.bottom <= banner.top && after.uncovered,
    `the banner at ${JSON.stringify(banner)} hides the Delete button at ${JSON.stringify(after)}`
  );
  await session.screenshot('banner-configs-bottom-en.png');
});
