// The program with a simulated module on a pseudo-terminal: the port is listed, connect answers, the module's
// lines come back as events in the order received, and disconnect ends the link.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { test } from 'node:test';

import { consoleErrors, scratchDir, startSession, waitFor, waitForPage } from './webdriver.mjs';

const simulator = process.env.RELVO_SIM_MODULE;

async function startModule() {
  const child = spawn(simulator, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.on('data', (chunk) => (text += chunk));
  await waitFor(() => text.includes('\n'), { what: 'the simulated module' });
  return { child, port: text.split('\n')[0].trim() };
}

test('connects to a simulated module and passes its lines on as events', { skip: !simulator }, async () => {
  const module = await startModule();
  const session = await startSession({ args: ['--data-dir', scratchDir('link'), '--usb-port', module.port] });
  try {
    await waitForPage(session);
    const ports = JSON.parse((await session.invoke('list_ports')).ok);
    assert.deepEqual(ports.at(-1), { name: module.port, description: 'Simulated module' });

    await session.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.e2eEvents = [];
      const names = ['serial://line', 'serial://disconnected', 'module://identity', 'module://version',
                     'module://serial', 'module://name', 'module://channel', 'module://watchdog'];
      Promise.all(names.map((name) => window.__shell.listen(name, (payload) => e2eEvents.push([name, payload]))))
        .then(() => done(true));`);
    assert.deepEqual(await session.invoke('connect', { port: module.port }), { ok: 'null' });

    const events = await waitFor(
      async () => {
        const seen = await session.execute('return window.e2eEvents');
        return seen.some(([name]) => name === 'module://watchdog') && seen;
      },
      { what: 'the module to answer its query' }
    );
    const moduleEvents = events.map(([name]) => name).filter((name) => name.startsWith('module://'));
    assert.deepEqual(moduleEvents, [
      'module://identity',
      'module://version',
      'module://serial',
      'module://name',
      ...Array(8).fill('module://channel'),
      'module://watchdog'
    ]);
    // Every module event follows the line it came from.
    events.forEach(([name], index) => {
      if (name.startsWith('module://')) assert.equal(events[index - 1][0], 'serial://line', `before ${name}`);
    });
    assert.deepEqual(
      events.filter(([name]) => name === 'module://channel').map(([, payload]) => payload.index),
      [0, 1, 2, 3, 4, 5, 6, 7]
    );
    assert.deepEqual(await session.invoke('connected_port'), { ok: JSON.stringify(module.port) });

    assert.deepEqual(await session.invoke('disconnect'), { ok: 'null' });
    await waitFor(
      async () =>
        (await session.execute('return window.e2eEvents')).some(
          ([name, payload]) => name === 'serial://disconnected' && payload === module.port
        ),
      { what: 'serial://disconnected' }
    );
    assert.deepEqual(await session.invoke('connected_port'), { ok: 'null' });
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
    module.child.kill('SIGTERM');
    await once(module.child, 'exit');
  }
});
