// Long texts without spaces in the real program, at the window's 1280 × 800, in English and German: port paths
// of about 190 characters in the port list, in a failed connect's notice and in the sidebar; a module whose model,
// firmware and name run to 150 characters; a stored configuration named "Long" and 150 "x", which also matches
// the module and so is named on the report; and a save under a 300-character name, which the store refuses with
// the system's "File name too long". Each stays inside its box: the content area never scrolls sideways, every
// button lies inside the window, and each text lies inside the element that holds it (wrapped), or is cut with
// an ellipsis and whole in its tooltip. Screenshots of each go to the artifacts folder.
import assert from 'node:assert/strict';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startModule, startProgram } from './ui_steps.mjs';

const LONG_STORED = `Long${'x'.repeat(150)}`;
const TOO_LONG = `Long${'x'.repeat(296)}`;
const LONG_WORD = 'E8RB' + 'y'.repeat(146);
const LANGUAGES = ['en', 'de'];
const TEXTS = {
  en: {
    connect: 'Connect',
    module: 'Module',
    configs: 'Configurations',
    save: 'Save',
    protocol: 'Protocol',
    internal: 'Internal error: ',
    couldNotConnect: 'Could not connect: Could not open '
  },
  de: {
    connect: 'Verbinden',
    module: 'Modul',
    configs: 'Konfigurationen',
    save: 'Speichern',
    protocol: 'Protokoll',
    internal: 'Interner Fehler: ',
    couldNotConnect: 'Verbindung fehlgeschlagen: Konnte '
  }
};

// The module as the simulated one starts: every channel unused, the watchdog off. Stored so, it matches.
const NULL_CHANNEL = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };
const MODULE_CONFIG = {
  version: 1,
  module_name: 'Halle 3',
  channels: Array(8).fill(NULL_CHANNEL),
  watchdog: { timeout_tenths: 0, outputs: 0 }
};

const folder = scratchDir('long-names');
const dataDir = join(folder, 'data');
// Two ports with long paths: one that leads to the simulated module, one that is not there.
const longPort = join(folder, `ttyUSB-by-id-usb-Relvo_Serial_Adapter_${'0'.repeat(110)}`);
const missingPort = join(folder, `ttyUSB-by-path-pci-0000_00_14_0-usb-0_${'9'.repeat(110)}`);

let module;
let session;
let page;

before(async () => {
  if (!simulator) return;
  mkdirSync(join(dataDir, 'configs'), { recursive: true });
  for (const name of [LONG_STORED, 'Line 1']) {
    writeFileSync(
      join(dataDir, 'configs', `${name}.json`),
      JSON.stringify({ ...MODULE_CONFIG, module_name: name }, null, 2)
    );
  }
  module = await startModule();
  symlinkSync(module.port, longPort);
  ({ session, page } = await startProgram({
    args: ['--data-dir', dataDir, '--usb-port', longPort, '--usb-port', missingPort]
  }));
  const { width, height } = await session.execute('return { width: innerWidth, height: innerHeight }');
  assert.deepEqual({ width, height }, { width: 1280, height: 800 }, 'the window has its minimum size');
});

after(() => endScenario(session, module));

