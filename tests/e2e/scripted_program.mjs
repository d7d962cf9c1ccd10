// The program as a person uses it, not under automation (a driven window keeps WebKit's own dialogs and ignores
// window.print()): relvo-config-e2e started with a page script that plays the user and logs its steps under a
// prefix of its own on the page console, which the program writes to its output; and the program's dialog
// windows on the display, answered with keys on the display's keyboard.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import { artifactsDir, binary, consoleErrorLines, stopProcess, waitFor } from './webdriver.mjs';

// The source of a page script: `body` defines `async function play()`, which runs once the document is there,
// with these at hand: `log(text)`, a console line under the prefix; `all(css)`; `labelled(css, label)`, the
// first match whose text is the label; and `until(what, check, timeoutMs)`, which polls until `check` gives
// something and gives that, or fails naming `what` (with `logWaits`, it logs `what` once found). An error ends
// the play with a console error under the prefix.
export function pageScript(prefix, body, { waitMs = 30000, logWaits = false } = {}) {
  return `(() => {
  const log = (text) => console.log(${JSON.stringify(prefix)} + text);
  const all = (css) => [...document.querySelectorAll(css)];
  const labelled = (css, label) => all(css).find((e) => e.textContent.trim() === label);
  const until = (what, check, timeoutMs = ${waitMs}) => new Promise((resolve, reject) => {
    const end = Date.now() + timeoutMs;
    const poll = () => {
      let found;
      try { found = check(); } catch { found = undefined; }
      if (found) { ${logWaits ? 'log(what); ' : ''}resolve(found); }
      else if (Date.now() > end) reject(new Error('timed out waiting for ' + what));
      else setTimeout(poll, 50);
    };
    poll();
  });
${body}
  const start = () => play().catch((error) => console.error(${JSON.stringify(prefix)} + error.message));
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, { once: true });
  else start();
})();`;
}

// Starts relvo-config-e2e with `args` and keeps what it writes to its output. `said()` gives the lines the page
// logged under `prefix`, without it; `pageSays(line, from)` waits for the page to say `line` among what it said
// from line number `from` on and gives the number of the line after it, failing early on a console error or the
// program's end; `progress()` tells what the page said and the console errors, for a failure's message;
// `dialogs` are the program's dialog windows (below).
export function startScriptedProgram(args, prefix) {
  const child = spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));

  const said = () =>
    output
      .split('\n')
      .filter((line) => line.includes(prefix))
      .map((line) => line.slice(line.indexOf(prefix) + prefix.length));
  const progress = () => `\npage: ${said().join(' | ')}\nerrors: ${consoleErrorLines(output).join(' | ')}`;

  async function pageSays(line, from = 0) {
    try {
      await waitFor(
        () => said().slice(from).includes(line) || consoleErrorLines(output).length > 0 || child.exitCode !== null,
        { timeoutMs: 90000, what: `"${line}"` }
      );
    } catch (error) {
      throw new Error(`${error.message}${progress()}`, { cause: error });
    }
    const index = said().indexOf(line, from);
    if (index < 0) throw new Error(`the page did not say "${line}"${progress()}`);
    return index + 1;
  }

  return {
    process: child,
    output: () => output,
    said,
    progress,
    pageSays,
    dialogs: dialogWindows(progress),
    stop: () => stopProcess(child)
  };
}

// The display's visible windows named "Relvo Config": each with the window it is a dialog of (null for none), its
// type and title, and its place on the display. A window that closes while it is looked at is left out.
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
  const ask = (command, args) =>
    execFileSync(command, args, { encoding: 'utf8', timeout: 10000, stdio: ['ignore', 'pipe', 'ignore'] });
  return ids.flatMap((id) => {
    try {
      const props = ask('xprop', ['-id', String(id), 'WM_TRANSIENT_FOR', '_NET_WM_WINDOW_TYPE', '_NET_WM_NAME']);
      const info = ask('xwininfo', ['-id', String(id)]);
      const owner = props.match(/WM_TRANSIENT_FOR\(WINDOW\): window id # (0x[0-9a-f]+)/);
      const number = (label) => Number(info.match(new RegExp(`${label}:\\s+(-?\\d+)`))[1]);
      return [
        {
          id,
          owner: owner ? Number(owner[1]) : null,
          type: props.match(/_NET_WM_WINDOW_TYPE\(ATOM\) = (\S+)/)?.[1] ?? null,
          title: JSON.parse(props.match(/_NET_WM_NAME\(UTF8_STRING\) = (".*")/)?.[1] ?? 'null'),
          left: number('Absolute upper-left X'),
          top: number('Absolute upper-left Y'),
          width: number('Width'),
          height: number('Height')
        }
      ];
    } catch {
      return []; // a dialog just closed
    }
  });
}

// The program's dialog windows as they come up, each answered once. A dialog already answered may still be on
// the display for a moment after the page went on: it is not taken for a new one. `progress` adds to the
// message of a dialog that never comes.
function dialogWindows(progress) {
  const answered = new Set();
  const isNew = (w) => w.owner !== null && !answered.has(w.id);
  return {
    // Waits for a dialog not answered yet; gives the main windows and the new dialogs on the display then.
    async next() {
      let windows;
      try {
        windows = await waitFor(
          () => {
            const found = programWindows();
            return found.some(isNew) && found;
          },
          { timeoutMs: 30000, what: 'a dialog window' }
        );
      } catch (error) {
        throw new Error(`${error.message}: ${JSON.stringify(programWindows())}${progress()}`, { cause: error });
      }
      return { main: windows.filter((w) => w.owner === null), dialogs: windows.filter(isNew) };
    },

    // Waits until the dialog has the keyboard (it takes it as it opens: the keys reach it with no click first),
    // saves a picture of the display as `screenshot` if named, types `text` if given, then presses the keys.
    async answer(dialog, { keys, text, screenshot }) {
      await waitFor(
        () => Number(execFileSync('xdotool', ['getwindowfocus'], { encoding: 'utf8', timeout: 10000 })) === dialog.id,
        { timeoutMs: 10000, what: 'the dialog to have the keyboard' }
      );
      if (screenshot) {
        mkdirSync(artifactsDir, { recursive: true });
        execFileSync('import', ['-window', 'root', join(artifactsDir, screenshot)], { timeout: 20000 });
      }
      if (text !== undefined) execFileSync('xdotool', ['type', '--delay', '30', text], { timeout: 30000 });
      execFileSync('xdotool', ['key', ...keys], { timeout: 10000 });
      answered.add(dialog.id);
    }
  };
}
