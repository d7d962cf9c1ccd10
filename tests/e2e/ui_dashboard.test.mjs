// The dashboard in the real program: the first language and the kept choice, connecting to the simulated
// module, its card filled from the module's replies, the name written to it, Disconnect, and an unplugged
// module.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { consoleErrors, scratchDir } from './webdriver.mjs';
import { simulator, startModule, startProgram, stopModule } from './ui_steps.mjs';

const NEEDS_MODULE = ['Channels', 'Watchdog', 'Firmware'];

async function openProgram(args, env = {}) {
  const { session, page } = await startProgram({ args, env });
  await page.waitUntil(async () => (await page.textOf('label[for=language-select]')) !== null, 'the interface');
  return { session, page };
}

test('the first start takes the web view language and a chosen language stays after a restart', async () => {
  const dataDir = scratchDir('language');
  let { session, page } = await openProgram(['--data-dir', dataDir]);
  try {
    const webViewLanguage = await session.execute('return navigator.language');
    const first = webViewLanguage.toLowerCase().startsWith('de') ? 'de' : 'en';
    assert.equal(await session.execute("return document.querySelector('#language-select').value"), first);
    assert.equal(await page.textOf('label[for=language-select]'), first === 'de' ? 'Sprache' : 'Language');

    await page.language('de');
    await page.waitText('[data-testid=connection-block]', 'Getrennt');
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
  }

  ({ session, page } = await openProgram(['--data-dir', dataDir]));
  try {
    assert.equal(await session.execute("return document.querySelector('#language-select').value"), 'de');
    await page.waitText('[data-testid=connection-block]', 'Getrennt');
    await page.language('en');
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
  }

  // Back to English is kept as well.
  ({ session, page } = await openProgram(['--data-dir', dataDir]));
  try {
    assert.equal(await session.execute("return document.querySelector('#language-select').value"), 'en');
    await page.waitText('[data-testid=connection-block]', 'Disconnected');
  } finally {
    await session.end();
  }
});

// A German locale compiled into a scratch folder, so the web view reports a German language on a machine
// without installed locales; null where the locale sources or the compiler are missing.
function germanLocaleFolder() {
  if (!existsSync('/usr/share/i18n/locales/de_DE')) return null;
  const folder = scratchDir('locale');
  try {
    execFileSync('localedef', ['-i', 'de_DE', '-f', 'UTF-8', join(folder, 'de_DE.UTF-8')], {
      stdio: 'ignore',
      timeout: 60000
    });
  } catch {
    return null;
  }
  return folder;
}

test('a first start in a German web view shows German', async (t) => {
  const locales = germanLocaleFolder();
  if (!locales) {
    t.skip('no German locale can be made here');
    return;
  }
  const { session, page } = await openProgram(['--data-dir', scratchDir('german')], {
    LOCPATH: locales,
    LANG: 'de_DE.UTF-8',
    LC_ALL: 'de_DE.UTF-8'
  });
  try {
    assert.equal(await session.execute('return navigator.language'), 'de-DE');
    assert.equal(await session.execute("return document.querySelector('#language-select').value"), 'de');
    await page.waitText('[data-testid=connection-block]', 'Getrennt');
    await page.waitText('[data-testid=connect-view] h2', 'Verbinden');
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
  }
});