// What does not fit, as a list of findings (empty when all fits):
// - the content area or the sidebar is wider inside than outside (it would scroll sideways);
// - a shown button reaches past the window's left or right edge;
// - a box's content is wider than the box (a text that runs out of its cell, card, banner or notice), unless
//   the box cuts it with an ellipsis, and then its tooltip holds the whole text;
// - a text's own line boxes reach past the element that holds it.
// Form fields scroll their own text and are left out; a drop-down's box must lie inside its parent.
const FINDINGS = `
  const findings = [];
  const name = (el) => el.tagName.toLowerCase() + (el.dataset.testid ? '[' + el.dataset.testid + ']' : '') +
    (el.className && typeof el.className === 'string' ? '.' + el.className.trim().split(/\\s+/).slice(0, 3).join('.') : '');
  const areas = [document.querySelector('.app-main'), document.querySelector('.app-sidebar')];
  for (const area of areas) {
    if (area.scrollWidth > area.clientWidth) findings.push(name(area) + ' scrolls sideways: ' + area.scrollWidth + ' > ' + area.clientWidth);
  }
  for (const button of document.querySelectorAll('button')) {
    const r = button.getBoundingClientRect();
    if (r.width === 0 && r.height === 0) continue;
    if (r.left < 0 || r.right > innerWidth) findings.push('button "' + (button.textContent.trim() || button.getAttribute('aria-label')) + '" at ' + Math.round(r.left) + '..' + Math.round(r.right) + ' of ' + innerWidth);
  }
  for (const area of areas) {
    for (const el of area.querySelectorAll('*')) {
      if (el.closest('svg, input, select, textarea')) {
        if (el.tagName === 'SELECT') {
          const r = el.getBoundingClientRect(), p = el.parentElement.getBoundingClientRect();
          if (r.left < p.left - 1 || r.right > p.right + 1) findings.push(name(el) + ' reaches past its parent: ' + Math.round(r.right) + ' > ' + Math.round(p.right));
        }
        continue;
      }
      const style = getComputedStyle(el);
      if (style.display === 'inline' || style.display === 'contents') continue;
      if (el.scrollWidth > el.clientWidth + 1) {
        if (style.textOverflow === 'ellipsis' && style.overflowX === 'hidden') {
          if (el.getAttribute('title') !== el.textContent.trim()) findings.push(name(el) + ' is cut without the whole text in its tooltip');
        } else {
          findings.push(name(el) + ' holds more than its width: ' + el.scrollWidth + ' > ' + el.clientWidth + ' "' + el.textContent.trim().slice(0, 40) + '"');
        }
      }
      if (style.overflowX === 'hidden') continue;
      const box = el.getBoundingClientRect();
      for (const node of el.childNodes) {
        if (node.nodeType !== Node.TEXT_NODE || !node.textContent.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        for (const line of range.getClientRects()) {
          if (line.left < box.left - 1 || line.right > box.right + 1) {
            findings.push('text "' + node.textContent.trim().slice(0, 40) + '" runs out of ' + name(el) + ': ' + Math.round(line.left) + '..' + Math.round(line.right) + ' outside ' + Math.round(box.left) + '..' + Math.round(box.right));
            break;
          }
        }
      }
    }
  }
  return findings;`;

async function assertFits(where) {
  await session.execute('return document.fonts.ready.then(() => true)');
  assert.deepEqual(await session.execute(FINDINGS), [], where);
}

// The error banner's text is inside the banner, which is inside the window.
async function assertBannerHolds(prefix, where) {
  await page.waitUntil(async () => (await page.textOf('.app-toast'))?.startsWith(prefix), `${where}: the banner`);
  const placed = await session.execute(`
    const banner = document.querySelector('.app-toast');
    const range = document.createRange();
    range.selectNodeContents(banner);
    const b = banner.getBoundingClientRect(), t = range.getBoundingClientRect();
    return { banner: [b.left, b.top, b.right, b.bottom], text: [t.left, t.top, t.right, t.bottom], innerWidth };`);
  const [left, top, right, bottom] = placed.banner;
  const [textLeft, textTop, textRight, textBottom] = placed.text;
  assert.ok(
    left >= 0 && right <= placed.innerWidth,
    `${where}: the banner ${JSON.stringify(placed)} leaves the window`
  );
  assert.ok(
    textLeft >= left && textRight <= right && textTop >= top && textBottom <= bottom,
    `${where}: the banner's text ${JSON.stringify(placed)} runs out of the banner`
  );
}

async function inLanguage(language) {
  await page.waitUntil(() => page.exists('#language-select'), 'the layout');
  await page.language(language);
  return TEXTS[language];
}

