// The firmware page in the real program with the simulated module and its boot loader: an upload from the
// file dialog to the done block with the progress on the way, Reconnect, and an upload cancelled while the
// program is still looking for the boot loader.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

// A small Intel HEX file: three data records and the end-of-file record.
const HEX_LINES = [
  ':10000000000102030405060708090A0B0C0D0E0F78',
  ':10001000101112131415161718191A1B1C1D1E1F68',
  ':0400200020212223EE',
  ':00000001FF'
];
const hexFile = join(scratchDir('firmware-file'), 'module.hex');

let module;
let session;
let page;

before(async () => {
  if (!simulator) return;
  writeFileSync(hexFile, HEX_LINES.join('\r\n') + '\r\n');
  ({ module, session, page } = await startProgramWithModule(scratchDir('firmware-data'), {
    args: ['--dialog-answer', hexFile, '--dialog-answer', hexFile]
  }));
});

after(() => endScenario(session, module));

// Notes every text the status line shows, however briefly, until `statusTexts` is read.
async function watchStatus() {
  await session.execute(`
    window.e2eStatus = [];
    const note = () => {
      const text = document.querySelector('[data-testid=flash-status]')?.textContent.trim();
      if (text && e2eStatus[e2eStatus.length - 1] !== text) e2eStatus.push(text);
    };
    window.e2eStatusObserver = new MutationObserver(note);
    e2eStatusObserver.observe(document.querySelector('main'), { subtree: true, childList: true, characterData: true });`);
}
const statusTexts = () => session.execute('e2eStatusObserver.disconnect(); return e2eStatus');

test(
  'an upload goes through the boot loader to the done block, and Reconnect leads back',
  { skip: !simulator },
  async () => {
    await page.connectTo(module.port);
    await module.command('boot-loader 3');
    // The German table is loaded now: a switch whose table is still loading (slower than the loading delay on a
    // busy machine) shows the loading screen and builds the page afresh, which would lose the done block below.
    await page.language('de');
    await page.language('en');
    await page.openPage('Firmware', '/firmware');
    await watchStatus();
    const progress = await page.recordEvents('flash://progress');
    await page.click('button', 'Flash firmware…');
    await page.waitUntil(() => page.exists('[data-testid=flash-done]'), 'the done block', 30000);
    assert.equal(await page.textOf('[data-testid=flash-done] p'), 'Done — module is rebooting.');
    // One progress event per acknowledged line; the status line shows them as fast as the page draws.
    assert.deepEqual(
      await progress.events(),
      [1, 2, 3, 4].map((current) => ({ current, total: 4 }))
    );
    const shown = await statusTexts();
    assert.equal(shown[0], 'Searching for bootloader…');
    assert.equal(shown.at(-1), 'Line 4 of 4');
    const lines = shown.slice(1).map((text) => Number(/^Line (\d) of 4$/.exec(text)?.[1]));
    assert.ok(
      lines.every((line, i) => line > 0 && (i === 0 || line > lines[i - 1])),
      shown.join(' | ')
    );
    // The boot loader took every line of the file unchanged, after ignoring three probes.
    assert.deepEqual((await module.command('records')).split(' '), HEX_LINES);
    // Three probes ignored, the fourth answered (a busy machine may let that answer come after the probe's
    // 100 ms wait, and one more probe follow).
    assert.ok(Number(await module.command('probes')) >= 4);
    assert.equal(await page.exists('[role=alert]'), false);
    await session.screenshot('page-firmware-done-en.png');
    await page.language('de');
    await page.waitText('[data-testid=flash-done] button', 'Neu verbinden');
    await session.screenshot('page-firmware-done-de.png');
    await page.language('en');

    await page.click('[data-testid=flash-done] button', 'Reconnect');
    await page.waitUntil(async () => (await page.path()) === '/', 'the module page');
    await page.waitText('[data-testid=connection-block]', 'Disconnected');
    await page.connectTo(module.port); // the module has left its boot loader and answers again
  }
);

test(
  'an upload cancelled while the boot loader is searched for ends with the notice',
  { skip: !simulator },
  async () => {
    await module.command('boot-loader never');
    await page.openPage('Firmware', '/firmware');
    await page.click('button', 'Flash firmware…');
    await page.waitText('[data-testid=flash-status]', 'Searching for bootloader…');
    // Cancel once the upload is probing (a cancel before the upload has started its search is not seen).
    await page.waitUntil(async () => Number(await module.command('probes')) >= 2, 'probes from the program');
    await page.click('[data-testid=flash-running] button', 'Cancel');
    await page.waitText('[role=alert]', 'Firmware flash cancelled.');
    assert.equal(await page.exists('[data-testid=flash-running]'), false);
    assert.equal(await page.exists('[data-testid=flash-done]'), false);
    assert.deepEqual(await module.command('records'), '');
    // The upload has closed the port: the user connects again.
    await page.waitText('[data-testid=connection-block]', 'Disconnected');
    await page.click('.app-sidebar nav a', 'Module');
    await page.connectTo(module.port);
  }
);
