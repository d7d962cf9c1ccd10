// The page's questions, prompts and notices in the real program, not under automation (a driven window keeps
// WebKit's own dialogs for WebDriver): each comes up as a dialog window of the program's window, titled
// "Relvo Config", takes the keyboard, and the page gets the answer of the key the user presses.
//
// A script given to the program at start-up plays the user on the configurations page: deletes a stored entry
// (Escape, then Enter), imports a file twice under one name (a typed name, then the duplicate-name notice), and
// cancels a third import. It logs each step and each dialog's answer as "e2e-dialog: ..." on the page console,
// which the program writes to its output; the test answers the dialogs with keys on the display's keyboard.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { pageScript, startScriptedProgram } from './scripted_program.mjs';
import { consoleErrorLines, scratchDir } from './webdriver.mjs';

const en = JSON.parse(readFileSync(new URL('../../ui/src/lib/i18n/en.json', import.meta.url), 'utf8'));
const storedFixture = new URL('../protocol/fixtures/default_config.json', import.meta.url);

const PREFIX = 'e2e-dialog: ';

function userScript() {
  const texts = { configs: en.nav.configs, import: en.configs.import, delete: en.configs.delete };
  return pageScript(
    PREFIX,
    `
  const texts = ${JSON.stringify(texts)};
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
  const rows = () => all('[data-testid=stored-row] td:first-child').map((e) => e.textContent.trim());
  const rowButton = (name, label) => all('[data-testid=stored-row]')
    .find((row) => row.querySelector('td').textContent.trim() === name)?.querySelector('button[aria-label="' + label + '"]');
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
  }`
  );
}

const folder = scratchDir('dialogs');
const dataDir = scratchDir('dialogs-data');
const importFile = join(folder, 'imported.json');
let program;

// Waits for the dialog window, checks what the display knows of it, then answers it with keys.
async function answerDialog({ keys, text, screenshot }) {
  const { main, dialogs: shown } = await program.dialogs.next();
  const windows = JSON.stringify([...main, ...shown]);
  assert.equal(main.length, 1, windows);
  assert.equal(shown.length, 1, windows);
  const [dialog] = shown;
  assert.deepEqual(
    { title: dialog.title, owner: dialog.owner, type: dialog.type },
    { title: 'Relvo Config', owner: main[0].id, type: '_NET_WM_WINDOW_TYPE_DIALOG' }
  );
  await program.dialogs.answer(dialog, { keys, text, screenshot });
}

before(() => {
  writeFileSync(importFile, readFileSync(storedFixture));
  mkdirSync(join(dataDir, 'configs'), { recursive: true });
  copyFileSync(storedFixture, join(dataDir, 'configs', 'Line A.json'));
  const script = join(folder, 'user.js');
  writeFileSync(script, userScript());
  program = startScriptedProgram(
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
    PREFIX
  );
});

after(async () => {
  if (program) await program.stop();
});

test("the page's dialogs are the window's own, and the page gets the answer of Enter or Escape", async () => {
  const deleteQuestion = JSON.stringify(en.configs.delete_confirm.replace('{name}', 'Line A'));
  const namePrompt = JSON.stringify(en.configs.import_name_prompt);
  const duplicate = JSON.stringify(en.configs.import_name_exists.replace('{name}', 'Line B'));

  // Delete asks first: Escape keeps the entry, Enter removes it.
  let seen = await program.pageSays('step delete kept');
  await program.pageSays(`confirm ${deleteQuestion} opens`, seen);
  await answerDialog({ keys: ['Escape'], screenshot: 'script-dialog-confirm-en.png' });
  seen = await program.pageSays('confirm answered false', seen);
  seen = await program.pageSays('rows after delete kept ["Line A"]', seen);

  await program.pageSays(`confirm ${deleteQuestion} opens`, seen);
  await answerDialog({ keys: ['Return'] });
  seen = await program.pageSays('confirm answered true', seen);
  seen = await program.pageSays('rows after delete []', seen);

  // The name prompt takes the typed text on Enter.
  await program.pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Return'], text: 'Line B', screenshot: 'script-dialog-prompt-en.png' });
  seen = await program.pageSays('prompt answered "Line B"', seen);
  seen = await program.pageSays('rows after import ["Line B"]', seen);

  // The same name again: the notice, closed with Enter.
  await program.pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Return'], text: 'Line B' });
  seen = await program.pageSays('prompt answered "Line B"', seen);
  await program.pageSays(`alert ${duplicate} opens`, seen);
  await answerDialog({ keys: ['Return'] });
  seen = await program.pageSays('alert answered "nothing"', seen);
  seen = await program.pageSays('rows after import again ["Line B"]', seen);

  // Escape cancels the prompt: nothing is imported.
  await program.pageSays(`prompt ${namePrompt} opens`, seen);
  await answerDialog({ keys: ['Escape'], text: 'Line C' });
  seen = await program.pageSays('prompt answered null', seen);
  await program.pageSays('rows after import cancelled ["Line B"]', seen);
  await program.pageSays('all done', seen);

  assert.deepEqual(consoleErrorLines(program.output()), []);
});
