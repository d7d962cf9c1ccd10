// After the build: every page shell in ui/build gets a preload hint for the English message table, next to the
// hints for its route's scripts. English is the fallback of every language, so each start loads it; with the hint
// it comes with the shell's other files instead of after the application's scripts have run, and the layout's
// first render finds it there. The build's own manifest names the table's file.
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const ui = new URL('..', import.meta.url).pathname;
const build = join(ui, 'build');
const manifest = JSON.parse(readFileSync(join(ui, '.svelte-kit/output/client/.vite/manifest.json'), 'utf8'));
const table = manifest['src/lib/i18n/en.json']?.file;
if (!table) throw new Error('the build manifest names no file for src/lib/i18n/en.json');

const hint = `<link href="./${table}" rel="modulepreload">`;
let shells = 0;
for (const name of readdirSync(build).filter((file) => file.endsWith('.html'))) {
	const path = join(build, name);
	const page = readFileSync(path, 'utf8');
	if (page.includes(hint)) continue;
	// After the shell's last script hint, before its style sheets.
	const at = page.lastIndexOf('rel="modulepreload">');
	if (at < 0) throw new Error(`${name} has no preload hints`);
	const end = at + 'rel="modulepreload">'.length;
	writeFileSync(path, `${page.slice(0, end)}\n\t\t${hint}${page.slice(end)}`);
	shells += 1;
}
if (shells === 0) throw new Error('no page shell took the hint');
