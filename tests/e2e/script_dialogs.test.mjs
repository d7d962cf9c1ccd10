// The page's questions, prompts and notices in the real program, not under automation (a driven window keeps
// WebKit's own dialogs for WebDriver): each comes up as a dialog window of the program's window, titled
// "Relvo Config", takes the keyboard, and the page gets the answer of the key the user presses.
//
// A script given to the program at start-up plays the user on the configurations page: deletes a stored entry
// (Escape, then Enter), imports a file twice under one name (a typed name, then the duplicate-name notice), and
// cancels a third import. It logs each step and each dialog's answer as "e2e-dialog: ..." on the page console,
// which the program writes to its output; the test answers the dialogs with keys on the display's keyboard.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { artifactsDir, binary, consoleErrorLines, scratchDir, stopProcess, waitFor } from './webdriver.mjs';

const en = JSON.parse(readFileSync(new URL('../../ui/src/lib/i18n/en.json', import.meta.url), 'utf8'));
const storedFixture = new URL('../protocol/fixtures/default_config.json', import.meta.url);

function userScript() {
  const texts = { configs: en.nav.configs, import: en.configs.import, delete: en.configs.delete };
  return `(() => {
  const texts = ${JSON.stringify(texts)};
  const log = (text) => console.log('e2e-dialog: ' + text);
  // What the page's dialogs answered, as the page's code receives it.
  for (const kind of ['alert', 'confirm', 'prompt']) {
    const shown = window[kind];
    window[kind] = function (...args) {
      log(kind + ' ' + JSON.stringify(args[0]) + ' opens');
      const answer = shown.apply(window, args);
      log(kind + ' answered ' + JSON.stringify(answer === undefined ? 'nothing' : answer));
      return answer;
    };
  }
  const all = (css) => [...document.querySelectorAll(css)];
  const labelled = (css, label) => all(css).find((e) => e.textContent.trim() === label);
  const rows = () => all('[data-testid=stored-row] td:first-child').map((e) => e.textContent.trim());
  const rowButton = (name, label) => all('[data-testid=stored-row]')
    .find((row) => row.querySelector('td').textContent.trim() === name)?.querySelector('button[aria-label="' + label + '"]');
  const until = (what, check, timeoutMs = 30000) => new Promise((resolve, reject) => {
    const end = Date.now() + timeoutMs;
    const poll = () => {
      let found;
      try { found = check(); } catch { found = undefined; }
      if (found) resolve(found);
      else if (Date.now() > end) reject(new Error('timed out waiting for ' + what));
      else setTimeout(poll, 50);
    };
    poll();
  });
  const idle = () => until('the page to be idle', () => { const b = labelled('button', texts.import); return b && !b.disabled && b; });
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  async function step(name, act, rowsAfter) {
    await idle();
    log('step ' + name);
    act();
    await until(name + ' to end with ' + JSON.stringify(rowsAfter), () => same(rows(), rowsAfter));
    await idle();
    log('rows after ' + name + ' ' + JSON.stringify(rows()));
  }
  async function play() {
    (await until('the configurations entry', () => labelled('.app-sidebar nav a', texts.configs))).click();
    await until('the stored entry', () => rows().includes('Line A'));
    await step('delete kept', () => rowButton('Line A', texts.delete).click(), ['Line A']);
    await step('delete', () => rowButton('Line A', texts.delete).click(), []);
    await step('import', () => labelled('button', texts.import).click(), ['Line B']);
    await step('import again', () => labelled('button', texts.import).click(), ['Line B']);
    await step('import cancelled', () => labelled('button', texts.import).click(), ['Line B']);
    log('all done');
  }
  const start = () => play().catch((error) => console.error('e2e-dialog: ' + error.message));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();`;
}

// The display's windows named "Relvo Config", with the window each is a dialog of (null for none).
function programWindows() {
  let ids = [];
  try {
    ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Relvo Config$'], {
      encoding: 'utf8',
      timeout: 10000
    })
      .split('\n')
      .filter(Boolean)
      .map(Number);
  } catch {
    // none on the display
  }
  return ids.map((id) => {
    const props = execFileSync(
      'xprop',
      ['-id', String(id), 'WM_TRANSIENT_FOR', '_NET_WM_WINDOW_TYPE', '_NET_WM_NAME'],
      { encoding: 'utf8', timeout: 10000 }
    );
    const owner = props.match(/WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/);
    return {
      id,
      owner: owner ? Number(owner[1]) : null,
      type: props.match(/_NET_WM_WINDOW_TYPE\(ATOM\) = (\S+)/)?.[1] ?? null,
      title: JSON.parse(props.match(/_NET_WM_NAME\(UTF8_STRING\) = (".*")/)?.[1] ?? 'null')
    };
  });
}

const folder = scratchDir('dialogs');
const dataDir = scratchDir('dialogs-data');
const importFile = join(folder, 'imported.json');
let program;
let output = '';

const said = () =>
  output
    .split('\n')
    .filter((line) => line.includes('e2e-dialog: '))
    .map((line) => line.slice(line.indexOf('e2e-dialog: ') + 12));
const progress = () => `\npage: ${said().join(' | ')}\nerrors: ${consoleErrorLines(output).join(' | ')}`;

