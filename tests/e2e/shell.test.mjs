// The program as a user starts it: the window, the page bridge, the link opener, and the end of a session.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { consoleErrors, scratchDir, startSession, waitFor, waitForPage } from './webdriver.mjs';

// The X window of the program as the display server lists it: name and size.
function programWindows() {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  return tree
    .split('\n')
    .map((line) => line.match(/^\s*0x[0-9a-f]+ "([^"]*)": \([^)]*\)\s+(\d+)x(\d+)/))
    .filter(Boolean)
    .map(([, name, width, height]) => ({ name, width: Number(width), height: Number(height) }));
}

test('starts with its window, answers through the bridge and exits with the session', async () => {
  const dataDir = scratchDir('shell');
  const session = await startSession({ args: ['--data-dir', dataDir] });
  try {
    await waitForPage(session);

    const rect = await session.windowRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 800);
    const windows = programWindows().filter((w) => w.name === 'Relvo Config');
    assert.equal(windows.length, 1, `one window titled "Relvo Config": ${JSON.stringify(programWindows())}`);
    assert.equal(await session.execute('return location.href'), 'relvo://app/');

    assert.deepEqual(await session.invoke('connected_port'), { ok: 'null' });
    // The exact answer text: the page parses it and writes it back compact, key order kept.
    assert.deepEqual(await session.invoke('list_presets', { ignored: true }), {
      ok:
        '[{"name":"default","label":"Default"},{"name":"all-direct","label":"All Direct"},' +
        '{"name":"timed-demo","label":"8 Down Demo"}]'
    });
    assert.deepEqual(await session.invoke('load_preset', { name: 'Default' }), {
      rejected: '{"code":"preset_not_found","message":"preset \\"Default\\" not found","values":{"name":"Default"}}'
    });
    assert.deepEqual(await session.invoke('load_preset', {}), {
      rejected: JSON.stringify(
        'invalid args `name` for command `load_preset`: command load_preset missing required key name'
      )
    });
    // Names outside the application's commands, the shell's own dialog operations among them, are unknown.
    for (const name of ['nope', 'Ping', 'ping ', '', 'plugin:dialog|message', 'plugin:opener|open_url']) {
      assert.deepEqual(await session.invoke(name), { rejected: JSON.stringify(`Command ${name} not found`) });
    }

    // The web view keeps its data in the given data folder.
    await waitFor(() => existsSync(join(dataDir, 'webview')), { what: 'the web view data folder' });

    await session.screenshot('shell-start.png');

    // The window cannot be made smaller than its opening size.
    await session.setWindowRect({ width: 800, height: 600 });
    const shrunk = await session.windowRect();
    assert.ok(shrunk.width >= 1280 && shrunk.height >= 800, `shrunk to ${shrunk.width}x${shrunk.height}`);
    assert.equal(programWindows().find((w) => w.name === 'Relvo Config')?.width, 1280);
    assert.deepEqual(consoleErrors(session), []);
  } finally {
    await session.end();
  }
});

test('hands outside links to the desktop default handler', async () => {
  // A stand-in browser registered for web and e-mail addresses in this test's own XDG folders: it writes each
  // address it is given to a file.
  const folder = scratchDir('opened');
  const opened = join(folder, 'uris.txt');
  const recorder = join(folder, 'record.sh');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  const dataHome = process.env.XDG_DATA_HOME;
  const configHome = process.env.XDG_CONFIG_HOME;
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  mkdirSync(configHome, { recursive: true });
  writeFileSync(
    join(dataHome, 'applications', 'relvo-test-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Test browser',
      `Exec=${recorder} %u`,
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;',
      ''
    ].join('\n')
  );
  writeFileSync(
    join(configHome, 'mimeapps.list'),
    [
      '[Default Applications]',
      'x-scheme-handler/https=relvo-test-browser.desktop',
      'x-scheme-handler/mailto=relvo-test-browser.desktop',
      ''
    ].join('\n')
  );

  const session = await startSession({ args: ['--data-dir', scratchDir('links')] });
  try {
    await waitForPage(session);
    await session.execute(`
      for (const [id, target, href] of [['docs', '_blank', 'https://relvo.example/docs?a=1'],
                                        ['inside', '', 'https://relvo.example/inside'],
                                        ['file', '_blank', 'file:///etc/hostname']]) {
        const link = document.createElement('a');
        link.id = 'e2e-' + id; link.href = href; link.textContent = id;
        if (target) link.target = target;
        link.style = 'position:fixed;left:10px;top:' + (10 + 30 * document.links.length) + 'px;z-index:99999;background:#fff';
        document.body.append(link);
      }`);
    await session.clickElement(await session.findElement('#e2e-docs'));
    await waitFor(() => existsSync(opened) && readFileSync(opened, 'utf8').includes('docs'), {
      what: 'the default handler to be started'
    });
    // A plain link to the web (no new window, no modifier) is neither opened nor followed.
    await session.clickElement(await session.findElement('#e2e-inside'));
    await session.clickElement(await session.findElement('#e2e-file'));
    await new Promise((resolve) => setTimeout(resolve, 700));
    assert.equal(readFileSync(opened, 'utf8'), 'https://relvo.example/docs?a=1\n');
    assert.equal(await session.execute('return location.href'), 'relvo://app/');
  } finally {
    await session.end();
  }
});

