// Type in the real program at its opening size (1280 x 800): the German application title fits on one line of
// the sidebar, and the letter "O" and the digit "0" of the output labels ("O0" ... "O7": watchdog toggles,
// the dashboard's monitor, the report) can be told apart. Screenshots go to the artifacts folder.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

let module;
let session;
let page;

before(async () => {
  if (!simulator) return;
  ({ module, session, page } = await startProgramWithModule(scratchDir('type-data')));
  await page.connectTo(module.port);
});

after(() => endScenario(session, module));

test('the German title takes one line of the sidebar at 1280 x 800', { skip: !simulator }, async () => {
  try {
    assert.deepEqual(await session.execute('return [innerWidth, innerHeight]'), [1280, 800]);
    await page.language('de');
    await page.waitText('.app-sidebar a', 'Relvo Konfigurator');
    // The title is a flex item, so its box is a block: one line high when it does not wrap.
    const title = await session.execute(`
      const link = document.querySelector('.app-sidebar a');
      const text = document.createRange();
      text.selectNodeContents(link);
      return { height: link.getBoundingClientRect().height, lineHeight: parseFloat(getComputedStyle(link).lineHeight),
               lines: new Set([...text.getClientRects()].map((r) => Math.round(r.top))).size };`);
    await session.screenshot('type-title-de.png');
    assert.equal(title.lines, 1, `the title wraps: ${JSON.stringify(title)}`);
    assert.equal(title.height, title.lineHeight, `the title is not one line high: ${JSON.stringify(title)}`);
  } finally {
    await page.language('en');
  }
});

// In a monospaced face the letter and the digit have one width and, at the labels' 12 pixels, nearly one shape
// ("O0" reads "00"); told apart, the round capital is clearly wider than the narrow figure.
const letterAndDigitWidths = (css) =>
  session.execute(
    `return [...document.querySelectorAll(arguments[0])].filter((e) => /^O[0-7]$/.test(e.textContent.trim())).map((e) => {
       const node = [...e.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim());
       const start = node.textContent.indexOf('O');
       const width = (offset) => {
         const range = document.createRange();
         range.setStart(node, start + offset);
         range.setEnd(node, start + offset + 1);
         return range.getBoundingClientRect().width;
       };
       return { text: e.textContent.trim(), letter: width(0), digit: width(1) };
     });`,
    [css]
  );

function assertToldApart(widths, where) {
  assert.equal(widths.length, 8, `the eight labels ${where}`);
  for (const { text, letter, digit } of widths) {
    assert.ok(letter > digit * 1.15, `${text} ${where}: the letter is ${letter} px wide, the digit ${digit} px`);
  }
}

test('the letter O and the digit 0 of the output labels are told apart', { skip: !simulator }, async () => {
  await page.openPage('Module', '/');
  await page.waitUntil(() => page.exists('[data-testid=cell-O0]'), 'the monitor');
  await session.screenshot('type-monitor.png');
  assertToldApart(await letterAndDigitWidths('section span'), 'under the monitor cells');

  await page.openPage('Watchdog', '/watchdog');
  await page.waitUntil(
    async () => (await letterAndDigitWidths('[data-testid=watchdog-outputs] button')).length === 8,
    'the toggles'
  );
  await session.screenshot('type-watchdog-toggles.png');
  assertToldApart(await letterAndDigitWidths('[data-testid=watchdog-outputs] button'), 'on the watchdog toggles');

  await page.openPage('Module', '/');
  await page.click('button', 'Protocol');
  await page.waitUntil(
    async () => (await letterAndDigitWidths('[data-testid=report-channels] td')).length === 8,
    'the report'
  );
  await session.screenshot('type-report.png');
  assertToldApart(await letterAndDigitWidths('[data-testid=report-channels] td'), 'in the report');
});
