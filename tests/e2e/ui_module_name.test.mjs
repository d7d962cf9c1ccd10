// A module name beyond ASCII in the real program with the simulated module: the dashboard writes "Kühlraum",
// the module keeps the name's bytes (UTF-8, as the program sends them) and reports them back, and the name
// reads back as written: the field is clean, the report shows it, and so does the next connection. The raw
// line ("serial://line") still shows each received byte as one character.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

const NAME = 'Kühlraum';
const NAME_FIELD = '#module-name';
// The bytes of "NKühlraum" (UTF-8 ü is C3 BC), each taken as its Latin-1 character.
const RAW_LINE = 'NK\u00c3\u00bchlraum';

test('a name with an umlaut reads back as it was written', { skip: !simulator }, async () => {
  const { module, session, page } = await startProgramWithModule(scratchDir('module-name'));
  try {
    const fieldValue = () => session.execute('return document.querySelector(arguments[0]).value', [NAME_FIELD]);
    const offersDiscard = () => page.exists('[data-testid=module-view] button', 'Discard');

    await page.connectTo(module.port);
    await page.waitUntil(async () => (await fieldValue()) === 'Halle 3', "the module's name");
    const names = await page.recordEvents('module://name');
    const lines = await page.recordLines();

    await page.type(NAME_FIELD, NAME);
    await page.waitUntil(offersDiscard, 'the name to count as edited');
    await page.click('[data-testid=module-view] button', 'Write');
    // The module's report of the name has reached the page (its listeners run in the same turn).
    const reported = await page.waitUntil(async () => {
      const seen = await names.events();
      return seen.length > 0 && seen;
    }, 'the module to report the new name');
    assert.deepEqual(reported, [NAME]);
    assert.ok((await lines.lines()).includes(RAW_LINE), `the raw line ${RAW_LINE}`);
    assert.equal(await fieldValue(), NAME);
    assert.equal(await offersDiscard(), false, 'the written name counts as saved');
    assert.equal(await page.exists('[data-testid=module-view] button', 'Write'), false);

    await page.click('button', 'Protocol');
    await page.waitUntil(async () => (await page.path()).startsWith('/protocol'), 'the report');
    await page.waitUntil(
      async () => (await page.texts('[data-testid=report-header] dd'))[3] === NAME,
      'the name in the report'
    );

    // The next connection asks the module again: the name it holds is the one written.
    await page.openPage('Module', '/');
    await page.click('[data-testid=connection-block] button', 'Disconnect');
    await page.waitText('[data-testid=connection-block]', 'Disconnected');
    await names.clear();
    await page.connectTo(module.port);
    await page.waitUntil(async () => (await names.events()).length > 0, 'the name on connecting');
    assert.deepEqual(await names.events(), [NAME]);
    assert.equal(await fieldValue(), NAME);
    assert.equal(await offersDiscard(), false);
  } finally {
    await endScenario(session, module);
  }
});