test("keeps the page's local storage across restarts", async () => {
  const dataDir = scratchDir('storage');
  const first = await startSession({ args: ['--data-dir', dataDir] });
  try {
    await waitForPage(first);
    await first.execute("localStorage.setItem('relvo-e2e-probe', 'kept')");
  } finally {
    await first.end();
  }
  const second = await startSession({ args: ['--data-dir', dataDir] });
  try {
    await waitForPage(second);
    assert.equal(await second.execute("return localStorage.getItem('relvo-e2e-probe')"), 'kept');
  } finally {
    await second.end();
  }
});

// Paths the router does not know, at any depth or with a final "/", show its error page inside the layout; a
// known page with a final "/" shows that page. Files asked for under a wrong folder are not found, never
// answered with a page.
test('unknown paths show the error page inside the layout, and files under a wrong folder are not found', async () => {
  const session = await startSession({ args: ['--data-dir', scratchDir('paths')] });
  try {
    await waitForPage(session);
    const shown = () =>
      session.execute(`return {
      path: location.pathname,
      layout: !!document.querySelector('.app-sidebar nav'),
      error: [...document.querySelectorAll('main h2, main h2 + p')].map((e) => e.textContent.trim()).join(' '),
      configs: !!document.querySelector('[data-testid=save-card]'),
      dashboard: !!document.querySelector('[data-testid=connect-view]')
    }`);
    const cases = [
      { url: 'relvo://app/nonexistent', error: true },
      { url: 'relvo://app/foo/bar', error: true },
      { url: 'relvo://app/foo/', error: true },
      { url: 'relvo://app/configs/x/y', error: true },
      { url: 'relvo://app/foo/bar.html', error: true },
      { url: 'relvo://app/configs/', path: '/configs', page: 'configs' },
      // Without a module the channel editor sends the router to the dashboard.
      { url: 'relvo://app/channels/', path: '/', page: 'dashboard' }
    ];
    // A navigation while a page still loads its scripts cuts that load short (an error in the console): each
    // navigation waits until the page before it has rendered.
    await waitFor(
      async () => {
        const now = await shown();
        return now.layout && now.dashboard;
      },
      { timeoutMs: 20000, what: 'the dashboard' }
    );
    for (const c of cases) {
      await session.command('POST', '/url', { url: c.url });
      let last;
      try {
        await waitFor(
          async () => {
            last = await shown();
            if (!last.layout) return false;
            return c.error ? last.error === '404 Not Found' : last.path === c.path && last[c.page];
          },
          { timeoutMs: 15000, what: c.url }
        );
      } catch {
        assert.fail(`${c.url}: ${JSON.stringify(last)}`);
      }
    }

    const fetched = (url) =>
      session.executeAsync(
        `const done = arguments[arguments.length - 1];
       fetch(arguments[0]).then(async (r) => done([r.status, (await r.text()).includes('<html') ? 'html' : 'no html']),
                                (e) => done(String(e)));`,
        [url]
      );
    for (const url of [
      'relvo://app/foo/_app/version.json',
      'relvo://app/channels/_app/version.json',
      'relvo://app/foo/favicon.png',
      'relvo://app/_app/immutable/entry/none.js'
    ]) {
      assert.deepEqual(await fetched(url), [404, 'no html'], url);
    }
    assert.deepEqual(await fetched('relvo://app/_app/version.json'), [200, 'no html']);

    // The router logs each path it does not know; nothing else went wrong (no script answered with a page).
    const unexpected = consoleErrors(session).filter((line) => !/CONSOLE ERROR Error: Not found: \//.test(line));
    assert.deepEqual(unexpected, []);
  } finally {
    await session.end();
  }
});
