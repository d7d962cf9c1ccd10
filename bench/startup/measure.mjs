// Start-up benchmark: time from exec to the page's first script, or to the first painted navigation link, and
// peak memory summed over the program's processes (UI, web and network: VmHWM of each), for the bare window and
// for our program, interleaved. Both programs inject the same marker script (marker.h).
// Run inside a display: bench/startup/measure.sh <build folder> [runs] [script|nav]
//   script: exec to the first page script of both (bars: start-up 1.20, memory 1.15);
//   nav:    exec to our first painted navigation link, against the bare window's first script (as the start-up
//           bar counts it: a usable window against an empty one; bar 1.10) and against its first painted link;
//           then where the time of both went, as medians from the exec: the page's own clock start, the page
//           shell's answer, each file the shell names (asked, loaded), the first text (a loading screen), the
//           link put into the document, the first contentful paint, the link painted.
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const [build, runsText = '5', mode = 'script'] = process.argv.slice(2);
const runs = Number(runsText);
if (!['script', 'nav'].includes(mode) || !(runs > 0)) {
  console.error('usage: measure.mjs <build folder> [runs] [script|nav]');
  process.exit(2);
}
const programs = {
  bare: join(build, 'bench/startup/bare_window'),
  ours: join(build, 'bench/startup/startup_probe')
};

function descendants(root) {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // the process ended between the listing and the read: it is no descendant any more
    }
  }
  const found = [root];
  for (let i = 0; i < found.length; ++i) {
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  }
  return found;
}

// Processor time (user and system) that a process has used so far, in milliseconds.
const TICKS_PER_SECOND = 100;
function cpuMs(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS_PER_SECOND;
  } catch {
    return 0;
  }
}

function processName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

function peakKiB(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, 'utf8')
      .split('\n')
      .find((l) => l.startsWith('VmHWM:'));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch {
    return 0;
  }
}

async function once(kind) {
  const data = mkdtempSync(join(tmpdir(), `startup-${kind}-`));
  const execEpoch = performance.timeOrigin + performance.now();
  const start = performance.now();
  const child = spawn(programs[kind], [data], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let text = '';
  let scriptMs;
  const marked = new Promise((resolve, reject) => {
    // WebKit writes the page's console messages to the standard error stream.
    const read = (chunk) => {
      text += chunk;
      if (scriptMs === undefined && text.includes('relvo-first-script')) scriptMs = performance.now() - start;
      const nav = text.match(/relvo-first-nav (\[.*\])/);
      if (mode === 'script' && scriptMs !== undefined) resolve(null);
      if (mode === 'nav' && nav) resolve(JSON.parse(nav[1]));
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', () => reject(new Error(`${kind} exited early`)));
  });
  const seen = await Promise.race([marked, sleep(30000).then(() => Promise.reject(new Error('time-out')))]);
  // The work done by then, which a busy machine stretches less than the time: the UI process is the first.
  const cpu = Object.fromEntries(
    descendants(child.pid).map((pid, i) => [i === 0 ? 'UI' : processName(pid), cpuMs(pid)])
  );
  await sleep(3000); // let the page settle before reading the peaks
  const pids = descendants(child.pid);
  const kib = pids.reduce((sum, pid) => sum + peakKiB(pid), 0);
  const byProcess = pids.map((pid) => `${processName(pid)} ${(peakKiB(pid) / 1024).toFixed(0)}`);
  process.kill(-child.pid, 'SIGKILL');
  await sleep(200);
  rmSync(data, { recursive: true, force: true });
  // The page's moments as milliseconds after the exec. The two marks are taken from the page's own clock here
  // (the paint is over before its mark can be written), not from when their lines arrive.
  const timeline = seen ? Object.fromEntries(seen.map(([name, epoch]) => [name, epoch - execEpoch])) : undefined;
  return {
    scriptMs: timeline?.['first script'] ?? scriptMs,
    navMs: timeline?.['navigation link painted'],
    timeline,
    cpu,
    mib: kib / 1024,
    processes: pids.length,
    byProcess
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const list = (values) => `${values.map((x) => x.toFixed(0)).join(' ')} (median ${median(values).toFixed(0)})`;
const results = { bare: [], ours: [] };
const load = [loadavg()[0]];
await once('bare'); // warm the file cache for both
await once('ours');
for (let i = 0; i < runs; ++i) {
  for (const kind of ['bare', 'ours']) results[kind].push(await once(kind));
  load.push(loadavg()[0]);
}
for (const kind of ['bare', 'ours']) {
  const r = results[kind];
  console.log(
    `${kind}: first script ${list(r.map((x) => x.scriptMs))} ms;` +
      (mode === 'nav' ? ` first painted navigation link ${list(r.map((x) => x.navMs))} ms;` : '') +
      ` peak ${list(r.map((x) => x.mib))} MiB, ${r[0].processes} processes (MiB of the last run: ${r.at(-1).byProcess.join(', ')})`
  );
}
const memory = median(results.ours.map((x) => x.mib)) / median(results.bare.map((x) => x.mib));
const bareScript = median(results.bare.map((x) => x.scriptMs));
if (mode === 'script') {
  const time = median(results.ours.map((x) => x.scriptMs)) / bareScript;
  console.log(`ratio ours/bare: start-up ${time.toFixed(2)} (bar 1.20), memory ${memory.toFixed(2)} (bar 1.15)`);
} else {
  const ours = median(results.ours.map((x) => x.navMs));
  console.log(
    `ratio ours/bare: first navigation link against the bare first script ${(ours / bareScript).toFixed(2)} (bar 1.10),` +
      ` against the bare first painted link ${(ours / median(results.bare.map((x) => x.navMs))).toFixed(2)},` +
      ` memory ${memory.toFixed(2)} (bar 1.15)`
  );
  for (const kind of ['bare', 'ours']) {
    console.log(`${kind}, medians in ms after the exec:`);
    const names = [...new Set(results[kind].flatMap((x) => Object.keys(x.timeline)))];
    const rows = names
      .map((name) => [name, median(results[kind].map((x) => x.timeline[name]).filter((v) => v != null))])
      .filter(([, value]) => value !== undefined)
      .sort((a, b) => a[1] - b[1]);
    for (const [name, value] of rows) console.log(`  ${value.toFixed(0).padStart(6)}  ${name}`);
    const processes = Object.keys(results[kind][0].cpu);
    console.log(
      `  processor time used by the mark (ms, medians): ` +
        processes.map((name) => `${name} ${median(results[kind].map((x) => x.cpu[name] ?? 0)).toFixed(0)}`).join(', ')
    );
  }
}
console.log(`load average (1 min) during the runs: ${load.map((x) => x.toFixed(1)).join(' ')}`);
