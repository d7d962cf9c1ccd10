// A small WebDriver client for the end-to-end tests: starts WebKitWebDriver, opens a session that launches
// relvo-config-e2e, and offers the few commands the tests use. Every request has a time-out, because a
// session request that goes wrong can hang forever.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

export const binary = process.env.RELVO_E2E_BINARY;
export const artifactsDir = process.env.RELVO_E2E_ARTIFACTS ?? tmpdir();
const driverPath = process.env.RELVO_WEBDRIVER ?? '/usr/bin/WebKitWebDriver';

// A scratch folder for one test (inside the display wrapper's own scratch folder when there is one).
export function scratchDir(name) {
  return mkdtempSync(join(process.env.RELVO_TEST_SCRATCH ?? tmpdir(), `${name}-`));
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Waits until `check` returns a truthy value (which is returned), or fails after `timeoutMs`.
export async function waitFor(check, { timeoutMs = 10000, intervalMs = 50, what = 'a condition' } = {}) {
  const end = Date.now() + timeoutMs;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await sleep(intervalMs);
  }
}

// Processes whose parent is `pid`, with their command names.
function children(pid) {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      if (Number(fields[1]) === pid && fields[0] !== 'Z') {
        found.push({ pid: Number(entry), name: stat.slice(stat.indexOf('(') + 1, close) });
      }
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

export class Session {
  constructor(driver, base, id) {
    this.driver = driver;
    this.base = base;
    this.id = id;
  }

  async request(method, path, body, timeoutMs = 15000) {
    let response;
    let answer;
    try {
      response = await fetch(`${this.base}${path}`, {
        method,
        headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(timeoutMs)
      });
      answer = await response.json();
    } catch (error) {
      throw new Error(`${method} ${path}: ${error.name}: ${error.message}`, { cause: error });
    }
    if (!response.ok) {
      throw new Error(`${method} ${path}: ${response.status} ${JSON.stringify(answer.value ?? answer)}`);
    }
    return answer.value;
  }

  command(method, path, body, timeoutMs) {
    return this.request(method, `/session/${this.id}${path}`, body, timeoutMs);
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  executeAsync(script, args = [], timeoutMs = 15000) {
    return this.command('POST', '/execute/async', { script, args }, timeoutMs);
  }

  // Calls a command through the page's bridge. The answer as the page got it, written back as JSON text:
  // {ok: text} or {rejected: text}. A wait longer than the session's script time-out needs a longer one first.
  invoke(cmd, args = {}, timeoutMs = 15000) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__shell.invoke(arguments[0], arguments[1]).then(
         (value) => done({ ok: JSON.stringify(value) }),
         (reason) => done({ rejected: JSON.stringify(reason) }));`,
      [cmd, args],
      timeoutMs
    );
  }

  windowRect() {
    return this.command('GET', '/window/rect');
  }

  setWindowRect(rect) {
    return this.command('POST', '/window/rect', rect);
  }

  // A picture of the program's window as the display shows it, saved into the build tree. Taken from the
  // display server, not through WebDriver: with GPU compositing off, WebKit's automation stops completing
  // screenshots once the window's rectangle has been asked for.
  screenshot(name) {
    mkdirSync(artifactsDir, { recursive: true });
    const file = join(artifactsDir, name);
    const info = execFileSync('xwininfo', ['-name', 'Relvo Config', '-int'], { encoding: 'utf8', timeout: 10000 });
    const id = info.match(/Window id: (\d+)/)[1];
    execFileSync('import', ['-window', id, file], { timeout: 20000 });
    return file;
  }

  async findElement(css) {
    const found = await this.command('POST', '/element', { using: 'css selector', value: css });
    return Object.values(found)[0];
  }

  clickElement(element) {
    return this.command('POST', `/element/${element}/click`, {});
  }

  // The program under test: the driver's child process running our binary.
  programs() {
    return children(this.driver.process.pid).filter((child) => child.name.startsWith('relvo-config'));
  }

  // Ends the session; the program closes its window and exits. Then the driver is stopped.
  async end() {
    try {
      await this.request('DELETE', `/session/${this.id}`, undefined, 15000);
      await waitFor(() => this.programs().length === 0, { timeoutMs: 10000, what: 'the program to exit' });
    } finally {
      await this.driver.stop();
    }
  }
}

class Driver {
  constructor(process, output) {
    this.process = process;
    this.output = output;
  }

  stop() {
    return stopProcess(this.process);
  }

  text() {
    return this.output.join('');
  }
}

// Starts the driver and a session whose browser is relvo-config-e2e with `args` (--automation is added).
export async function startSession({ args = [], env = {} } = {}) {
  if (!binary) throw new Error('RELVO_E2E_BINARY is not set');
  const port = await freePort();
  const output = [];
  const child = spawn(driverPath, [`--port=${port}`], {
    env: { ...process.env, GDK_BACKEND: 'x11', ...env },
    stdio: ['ignore', 'pipe', 'pipe']
  });
  child.stdout.on('data', (chunk) => output.push(chunk.toString()));
  child.stderr.on('data', (chunk) => output.push(chunk.toString()));
  const driver = new Driver(child, output);
  const base = `http://127.0.0.1:${port}`;
  try {
    await waitFor(
      async () => {
        const response = await fetch(`${base}/status`, { signal: AbortSignal.timeout(1000) });
        return response.ok && (await response.json()).value.ready;
      },
      { timeoutMs: 10000, what: 'WebKitWebDriver' }
    );
    const response = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            browserName: 'Relvo Config',
            'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] }
          }
        }
      }),
      signal: AbortSignal.timeout(30000)
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`new session: ${JSON.stringify(answer.value)}`);
    const session = new Session(driver, base, answer.value.sessionId);
    await session.command('POST', '/timeouts', { script: 15000, pageLoad: 20000, implicit: 0 });
    return session;
  } catch (error) {
    await driver.stop();
    throw new Error(`${error.message}\n--- driver output ---\n${driver.text()}`, { cause: error });
  }
}

// Waits until the embedded page has loaded and its bridge stands.
export function waitForPage(session) {
  return waitFor(() => session.execute("return document.readyState === 'complete' && !!window.__shell"), {
    timeoutMs: 20000,
    what: 'the page'
  });
}

// Console messages that the page wrote as errors (the program lets WebKit write the page's console messages
// to its output streams, which the driver passes on).
// The console errors among a program's output lines.
export function consoleErrorLines(output) {
  return output.split('\n').filter((line) => /CONSOLE (JS )?ERROR/.test(line));
}

export function consoleErrors(session) {
  return consoleErrorLines(session.driver.text());
}

// Sends `signal` to a child process and waits until it is gone: killed outright if it outlives 5 s.
export async function stopProcess(child, signal = 'SIGTERM') {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill(signal);
  const ended = await Promise.race([exited.then(() => true), sleep(5000).then(() => false)]);
  if (!ended) {
    child.kill('SIGKILL');
    await exited;
  }
}
