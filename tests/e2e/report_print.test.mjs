// The report on paper: the real program, not under automation (a driven window ignores window.print()),
// prints the report page through WebKit's own print operation into a PDF file, and the file holds the report
// and nothing of the frame around it: no sidebar, no page header, no error banner, no title row with the Print
// button, no footer.
//
// A script given to the program at start-up plays the user: it connects to the simulated module on the
// dashboard, makes a save fail on the configurations page (so that the error banner is on screen), follows a
// link to the report, waits for the module's values there and clicks Print. It logs each step as
// "e2e-print: ..." on the page console, which the program writes to its output.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { pageScript, startScriptedProgram } from './scripted_program.mjs';
import { simulator, startModule, stopModule } from './ui_steps.mjs';
import { artifactsDir, consoleErrorLines, scratchDir, waitFor } from './webdriver.mjs';

const en = JSON.parse(readFileSync(new URL('../../ui/src/lib/i18n/en.json', import.meta.url), 'utf8'));
const BAD_NAME = 'bad/name';
const ERROR_TEXT = `Name "${BAD_NAME}" contains invalid characters.`;

// The user's steps, run by the page itself. Every wait has its own time-out and ends the script with a
// console error that names it.
const PREFIX = 'e2e-print: ';

function userScript(port) {
  const texts = {
    connect: en.dashboard.connect,
    configs: en.nav.configs,
    save: en.configs.save,
    print: en.protocol.print
  };
  return pageScript(
    PREFIX,
    `
  const port = ${JSON.stringify(port)};
  const texts = ${JSON.stringify(texts)};
  const enabled = (element) => element && !element.disabled && element;
  async function play() {
    const select = await until('the port list', () => all('#port-select option').some((o) => o.value === port) && document.querySelector('#port-select'));
    select.value = port;
    select.dispatchEvent(new Event('change', { bubbles: true }));
    (await until('Connect', () => enabled(labelled('[data-testid=connect-view] button', texts.connect)))).click();
    await until('the module', () => document.querySelector('[data-testid=module-heading]')?.textContent.trim() === 'E8RB');

    (await until('the configurations entry', () => enabled(labelled('.app-sidebar nav a', texts.configs)) && labelled('.app-sidebar nav a', texts.configs).getAttribute('aria-disabled') !== 'true' && labelled('.app-sidebar nav a', texts.configs))).click();
    const field = await until('the save field', () => enabled(document.querySelector('[data-testid=save-card] input')));
    field.value = ${JSON.stringify(BAD_NAME)};
    field.dispatchEvent(new Event('input', { bubbles: true }));
    (await until('Save', () => enabled(labelled('[data-testid=save-card] button', texts.save)))).click();
    await until('the error banner', () => document.querySelector('.app-toast'));

    // The report is the dashboard's header button's target; a link there keeps the banner (the dashboard
    // would clear it when it lists the ports again). The router takes the click.
    const link = document.createElement('a');
    link.href = 'protocol';
    link.textContent = 'e2e';
    document.body.append(link);
    link.click();
    link.remove();
    await until('the report', () => location.pathname === '/protocol' &&
      all('[data-testid=report-header] dd').length === 4 &&
      all('[data-testid=report-channels] tbody tr').length === 8 &&
      all('[data-testid=report-mapping] tbody tr').length === 8 &&
      document.querySelector('[data-testid=report-watchdog]') &&
      document.querySelector('.app-toast'));
    await document.fonts.ready;
    log('the error banner: ' + document.querySelector('.app-toast').textContent.trim());
    log('on screen: ' + JSON.stringify(document.body.innerText));
    (await until('Print', () => labelled('.protocol-page button', texts.print))).click();
    log('print requested');
  }`,
    { waitMs: 20000, logWaits: true }
  );
}

const folder = scratchDir('print');
const pdf = join(folder, 'report.pdf');
let module;
let program;
let text = '';
let info = '';

const consoleErrors = () => consoleErrorLines(program.output());

