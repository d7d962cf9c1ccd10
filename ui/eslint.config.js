// The front end's lint: the recommended rules of ESLint, typescript-eslint and eslint-plugin-svelte, with
// layout left to Prettier, plus the two rules the front end keeps by hand (see README-dev.md, "Rules that bite").
// The Node scripts of tests/e2e and bench are checked with it too, from the tree's top (npm run lint-scripts):
// ESLint lints no file outside the folder it runs from.
import js from '@eslint/js';
import prettier from 'eslint-config-prettier';
import { defineConfig } from 'eslint/config';
import svelte from 'eslint-plugin-svelte';
import globals from 'globals';
import ts from 'typescript-eslint';
import svelteConfig from './svelte.config.js';

export default defineConfig(
	{ ignores: ['build/', '.svelte-kit/', 'node_modules/'] },
	js.configs.recommended,
	ts.configs.recommended,
	svelte.configs.recommended,
	prettier,
	svelte.configs.prettier,
	{
		languageOptions: { globals: { ...globals.browser, ...globals.node } },
		rules: {
			// TypeScript itself reports undefined names (svelte-check); ESLint's own check does not know the types.
			'no-undef': 'off',
			// A leading underscore marks a parameter that is there for the signature only.
			'@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }]
		}
	},
	{
		files: ['**/*.svelte', '**/*.svelte.ts'],
		languageOptions: { parserOptions: { extraFileExtensions: ['.svelte'], parser: ts.parser, svelteConfig } }
	},
	{
		rules: {
			// Links and goto() go through resolve() from $app/paths: the pages are served from the program's
			// own scheme with relative paths.
			'svelte/no-navigation-without-resolve': 'error',
			// One icon a module (`@tabler/icons-svelte/icons/printer`): the package index pulls in every icon.
			'no-restricted-imports': [
				'error',
				{
					paths: [
						{
							name: '@tabler/icons-svelte',
							message: "Import each icon by itself: '@tabler/icons-svelte/icons/<name>'."
						}
					]
				}
			]
		}
	}
);