test(
  'connects, shows the module, writes its name, disconnects, and notices an unplugged module',
  { skip: !simulator },
  async () => {
    const module = await startModule();
    const { session, page } = await openProgram(['--data-dir', scratchDir('dashboard'), '--usb-port', module.port]);
    // The sidebar entry's aria-disabled.
    const entryDisabled = (entry) =>
      session.execute(
        `return [...document.querySelectorAll('.app-sidebar nav a')].find((a) => a.textContent.trim() === arguments[0])?.getAttribute('aria-disabled')`,
        [entry]
      );
    try {
      await page.waitUntil(
        async () =>
          (
            await session.execute('return [...document.querySelectorAll("#port-select option")].map((o) => o.value)')
          ).includes(module.port),
        'the simulated port in the list'
      );
      assert.ok((await page.texts('#port-select option')).includes(`${module.port} — Simulated module`));
      for (const entry of NEEDS_MODULE) {
        assert.equal(await entryDisabled(entry), 'true', `${entry} while disconnected`);
      }
      await session.screenshot('dashboard-connect-en.png');
      await page.language('de');
      await page.waitText('[data-testid=connect-view] h2', 'Verbinden');
      await session.screenshot('dashboard-connect-de.png');
      await page.language('en');

      const recorder = await page.recordLines();
      await page.choose('#port-select', module.port);
      await page.click('[data-testid=connect-view] button', 'Connect');
      await page.waitText('[data-testid=module-heading]', 'E8RB');
      await page.waitText('[data-testid=serial-text]', 'BC:9A:78:56:34:12');
      await page.waitText('[data-testid=firmware-text]', 'v2.07');
      await page.waitUntil(
        async () => (await session.execute("return document.querySelector('#module-name').value")) === 'Halle 3',
        'the name'
      );
      await page.waitUntil(
        async () => (await page.textOf('[data-testid=connection-block]'))?.startsWith(module.port),
        'the port in the sidebar'
      );
      for (const entry of NEEDS_MODULE) {
        assert.equal(await entryDisabled(entry), null, `${entry} while connected`);
      }
      // The module reports no input or output set: every cell is grey. Then the module's inputs and outputs
      // change, and it reports them: exactly the set bits light up.
      const litCells = () =>
        session.execute(
          `return [...document.querySelectorAll('[data-testid^=cell-]')].filter((c) => c.dataset.lit === 'true').map((c) => c.dataset.testid)`
        );
      assert.equal(await session.execute(`return document.querySelectorAll('[data-testid^=cell-]').length`), 16);
      assert.deepEqual(await litCells(), []);
      for (const [command, lit] of [
        ['inputs 5', ['cell-I0', 'cell-I2']],
        ['outputs 130', ['cell-I0', 'cell-I2', 'cell-O1', 'cell-O7']],
        ['inputs 136', ['cell-I3', 'cell-I7', 'cell-O1', 'cell-O7']],
        ['outputs 0', ['cell-I3', 'cell-I7']]
      ]) {
        await module.command(command);
        await page.waitUntil(
          async () => (await litCells()).join() === lit.join(),
          `lit cells ${lit.join(' ')} after "${command}"`
        );
      }

      await session.screenshot('dashboard-module-en.png');
      await page.language('de');
      await page.waitText('[data-testid=module-view] dt', 'Seriennummer');
      await session.screenshot('dashboard-module-de.png');
      await page.language('en');

      // The new name goes to the module, which reports it back.
      await recorder.clear();
      await page.type('#module-name', 'Presse 7');
      // "Saved" shows for a short while only: an observer notes it, however slow the polling is.
      await session.execute(`
      window.e2eSawSaved = false;
      const card = document.querySelector('[data-testid=module-view]');
      new MutationObserver(() => {
        if ([...card.querySelectorAll('span')].some((s) => s.textContent.trim() === 'Saved')) e2eSawSaved = true;
      }).observe(card, { subtree: true, childList: true, characterData: true });`);
      await page.click('[data-testid=module-view] button', 'Write');
      await page.waitUntil(() => session.execute('return window.e2eSawSaved'), '"Saved"');
      const lines = await page.waitUntil(async () => {
        const seen = (await recorder.lines()).map((line) => (typeof line === 'string' ? line : JSON.stringify(line)));
        return seen.some((line) => line.includes('NPresse 7')) && seen;
      }, 'the module to report the new name');
      assert.deepEqual(lines.filter((line) => /^"?N/.test(line)).length, 1, lines.join(' | '));
      assert.equal(await session.execute("return document.querySelector('#module-name').value"), 'Presse 7');
      assert.equal(await page.exists('[data-testid=module-view] button', 'Discard'), false);

      // Disconnect: back to the connect view at "/".
      await page.click('a', 'Channels');
      await page.waitUntil(async () => (await page.path()).startsWith('/channels'), 'the channels page');
      await page.click('[data-testid=connection-block] button', 'Disconnect');
      await page.waitUntil(async () => (await page.path()) === '/', 'the way back to "/"');
      await page.waitText('[data-testid=connection-block]', 'Disconnected');
      assert.equal(await page.exists('[data-testid=connect-view]'), true);

      // Unplugged: the module goes away while connected.
      await page.connectTo(module.port);
      await page.openPage('Watchdog', '/watchdog');
      await stopModule(module, 'SIGKILL');
      await page.waitText('[data-testid=connection-block]', 'Disconnected');
      for (const entry of NEEDS_MODULE) {
        assert.equal(await entryDisabled(entry), 'true', `${entry} after unplugging`);
      }
      assert.deepEqual(consoleErrors(session), []);
    } finally {
      await session.end();
      await stopModule(module);
    }
  }
);
