// Prints the size of ui/build, raw and Brotli-compressed file by file (as the program embeds it).
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const root = new URL('../build/', import.meta.url).pathname;

function* files(dir) {
	for (const name of readdirSync(dir)) {
		const path = join(dir, name);
		if (statSync(path).isDirectory()) yield* files(path);
		else yield path;
	}
}

let raw = 0;
let compressed = 0;
const rows = [];
for (const path of files(root)) {
	const bytes = readFileSync(path);
	const packed = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
	raw += bytes.length;
	compressed += packed;
	rows.push([relative(root, path), bytes.length, packed]);
}
rows.sort((a, b) => b[2] - a[2]);
if (process.argv.includes('--files'))
	for (const [name, size, packed] of rows) console.log(`${packed}\t${size}\t${name}`);
console.log(
	`files ${rows.length}, raw ${raw} bytes, brotli ${compressed} bytes (${(compressed / 1024).toFixed(1)} KiB)`
);