test('the port list and a failed connect with long port paths', { skip: !simulator }, async () => {
  for (const language of LANGUAGES) {
    const texts = await inLanguage(language);
    await page.openPage(texts.module, '/');
    await page.waitUntil(async () => (await page.texts('#port-select option')).length === 2, 'the two ports');
    await page.choose('#port-select', missingPort);
    // The drop-down cuts the chosen port's text at its edge; its tooltip holds the whole text.
    await page.waitUntil(
      async () => (await page.attribute('#port-select', 'title')) === `${missingPort} — Simulated module`,
      'the tooltip of the chosen port'
    );
    await assertFits(`${language}: the port list`);
    await session.screenshot(`long-names-ports-${language}.png`);

    await page.click('[data-testid=connect-view] button', texts.connect);
    await page.waitUntil(
      async () =>
        (await page.textOf('[data-testid=connect-view] [role=alert]'))?.startsWith(
          `${texts.couldNotConnect}${missingPort}`
        ),
      'the notice of the failed connect'
    );
    await assertFits(`${language}: the failed connect`);
    await session.screenshot(`long-names-connect-failed-${language}.png`);
  }
});

test(
  'a module whose model, firmware and name are long, connected through a long port path',
  { skip: !simulator },
  async () => {
    await inLanguage('en');
    await page.openPage('Module', '/');
    await page.connectTo(longPort);
    await module.command(`line UA${LONG_WORD}`);
    await module.command(`line V${LONG_WORD}`);
    await module.command(`line N${LONG_WORD}`);
    await page.waitText('[data-testid=module-heading]', `${LONG_WORD}A`);
    await page.waitText('[data-testid=firmware-text]', `v${LONG_WORD}`);
    // The sidebar cuts the port's path with an ellipsis; its tooltip holds the whole path.
    const port = '[data-testid=connection-block] .font-mono';
    await page.waitText(port, longPort);
    assert.equal(await page.attribute(port, 'title'), longPort);
    for (const language of LANGUAGES) {
      await inLanguage(language);
      await assertFits(`${language}: the module card`);
      await session.screenshot(`long-names-module-${language}.png`);
    }
  }
);

test(
  'a long stored name, and a save under a 300-character name that the store refuses',
  { skip: !simulator },
  async () => {
    for (const language of LANGUAGES) {
      const texts = await inLanguage(language);
      await page.openPage(texts.configs, '/configs');
      await page.waitUntil(
        async () => (await page.texts('[data-testid=stored-row] td:first-child')).includes(LONG_STORED),
        'the long stored name'
      );
      await assertFits(`${language}: the stored list`);
      // The wrapped name keeps clear of the Saved column.
      const gap = await session.execute(
        `
      const row = [...document.querySelectorAll('[data-testid=stored-row]')].find((r) => r.querySelector('td').textContent.trim() === arguments[0]);
      const [name, saved] = row.querySelectorAll('td');
      const range = document.createRange();
      range.selectNodeContents(name);
      return saved.getBoundingClientRect().left - Math.max(...[...range.getClientRects()].map((line) => line.right));`,
        [LONG_STORED]
      );
      assert.ok(gap >= 8, `${language}: the long name comes within ${gap} px of the Saved column`);

      await page.waitUntil(() => page.exists('[data-testid=save-card] input'), 'the save field');
      await page.type('[data-testid=save-card] input', TOO_LONG);
      await page.click('[data-testid=save-card] button', texts.save);
      await assertBannerHolds(texts.internal, `${language}: the failed save`);
      assert.match(await page.textOf('.app-toast'), new RegExp(`${TOO_LONG}\\.json: .+ \\(os error 36\\)$`));
      await assertFits(`${language}: the failed save`);
      await session.screenshot(`long-names-configs-${language}.png`);
    }
  }
);

test('the report names a long matching configuration and the long model and name', { skip: !simulator }, async () => {
  for (const language of LANGUAGES) {
    const texts = await inLanguage(language);
    await page.openPage(texts.module, '/');
    await page.click('button', texts.protocol);
    await page.waitUntil(async () => (await page.path()).startsWith('/protocol'), 'the report');
    await page.waitUntil(
      async () => (await page.textOf('[data-testid=report-configuration] .protocol-value'))?.includes(LONG_STORED),
      'the long matching name'
    );
    // A new identity line leaves the serial number at zero until the module sends it again.
    assert.deepEqual(await page.texts('[data-testid=report-header] dd'), [
      `${LONG_WORD}A`,
      '00:00:00:00:00:00',
      `v${LONG_WORD}`,
      LONG_WORD
    ]);
    await assertFits(`${language}: the report`);
    await session.screenshot(`long-names-protocol-${language}.png`);
  }
});
