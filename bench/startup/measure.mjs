// Start-up benchmark: time from exec to the page's first script, and peak memory summed over the program's
// processes (UI, web and network: VmHWM of each), for the bare window and for our program, interleaved.
// Run inside a display: bench/startup/measure.sh <build folder> [runs]
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';

const [build, runsText = '5'] = process.argv.slice(2);
const runs = Number(runsText);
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
    } catch {}
  }
  const found = [root];
  for (let i = 0; i < found.length; ++i) {
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  }
  return found;
}

function peakKiB(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmHWM:'));
    return line ? Number(line.split(/\s+/)[1]) : 0;
  } catch {
    return 0;
  }
}

async function once(kind) {
  const data = mkdtempSync(join(tmpdir(), `startup-${kind}-`));
  const start = performance.now();
  const child = spawn(programs[kind], [data], { stdio: ['ignore', 'pipe', 'pipe'], detached: true });
  let text = '';
  const marked = new Promise((resolve, reject) => {
    // WebKit writes the page's console messages to the standard error stream.
    const read = (chunk) => {
      text += chunk;
      if (text.includes('relvo-first-script')) resolve(performance.now() - start);
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.once('exit', () => reject(new Error(`${kind} exited early`)));
  });
  const ms = await Promise.race([marked, sleep(30000).then(() => Promise.reject(new Error('time-out')))]);
  await sleep(3000); // let the page settle before reading the peaks
  const pids = descendants(child.pid);
  const kib = pids.reduce((sum, pid) => sum + peakKiB(pid), 0);
  const byProcess = pids.map((pid) => {
    let name = '?';
    try {
      name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    } catch {}
    return `${name} ${(peakKiB(pid) / 1024).toFixed(0)}`;
  });
  process.kill(-child.pid, 'SIGKILL');
  await sleep(200);
  rmSync(data, { recursive: true, force: true });
  return { ms, mib: kib / 1024, processes: pids.length, byProcess };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const results = { bare: [], ours: [] };
await once('bare'); // warm the file cache for both
await once('ours');
for (let i = 0; i < runs; ++i) {
  for (const kind of ['bare', 'ours']) results[kind].push(await once(kind));
}
for (const kind of ['bare', 'ours']) {
  const r = results[kind];
  console.log(`${kind}: first script ${r.map((x) => x.ms.toFixed(0)).join(' ')} ms (median ${median(r.map((x) => x.ms)).toFixed(0)});` +
              ` peak ${r.map((x) => x.mib.toFixed(0)).join(' ')} MiB (median ${median(r.map((x) => x.mib)).toFixed(0)}),` +
              ` ${r[0].processes} processes (MiB of the last run: ${r.at(-1).byProcess.join(', ')})`);
}
const time = median(results.ours.map((x) => x.ms)) / median(results.bare.map((x) => x.ms));
const memory = median(results.ours.map((x) => x.mib)) / median(results.bare.map((x) => x.mib));
console.log(`ratio ours/bare: start-up ${time.toFixed(2)} (bar 1.20), memory ${memory.toFixed(2)} (bar 1.15)`);
