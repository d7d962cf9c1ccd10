// Reloading the pages that need a module, in the real program: while connected a reload stays on the page
// (the layout restores the connection from the program first), while disconnected it goes to "/".
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { scratchDir } from './webdriver.mjs';
import { endScenario, simulator, startProgramWithModule } from './ui_steps.mjs';

const ROUTES = [
  ['Channels', '/channels', 'Reading channel configuration…'],
  ['Watchdog', '/watchdog', 'Reading watchdog configuration…']
];
const RELOADS = 10;

let module;
let session;
let page;

before(async () => {
  if (!simulator) return;
  ({ module, session, page } = await startProgramWithModule(scratchDir('reload-data')));
});

after(() => endScenario(session, module));

// The route once the reloaded page has settled: the connection block shows what the layout restored, and a
// moment without a change of address has passed (a redirect the page decided on would have shown by then).
async function routeAfterReload(connected) {
  await page.reload();
  await page.waitUntil(
    async () => {
      const block = (await page.textOf('[data-testid=connection-block]')) ?? '';
      return connected ? block.startsWith(module.port) : block === 'Disconnected';
    },
    'the restored connection status',
    20000
  );
  return session.executeAsync(`
    const done = arguments[arguments.length - 1];
    const path = location.pathname;
    let quiet = 0;
    const look = () => {
      if (location.pathname !== path) { done(location.pathname); return; }
      quiet += 1;
      if (quiet >= 5) done(location.pathname); else requestAnimationFrame(() => setTimeout(look, 50));
    };
    look();`);
}

for (const [entry, path, waiting] of ROUTES) {
  test(
    `${RELOADS} reloads of ${path} while connected stay there; one while disconnected goes to "/"`,
    { skip: !simulator },
    async () => {
      if (!(await page.exists('[data-testid=connection-block] button', 'Disconnect')))
        await page.connectTo(module.port);
      await page.openPage(entry, path);
      const landed = [];
      for (let reload = 0; reload < RELOADS; reload++) {
        landed.push(await routeAfterReload(true));
        if ((await page.path()) !== path) await page.openPage(entry, path); // so that every reload counts
      }
      assert.deepEqual(landed, Array(RELOADS).fill(path));
      // After a reload the page waits for the module, which is not asked again.
      await page.waitText('main p', waiting);

      // The link goes away behind the page (the page stays), then a reload.
      assert.deepEqual(await session.invoke('disconnect'), { ok: 'null' });
      await page.waitText('[data-testid=connection-block]', 'Disconnected');
      assert.equal(await page.path(), path);
      await page.reload();
      await page.waitUntil(
        async () => (await page.path()) === '/' && (await page.exists('[data-testid=connect-view]')),
        'the way to "/"',
        20000
      );
    }
  );
}
