// Long names without spaces where the page hands its text to the program, not under automation (a driven
// window keeps WebKit's own dialogs and ignores window.print()): the window's own question and notice, and the
// printed report. A stored configuration named "Long" and 200 "x" matches the simulated module, whose name is
// 150 characters long. In English and in German the delete question and the import's duplicate-name notice
// that name it stay inside the program's window; the report printed to a PDF holds both names whole, wrapped
// inside the page at its usual type size.
//
// A script given to the program at start-up plays the user; it logs each step as "e2e-long: ..." on the page
// console, which the program writes to its output. The test answers the dialogs with keys on the display's
// keyboard and takes their screenshots.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { pageScript, startScriptedProgram } from './scripted_program.mjs';
import { simulator, startModule, stopModule } from './ui_steps.mjs';
import { artifactsDir, consoleErrorLines, scratchDir, waitFor } from './webdriver.mjs';

const LONG_STORED = `Long${'x'.repeat(200)}`;
const LONG_NAME = `Halle${'y'.repeat(145)}`;
const LANGUAGES = ['en', 'de'];
const table = (language) =>
  JSON.parse(readFileSync(new URL(`../../ui/src/lib/i18n/${language}.json`, import.meta.url), 'utf8'));
const TEXTS = Object.fromEntries(
  LANGUAGES.map((language) => {
    const { nav, dashboard, configs, protocol } = table(language);
    return [
      language,
      {
        configs: nav.configs,
        connect: dashboard.connect,
        import: configs.import,
        delete: configs.delete,
        print: protocol.print,
        deleteConfirm: configs.delete_confirm,
        importExists: configs.import_name_exists
      }
    ];
  })
);

const NULL_CHANNEL = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };
const MODULE_CONFIG = {
  version: 1,
  module_name: LONG_STORED,
  channels: Array(8).fill(NULL_CHANNEL),
  watchdog: { timeout_tenths: 0, outputs: 0 }
};

const PREFIX = 'e2e-long: ';

function userScript(port) {
  return pageScript(
    PREFIX,
    `
  const port = ${JSON.stringify(port)};
  const texts = ${JSON.stringify(TEXTS)};
  const longStored = ${JSON.stringify(LONG_STORED)};
  const longName = ${JSON.stringify(LONG_NAME)};
  const enabled = (element) => element && !element.disabled && element.getAttribute('aria-disabled') !== 'true' && element;
  const choose = (select, value) => {
    select.value = value;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  // The dialogs answered so far, by kind.
  const answers = { confirm: 0, prompt: 0, alert: 0 };
  for (const kind of Object.keys(answers)) {
    const shown = window[kind];
    window[kind] = function (...args) {
      const answer = shown.apply(window, args);
      answers[kind] += 1;
      return answer;
    };
  }
  // Clicks on a later turn, so that the dialog the click opens does not hold this script; then waits until the
  // dialog of that kind has been answered.
  const clickAndAnswer = (element, kind) => {
    const before = answers[kind];
    setTimeout(() => element.click(), 20);
    return until('the ' + kind + ' to be answered', () => answers[kind] > before, 120000);
  };
  const storedRow = () => all('[data-testid=stored-row]').find((row) => row.querySelector('td').textContent.trim() === longStored);
  async function play() {
    choose(await until('the port list', () => all('#port-select option').some((o) => o.value === port) && document.querySelector('#port-select')), port);
    (await until('Connect', () => enabled(labelled('[data-testid=connect-view] button', texts.en.connect)))).click();
    await until('the module', () => document.querySelector('[data-testid=module-heading]')?.textContent.trim() === 'E8RB');
    log('connected');
    for (const language of ${JSON.stringify(LANGUAGES)}) {
      choose(await until('the language choice', () => document.querySelector('#language-select')), language);
      const t = texts[language];
      (await until('the configurations entry', () => enabled(labelled('.app-sidebar nav a', t.configs)))).click();
      const idle = () => until('the page to be idle', () => enabled(labelled('button', t.import)));
      await until('the long stored name', () => storedRow());
      await idle();
      log(language + ' delete');
      await clickAndAnswer(storedRow().querySelector('button[aria-label="' + t.delete + '"]'), 'confirm');
      await idle();
      log(language + ' import');
      await clickAndAnswer(labelled('button', t.import), 'alert');
      await idle();
      log(language + ' done');
    }
    // The report is the dashboard header button's target; the router takes the click on a link there.
    const link = document.createElement('a');
    link.href = 'protocol';
    document.body.append(link);
    link.click();
    link.remove();
    await until('the report', () => document.querySelector('[data-testid=report-configuration]')?.textContent.includes(longStored) &&
      all('[data-testid=report-header] dd').some((dd) => dd.textContent.trim() === longName) &&
      document.querySelector('[data-testid=report-watchdog]'));
    await document.fonts.ready;
    (await until('Print', () => labelled('.protocol-page button', texts.de.print))).click();
    log('print requested');
  }`,
    { waitMs: 60000 }
  );
}

