// Files whose names are not UTF-8 (a Latin-1 "café"), chosen in the file dialogs of the real program: the file
// is read or written under its own name, and a failure reaches the page as its error payload, the name shown
// with U+FFFD where its bytes are not UTF-8.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';

import { consoleErrors, scratchDir, startSession, waitFor, waitForPage } from './webdriver.mjs';
import { pageSteps, simulator, startModule, stopModule } from './ui_steps.mjs';

const folder = scratchDir('names');
assert.match(folder, /^[\x20-\x7e]+$/, 'the scratch folder itself must be ASCII');

// A name written in Latin-1: the file's name holds the byte 0xE9 for é, which is not UTF-8.
const rawPath = (name) => Buffer.from(join(folder, name), 'latin1');
// What the page is shown for that name.
const shownPath = (name) => join(folder, name).replace(/[\u0080-\u00ff]/g, '\ufffd');
// The dialog answer that carries the raw bytes through WebDriver's arguments (JSON text, Unicode only).
const dialogAnswer = (name) =>
  'file://' +
  [...rawPath(name)]
    .map((byte) => {
      const character = String.fromCharCode(byte);
      return /[A-Za-z0-9/._-]/.test(character) ? character : `%${byte.toString(16).padStart(2, '0')}`;
    })
    .join('');

const NULL_CHANNEL = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };
const GOOD_CONFIG = {
  version: 4,
  module_name: 'Kiosk',
  channels: [{ ...NULL_CHANNEL, func: 'direct', inputs: 2 }, ...Array(7).fill(NULL_CHANNEL)],
  watchdog: { timeout_tenths: 5, outputs: 1 }
};
const legacyImage = () => {
  const image = Buffer.alloc(985);
  image.write('Alte Presse', 73, 'latin1');
  image[93] = 1;
  return image;
};
const HEX_LINES = [':0400000001020304F2', ':00000001FF'];

// Writes the files once, before the first program starts.
before(() => {
  writeFileSync(rawPath('caf\u00e9.json'), JSON.stringify(GOOD_CONFIG));
  writeFileSync(rawPath('caf\u00e9 leer.json'), '');
  writeFileSync(rawPath('pr\u00e9sse.cfg'), legacyImage());
  writeFileSync(rawPath('pr\u00e9sse kurz.cfg'), Buffer.alloc(12));
  writeFileSync(rawPath('r\u00e9gler.hex'), HEX_LINES.join('\n') + '\n');
  writeFileSync(rawPath('r\u00e9gler kaputt.hex'), ' :00000001FF\n');
});

// Runs `steps` against a program of its own whose file dialogs answer the named files in order, so a failed
// step leaves no answer behind for the next test.
async function withProgram(names, steps, { module } = {}) {
  const args = ['--data-dir', scratchDir('names-data')];
  for (const name of names) args.push('--dialog-answer', dialogAnswer(name));
  if (module) args.push('--usb-port', module.port);
  const session = await startSession({ args });
  try {
    await waitForPage(session);
    await steps(session);
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
  }
}

const rejection = (answer) => {
  assert.ok('rejected' in answer, `expected a rejection, got ${JSON.stringify(answer)}`);
  return JSON.parse(answer.rejected);
};
const internal = (message) => ({ code: 'internal', message, values: { detail: message } });

test('imports read files with Latin-1 names, and their failures name the file with U+FFFD', () =>
  withProgram(
    ['caf\u00e9.json', 'caf\u00e9 leer.json', 'fort\u00e9.json', 'pr\u00e9sse.cfg', 'pr\u00e9sse kurz.cfg'],
    async (session) => {
      assert.deepEqual(JSON.parse((await session.invoke('import_config')).ok), GOOD_CONFIG);
      assert.deepEqual(
        rejection(await session.invoke('import_config')),
        internal(`could not parse ${shownPath('caf\u00e9 leer.json')}: EOF while parsing a value at line 1 column 0`)
      );
      assert.deepEqual(
        rejection(await session.invoke('import_config')),
        internal(`io error on ${shownPath('fort\u00e9.json')}: No such file or directory (os error 2)`)
      );

      const converted = JSON.parse((await session.invoke('import_legacy_config')).ok);
      assert.equal(converted.module_name, 'Alte Presse');
      assert.equal(converted.channels[0].func, 'direct');
      assert.deepEqual(
        rejection(await session.invoke('import_legacy_config')),
        internal(`io error on ${shownPath('pr\u00e9sse kurz.cfg')}: expected 985 bytes, got 12`)
      );
    }
  ));

test('an export writes the file under its Latin-1 name, and its failure names the path with U+FFFD', () =>
  withProgram(['export\u00e9.json', 'nirgends\u00e9/x.json'], async (session) => {
    assert.deepEqual(await session.invoke('save_config', { name: 'Kiosk', config: GOOD_CONFIG }), { ok: 'null' });
    assert.deepEqual(await session.invoke('export_config', { name: 'Kiosk' }), { ok: 'null' });
    const names = readdirSync(Buffer.from(folder), { encoding: 'buffer' }).map((name) => name.toString('latin1'));
    assert.ok(names.includes('export\u00e9.json'), names.join(', '));
    assert.equal(JSON.parse(readFileSync(rawPath('export\u00e9.json'), 'utf8')).module_name, 'Kiosk');

    assert.deepEqual(
      rejection(await session.invoke('export_config', { name: 'Kiosk' })),
      internal(`io error on ${shownPath('nirgends\u00e9/x.json')}: No such file or directory (os error 2)`)
    );
  }));

test('the configurations page shows such a failure in its banner', () =>
  withProgram(['caf\u00e9 leer.json'], async (session) => {
    const page = pageSteps(session);
    await page.openPage('Configurations', '/configs');
    await page.click('button', 'Import');
    const shown = shownPath('caf\u00e9 leer.json');
    await page.waitText(
      '[role=alert]',
      `Internal error: could not parse ${shown}: EOF while parsing a value at line 1 column 0`
    );
  }));

// The upload never names its file, but it must read the file under its own name.
test('a HEX file with a Latin-1 name is uploaded; a bad one gives its payload', { skip: !simulator }, async () => {
  const module = await startModule();
  try {
    await module.command('boot-loader 0');
    await withProgram(
      ['r\u00e9gler.hex', 'r\u00e9gler kaputt.hex'],
      async (session) => {
        // An upload takes about 1.5 s; a loaded machine may take many times that.
        await session.command('POST', '/timeouts', { script: 60000 });
        const flash = () => session.invoke('flash_firmware', {}, 60000);
        assert.deepEqual(await session.invoke('connect', { port: module.port }), { ok: 'null' });
        assert.deepEqual(await flash(), { ok: 'true' });
        assert.deepEqual((await module.command('records')).split(' '), HEX_LINES);

        // The upload closed the link; the user connects again.
        await waitFor(async () => (await session.invoke('connected_port')).ok === 'null', {
          what: 'the link to close'
        });
        assert.deepEqual(await session.invoke('connect', { port: module.port }), { ok: 'null' });
        assert.deepEqual(rejection(await flash()), {
          code: 'flash_bad_line',
          message: 'missing colon on line 1',
          values: { line: '1' }
        });
      },
      { module }
    );
  } finally {
    await stopModule(module);
  }
});