before(async () => {
  if (!simulator) return;
  module = await startModule();
  const script = join(folder, 'user.js');
  writeFileSync(script, userScript(module.port));
  program = startScriptedProgram(
    ['--data-dir', scratchDir('print-data'), '--usb-port', module.port, '--print-to', pdf, '--page-script', script],
    PREFIX
  );
  // Ends early on a page error or the program's end.
  const ended = () =>
    consoleErrors().length > 0 || program.process.exitCode !== null || program.process.signalCode !== null;
  try {
    await waitFor(() => ended() || existsSync(`${pdf}.done`), {
      timeoutMs: 90000,
      intervalMs: 100,
      what: 'the printed report'
    });
    if (!existsSync(`${pdf}.done`))
      throw new Error(
        `no print: ${consoleErrors().join(' | ') || `the program ended (${program.process.exitCode ?? program.process.signalCode})`}`
      );
  } catch (error) {
    throw new Error(
      `${error.message}\nsteps: ${program.said().join(' | ')}\n--- program output ---\n${program.output()}`,
      {
        cause: error
      }
    );
  }
  assert.equal(readFileSync(`${pdf}.done`, 'utf8'), 'finished\n');
  info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8', timeout: 20000 });
  text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8', timeout: 20000 });
  mkdirSync(artifactsDir, { recursive: true });
  execFileSync('pdftoppm', ['-png', '-r', '60', '-singlefile', pdf, join(artifactsDir, 'report-print-en')], {
    timeout: 20000
  });
  writeFileSync(join(artifactsDir, 'report-print-en.txt'), text);
});

after(async () => {
  try {
    if (program) await program.stop();
  } finally {
    if (module) await stopModule(module);
  }
});

test('the print is one or two A4 pages, and the page wrote no errors', { skip: !simulator }, () => {
  const pages = Number(info.match(/^Pages:\s+(\d+)/m)?.[1]);
  assert.ok(pages >= 1 && pages <= 2, info);
  const [width, height] = info
    .match(/^Page size:\s+([\d.]+) x ([\d.]+) pts/m)
    .slice(1)
    .map(Number);
  assert.ok(Math.abs(width - 595.3) < 1 && Math.abs(height - 841.9) < 1, info);
  assert.deepEqual(consoleErrors(), []);
});

test('the printed report holds the module, its channels, the mapping and the watchdog', { skip: !simulator }, () => {
  const lines = text.split('\n').map((line) => line.trim().replace(/\s+/g, ' '));
  for (const value of ['E8RB', 'BC:9A:78:56:34:12', 'v2.07', 'Halle 3']) {
    assert.ok(text.includes(value), `"${value}" is missing from:\n${text}`);
  }
  // Headings and column heads are printed in capitals, spaced out (which breaks a word in the text).
  const up = (key) => key.toUpperCase();
  const squeezed = text.replace(/\s+/g, '');
  const tableHead = [
    en.protocol.output,
    en.protocol.function,
    en.protocol.inputs,
    `${en.protocol.time} t1`,
    `${en.protocol.time} t2`
  ]
    .map(up)
    .join(' ');
  for (const heading of [
    up(en.protocol.channels),
    tableHead,
    up(en.protocol.drives_outputs),
    up(en.watchdog.title),
    up(en.watchdog.timeout),
    up(en.watchdog.assert_outputs)
  ]) {
    assert.ok(squeezed.includes(heading.replace(/\s+/g, '')), `"${heading}" is missing from:\n${text}`);
  }
  // The module as it starts: every channel unused, no input drives an output, the watchdog off.
  const none = en.channels.func.null;
  for (let index = 0; index < 8; index += 1) {
    assert.ok(lines.includes(`O${index} ${none} — — —`), `channel row O${index} is missing from:\n${text}`);
    assert.ok(lines.includes(`I${index} ${en.protocol.no_outputs}`), `mapping row I${index} is missing from:\n${text}`);
  }
  assert.ok(
    lines.some((line) => line.startsWith(`${en.watchdog.disabled_suffix} —`)),
    `the watchdog values are missing from:\n${text}`
  );
});

// What the page showed when Print was clicked, as the script logged it.
function screenText() {
  const line = program.said().find((step) => step.startsWith('on screen: '));
  assert.ok(line, program.said().join('\n'));
  return JSON.parse(line.slice('on screen: '.length));
}

test('nothing of the frame around the report is printed, though all of it was on screen', { skip: !simulator }, () => {
  assert.ok(program.said().includes(`the error banner: ${ERROR_TEXT}`), program.said().join('\n'));
  const screen = screenText();
  const frame = {
    'sidebar title and footer': en.app.title,
    'sidebar entries': [en.nav.module, en.nav.channels, en.nav.watchdog, en.nav.configs, en.nav.firmware],
    'connection block': [en.connection.disconnect, module.port],
    'language switch': en.language.self,
    'page header and title row': en.protocol.title,
    'Print button': en.protocol.print,
    'error banner': [ERROR_TEXT, BAD_NAME]
  };
  for (const [part, values] of Object.entries(frame)) {
    for (const value of [values].flat()) {
      assert.ok(screen.includes(value), `${part}: "${value}" was not on screen:\n${screen}`);
      assert.ok(!text.includes(value), `${part}: "${value}" is printed:\n${text}`);
    }
  }
});
