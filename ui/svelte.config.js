import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
	preprocess: vitePreprocess(),
	// Our components are in runes mode; the icon set's components are older ones and keep their own mode.
	vitePlugin: {
		dynamicCompileOptions: ({ filename }) => (filename.includes('/node_modules/') ? undefined : { runes: true })
	},
	kit: {
		// One prerendered shell per route ("index.html", "channels.html", ...), and "404.html", which the
		// program serves for any other page path so that the router shows its error page (unlike the shells,
		// the fallback page refers to its files from the root, so it works at any depth); the program serves
		// "/channels" with "channels.html" from its own scheme.
		adapter: adapter({ pages: 'build', assets: 'build', fallback: '404.html', precompress: false, strict: true }),
		paths: { relative: true },
		// A fixed name keeps two builds of the same sources byte for byte equal.
		version: { name: 'relvo-config-ui' },
		output: { bundleStrategy: 'split' }
	}
};

export default config;
