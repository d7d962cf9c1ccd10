// Steps the interface scenarios share: the simulated module as a process, the program started beside it, and a
// user's actions on the page (clicks by text, typed fields, chosen options, answered dialogs, the pages opened and
// read) with a time-out on every wait.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';

import { consoleErrors, startSession, stopProcess, waitFor, waitForPage } from './webdriver.mjs';

export const simulator = process.env.RELVO_SIM_MODULE;

// Starts relvo-sim-module; its first output line is the port to connect to. `command(line)` sends one of its
// control commands ("inputs 5", "boot-loader never", "probes", ...), waits until the module has carried it out
// and returns what the answer adds to "ok <command>".
export async function startModule() {
  const child = spawn(simulator, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  child.stdin.on('error', () => {}); // the module may be gone already (an unplugged adapter)
  let text = '';
  child.stdout.on('data', (chunk) => (text += chunk));
  await waitFor(() => text.includes('\n'), { what: 'the simulated module', timeoutMs: 10000 });
  const port = text.split('\n')[0].trim();
  let answered = 1;
  async function command(line) {
    child.stdin.write(`${line}\n`);
    const answer = await waitFor(
      () => {
        const lines = text.split('\n');
        return lines.length > answered + 1 && lines[answered];
      },
      { what: `the simulated module to carry out "${line}"`, timeoutMs: 10000 }
    );
    answered += 1;
    if (answer !== `ok ${line}` && !answer.startsWith(`ok ${line} `)) {
      throw new Error(`the simulated module answered "${answer}" to "${line}"`);
    }
    return answer.slice(`ok ${line}`.length).trim();
  }
  return { child, port, command };
}

// Ends the simulated module (an unplugged adapter when it is still in use) and waits until it is gone.
export function stopModule(module, signal = 'SIGTERM') {
  return stopProcess(module.child, signal);
}

// Starts the program with `args` (and `env`), waits until its page stands and gives the session with the page's
// steps. A page that never stands ends the session again.
export async function startProgram({ args = [], env = {} } = {}) {
  const session = await startSession({ args, env });
  try {
    await waitForPage(session);
  } catch (error) {
    await session.end().catch(() => {}); // the page's failure is the one to report
    throw error;
  }
  return { session, page: pageSteps(session) };
}

// Starts the simulated module and the program with the data folder `dataDir` and the module's port listed
// (`args` after them), and waits for the page: { module, session, page }. Whatever started is ended again when a
// later step fails.
export async function startProgramWithModule(dataDir, { args = [] } = {}) {
  const module = await startModule();
  try {
    return { module, ...(await startProgram({ args: ['--data-dir', dataDir, '--usb-port', module.port, ...args] })) };
  } catch (error) {
    await stopModule(module);
    throw error;
  }
}

// The end of a scenario with the simulated module: the page logged no error, the session ends, and the module
// stops whatever happened before.
export async function endScenario(session, module) {
  try {
    if (session) {
      assert.deepEqual(consoleErrors(session), []);
      await session.end();
    }
  } finally {
    if (module) await stopModule(module);
  }
}

// The page's actions, bound to one session.
export function pageSteps(session) {
  // The first element matching `css` whose text (or aria-label or title) is `label`, if given.
  const finder = `
    const [css, label] = [arguments[0], arguments[1]];
    const el = [...document.querySelectorAll(css)].find((e) => label === null || e.textContent.trim() === label ||
      e.getAttribute('aria-label') === label || e.getAttribute('title') === label);`;

  const steps = {
    textOf: (css) => session.execute(`return document.querySelector(arguments[0])?.textContent.trim() ?? null`, [css]),
    exists: (css, label = null) => session.execute(`${finder} return !!el;`, [css, label]),
    attribute: (css, name) =>
      session.execute(`return document.querySelector(arguments[0])?.getAttribute(arguments[1]) ?? null`, [css, name]),
    texts: (css) =>
      session.execute(
        `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim().replace(/\\s+/g, ' '))`,
        [css]
      ),
    path: () => session.execute('return location.pathname'),

    // Clicks the element once it is there and enabled.
    async click(css, label = null, what = `${css} ${label ?? ''}`) {
      await waitFor(
        async () => {
          const state = await session.execute(
            `${finder} if (!el) return 'missing'; if (el.disabled) return 'disabled'; el.click(); return 'clicked';`,
            [css, label]
          );
          return state === 'clicked' || undefined;
        },
        { timeoutMs: 15000, what: `clicking ${what}` }
      );
    },

    // Clicks on a later turn of the page, so that a dialog the click opens does not hold this command. Only the
    // wait for the element repeats; the click is scheduled once (an answer lost to the opened dialog is fine).
    async clickLater(css, label = null) {
      await waitFor(
        async () => (await session.execute(`${finder} return !!el && !el.disabled;`, [css, label])) || undefined,
        {
          timeoutMs: 15000,
          what: `${css} ${label ?? ''} to be enabled`
        }
      );
      try {
        await session.execute(`${finder} setTimeout(() => el.click(), 20); return true;`, [css, label]);
      } catch (error) {
        if (!/alert|dialog|prompt/i.test(error.message)) throw error;
      }
    },

    // Types into a text field as the user would (an input event after the value).
    type: (css, value, event = 'input') =>
      session.execute(
        `const f = document.querySelector(arguments[0]); f.value = arguments[1];
         f.dispatchEvent(new Event(arguments[2], { bubbles: true })); return f.value;`,
        [css, value, event]
      ),

    choose: (css, value) =>
      session.execute(
        `const s = document.querySelector(arguments[0]); s.value = arguments[1];
         s.dispatchEvent(new Event('change', { bubbles: true })); return s.value;`,
        [css, value]
      ),

    async waitText(css, expected, timeoutMs = 15000) {
      let seen;
      try {
        await waitFor(async () => (seen = await steps.textOf(css)) === expected, { timeoutMs, what: css });
      } catch {
        throw new Error(`timed out waiting for ${css} to read "${expected}" (it reads "${seen}")`);
      }
    },

    waitUntil: (check, what, timeoutMs = 15000) => waitFor(check, { timeoutMs, what }),

    // Switches the interface language and waits until a known text shows it.
    async language(code) {
      await steps.choose('#language-select', code);
      const label = code === 'de' ? 'Sprache' : 'Language';
      await waitFor(async () => (await steps.textOf('label[for=language-select]')) === label, {
        timeoutMs: 15000,
        what: `the ${code} texts`
      });
    },

    // The text of the open dialog (waits until one is open); then accepts or dismisses it.
    alertText: () =>
      waitFor(
        async () => {
          try {
            return { text: await session.command('GET', '/alert/text') };
          } catch (error) {
            if (/no such alert/.test(error.message)) return undefined;
            throw error;
          }
        },
        { timeoutMs: 15000, what: 'a dialog' }
      ).then((found) => found.text),
    acceptAlert: (text) =>
      text === undefined
        ? session.command('POST', '/alert/accept', {})
        : session.command('POST', '/alert/text', { text }).then(() => session.command('POST', '/alert/accept', {})),
    dismissAlert: () => session.command('POST', '/alert/dismiss', {}),

    // Connects to the simulated module on the dashboard and waits for its card.
    async connectTo(port) {
      await steps.waitUntil(
        async () => (await steps.texts('#port-select option')).some((text) => text.startsWith(port)),
        'the port list'
      );
      await steps.choose('#port-select', port);
      await steps.click('[data-testid=connect-view] button', 'Connect');
      await steps.waitText('[data-testid=module-heading]', 'E8RB');
    },

    // Follows the sidebar entry and waits for its page.
    async openPage(entry, path) {
      await steps.click('.app-sidebar nav a', entry);
      await steps.waitUntil(async () => (await steps.path()).startsWith(path), `the ${path} page`);
    },

    // The channel page, once its eight cards are there.
    async openChannels() {
      await steps.openPage('Channels', '/channels');
      await steps.waitForCards();
    },

    // Waits until the channel page shows its eight cards.
    waitForCards: () =>
      steps.waitUntil(
        async () => (await session.execute(`return document.querySelectorAll('[data-testid^=channel-]').length`)) === 8,
        'the eight cards'
      ),

    // The watchdog page, once its card is there.
    async openWatchdog() {
      await steps.openPage('Watchdog', '/watchdog');
      await steps.waitUntil(() => steps.exists('#watchdog-timeout'), 'the watchdog card');
    },

    // What the channel page's cards show, each as the channel it stands for, with its dirty mark and whether its
    // editor is locked.
    channelCards: () =>
      session.execute(`
        return [...document.querySelectorAll('[data-testid^=channel-]')].map((card) => {
          const index = Number(card.dataset.testid.slice('channel-'.length));
          const inputs = [...card.querySelectorAll('[data-testid^=input-]')];
          const mask = (lit) => inputs.reduce((bits, button, input) => bits | (lit(button) ? 1 << input : 0), 0);
          const time = (field) => {
            const base = card.querySelector('[data-testid=row-' + field + '-' + index + '] select').value;
            const shown = Number(document.getElementById(field + '-' + index).value);
            return { value: base === 'ms' ? Math.round(shown / 100) : shown, base };
          };
          return {
            dirty: card.dataset.dirty === 'true',
            locked: card.querySelector('select').disabled,
            channel: {
              func: card.querySelector('select').value,
              inputs: mask((button) => button.getAttribute('aria-pressed') === 'true'),
              t1: time('t1'),
              t2: time('t2'),
              negate: mask((button) => button.textContent.trim().startsWith('¬'))
            }
          };
        });`),

    // The report, by its button on the dashboard, once its eight channel rows are there.
    async openReport() {
      await steps.openPage('Module', '/');
      await steps.click('button', 'Protocol');
      await steps.waitUntil(
        async () => (await steps.texts('[data-testid=report-channels] tbody tr')).length === 8,
        'the report'
      );
    },

    // The texts of the cells of each element matching `css` (rows of a table), row by row.
    cells: (css) =>
      session.execute(
        `return [...document.querySelectorAll(arguments[0])].map((r) => [...r.children].map((c) => c.textContent.trim()))`,
        [css]
      ),

    // Reloads the page as the user's reload key does, and waits until the new page's bridge stands.
    async reload() {
      await session.command('POST', '/refresh', {}, 30000);
      await waitForPage(session);
    },

    // Where the first element matching `css` is, against the window's inner size; null while there is none.
    // `uncovered`: the element itself (or one inside it) is what the window shows at its centre.
    placement: (css) =>
      session.execute(
        `
        const el = document.querySelector(arguments[0]);
        if (!el) return null;
        const r = el.getBoundingClientRect();
        const atCentre = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return { top: r.top, bottom: r.bottom, left: r.left, right: r.right,
                 innerWidth: window.innerWidth, innerHeight: window.innerHeight,
                 uncovered: !!atCentre && el.contains(atCentre) };`,
        [css]
      ),

    // Starts collecting the payloads of one event as the page receives them; `events()` returns them so far.
    async recordEvents(name) {
      await session.executeAsync(
        `
        const [name, done] = [arguments[0], arguments[arguments.length - 1]];
        window.e2eEvents ??= {};
        window.e2eEvents[name] = [];
        window.__shell.listen(name, (payload) => e2eEvents[name].push(payload)).then(() => done(true));`,
        [name]
      );
      return {
        events: () => session.execute('return window.e2eEvents[arguments[0]]', [name]),
        clear: () => session.execute('window.e2eEvents[arguments[0]] = []', [name])
      };
    },

    // The module's raw lines as the page receives them; `lines()` returns them so far.
    async recordLines() {
      const recorder = await steps.recordEvents('serial://line');
      return { lines: recorder.events, clear: recorder.clear };
    }
  };
  return steps;
}