// Waits for the page to say `line` among what it said from line number `from` on; returns the number of the
// line after it.
async function pageSays(line, from = 0) {
  try {
    await waitFor(
      () => said().slice(from).includes(line) || consoleErrorLines(output).length > 0 || program.exitCode !== null,
      { timeoutMs: 60000, what: `"${line}"` }
    );
  } catch (error) {
    throw new Error(`${error.message}${progress()}`, { cause: error });
  }
  const index = said().indexOf(line, from);
  assert.ok(index >= 0, `the page did not say "${line}"${progress()}`);
  return index + 1;
}

// Dialog windows already answered: one may still be on the display for a moment after the page went on.
const answered = new Set();

// Waits for the dialog window, checks what the display knows of it, then answers it with keys.
async function answerDialog({ keys, text, screenshot }) {
  let windows;
  const isNewDialog = (w) => w.owner !== null && !answered.has(w.id);
  try {
    windows = await waitFor(
      () => {
        const found = programWindows();
        return found.some(isNewDialog) && found;
      },
      { timeoutMs: 20000, what: 'a dialog window' }
    );
  } catch (error) {
    throw new Error(`${error.message}: ${JSON.stringify(programWindows())}${progress()}`, { cause: error });
  }
  const main = windows.filter((w) => w.owner === null);
  const dialogs = windows.filter(isNewDialog);
  assert.equal(main.length, 1, JSON.stringify(windows));
  assert.equal(dialogs.length, 1, JSON.stringify(windows));
  const [dialog] = dialogs;
  assert.deepEqual(
    { title: dialog.title, owner: dialog.owner, type: dialog.type },
    { title: 'Relvo Config', owner: main[0].id, type: '_NET_WM_WINDOW_TYPE_DIALOG' }
  );
  // The dialog has the keyboard as it opens: the keys below reach it with no click first.
  await waitFor(
    () => Number(execFileSync('xdotool', ['getwindowfocus'], { encoding: 'utf8', timeout: 10000 })) === dialog.id,
    { timeoutMs: 10000, what: 'the dialog to have the keyboard' }
  );
  if (screenshot) {
    mkdirSync(artifactsDir, { recursive: true });
    execFileSync('import', ['-window', 'root', join(artifactsDir, screenshot)], { timeout: 20000 });
  }
  if (text !== undefined) {
    execFileSync('xdotool', ['type', '--delay', '30', text], { timeout: 20000 });
  }
  execFileSync('xdotool', ['key', ...keys], { timeout: 10000 });
  answered.add(dialog.id);
}

before(() => {
  writeFileSync(importFile, readFileSync(storedFixture));
  mkdirSync(join(dataDir, 'configs'), { recursive: true });
  copyFileSync(storedFixture, join(dataDir, 'configs', 'Line A.json'));
  const script = join(folder, 'user.js');
  writeFileSync(script, userScript());
  program = spawn(
    binary,
    [
      '--data-dir',
      dataDir,
      '--page-script',
      script,
      '--dialog-answer',
      importFile,
      '--dialog-answer',
      importFile,
      '--dialog-answer',
      importFile
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] }
  );
  program.stdout.on('data', (chunk) => (output += chunk));
  program.stderr.on('data', (chunk) => (output += chunk));
});

after(async () => {
  if (program) await stopProcess(program);
});

test("the page's dialogs are the window's own, and the page gets the answer of Enter or Escape", async () => {
  const deleteQuestion = JSON.stringify(en.configs.delete_confirm.replace('{name}', 'Line A'));
  const namePrompt = JSON.stringify(en.configs.import_name_prompt);
  const duplicate = JSON.stringify(en.configs.import_name_exists.replace('{name}', 'Line B'));

  // Delete asks first: Escape keeps the entry, Enter removes it.
  let seen = await pageSays('step delete kept');
  await pageSays(`confirm ${deleteQuestion} opens`, seen);
  await answerDialog({ keys: ['Escape'], screenshot: 'script-dialog-confirm-en.png' });
  seen = await pageSays('confirm answered false', seen);
  seen = await pageSays('rows after delete kept ["Line A"]', seen);

  await pageSays(`confirm ${deleteQuestion} opens`, seen);
  await answerDialog({ keys: ['Return'] });
  seen = await pageSays('confirm answered true', seen);
  seen = await pageSays('rows after delete []', seen);

  // The name prompt takes the typed text on Enter.
  await pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Return'], text: 'Line B', screenshot: 'script-dialog-prompt-en.png' });
  seen = await pageSays('prompt answered "Line B"', seen);
  seen = await pageSays('rows after import ["Line B"]', seen);

  // The same name again: the notice, closed with Enter.
  await pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Return'], text: 'Line B' });
  seen = await pageSays('prompt answered "Line B"', seen);
  await pageSays(`alert ${duplicate} opens`, seen);
  await answerDialog({ keys: ['Return'] });
  seen = await pageSays('alert answered "nothing"', seen);
  seen = await pageSays('rows after import again ["Line B"]', seen);

  // Escape cancels the prompt: nothing is imported.
  await pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Escape'], text: 'Line C' });
  seen = await pageSays('prompt answered null', seen);
  await pageSays('rows after import cancelled ["Line B"]', seen);
  await pageSays('all done', seen);

  assert.deepEqual(consoleErrorLines(output), []);
});