const folder = scratchDir('long-print');
const dataDir = join(folder, 'data');
const importFile = join(folder, 'imported.json');
const pdf = join(folder, 'report.pdf');
let module;
let program;

// Waits for the dialog, checks that it lies inside the program's window, takes its screenshot and answers it.
async function answerDialog({ screenshot, keys, text }) {
  const { main, dialogs: shown } = await program.dialogs.next();
  const [programWindow] = main;
  const [dialog] = shown;
  assert.ok(
    dialog.left >= programWindow.left && dialog.left + dialog.width <= programWindow.left + programWindow.width,
    `${screenshot}: the dialog ${JSON.stringify(dialog)} reaches past the window ${JSON.stringify(programWindow)}`
  );
  await program.dialogs.answer(dialog, { screenshot, keys, text });
}

before(async () => {
  if (!simulator) return;
  mkdirSync(join(dataDir, 'configs'), { recursive: true });
  writeFileSync(join(dataDir, 'configs', `${LONG_STORED}.json`), JSON.stringify(MODULE_CONFIG, null, 2));
  writeFileSync(importFile, JSON.stringify(MODULE_CONFIG, null, 2));
  module = await startModule();
  const script = join(folder, 'user.js');
  writeFileSync(script, userScript(module.port));
  program = startScriptedProgram(
    [
      '--data-dir',
      dataDir,
      '--usb-port',
      module.port,
      '--page-script',
      script,
      '--print-to',
      pdf,
      '--dialog-answer',
      importFile,
      '--dialog-answer',
      importFile
    ],
    PREFIX
  );
});

after(async () => {
  try {
    if (program) await program.stop();
  } finally {
    if (module) await stopModule(module);
  }
});

test('the delete question and the duplicate-name notice stay inside the window', { skip: !simulator }, async () => {
  await program.pageSays('connected');
  await module.command(`line N${LONG_NAME}`);
  for (const language of LANGUAGES) {
    await program.pageSays(`${language} delete`);
    await answerDialog({ screenshot: `long-names-dialog-delete-${language}.png`, keys: ['Escape'] });
    await program.pageSays(`${language} import`);
    await answerDialog({ screenshot: `long-names-dialog-prompt-${language}.png`, keys: ['Return'], text: LONG_STORED });
    await answerDialog({ screenshot: `long-names-dialog-notice-${language}.png`, keys: ['Return'] });
    await program.pageSays(`${language} done`);
  }
  assert.deepEqual(consoleErrorLines(program.output()), []);
});

test(
  'the printed report holds the long names whole, inside the page, at its usual size',
  { skip: !simulator },
  async () => {
    await program.pageSays('print requested');
    await waitFor(() => existsSync(`${pdf}.done`) || program.process.exitCode !== null, {
      timeoutMs: 90000,
      what: 'the printed report'
    });
    assert.equal(readFileSync(`${pdf}.done`, 'utf8'), 'finished\n');
    mkdirSync(artifactsDir, { recursive: true });
    execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, join(artifactsDir, 'long-names-print-de')], {
      timeout: 20000
    });

    const squeezed = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8', timeout: 20000 }).replace(/\s+/g, '');
    for (const name of [LONG_STORED, LONG_NAME])
      assert.ok(squeezed.includes(name), `${name} is not printed whole:\n${squeezed}`);

    // Every word lies on its page, and the body text keeps its size: a line too wide for the paper would make
    // the print shrink the whole report to fit.
    const boxes = execFileSync('pdftotext', ['-bbox', pdf, '-'], { encoding: 'utf8', timeout: 20000 });
    const pageWidth = Number(boxes.match(/<page width="([\d.]+)"/)[1]);
    const words = [
      ...boxes.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)
    ].map(([, xMin, yMin, xMax, yMax, text]) => ({
      xMin: Number(xMin),
      xMax: Number(xMax),
      height: Number(yMax) - Number(yMin),
      text
    }));
    assert.ok(words.length > 0, boxes);
    for (const word of words)
      assert.ok(
        word.xMin >= 0 && word.xMax <= pageWidth,
        `"${word.text}" at ${word.xMin}..${word.xMax} of ${pageWidth}`
      );
    const rowLabel = words.find((word) => word.text === 'O0');
    assert.ok(rowLabel && rowLabel.height >= 7, `the channel table is printed ${rowLabel?.height} pt high`);
  }
);
