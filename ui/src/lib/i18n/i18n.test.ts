import { chooseInitialLocale, isLoading, locale, LOCALE_STORAGE_KEY, setupI18n, t, webViewLanguage } from './index';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { waitLocale } from 'svelte-i18n';
import en from './en.json';
import de from './de.json';

describe('initial language', () => {
	it.each([
		{ stored: null, webView: 'de-AT', expected: 'de' },
		{ stored: null, webView: 'DE-CH', expected: 'de' },
		{ stored: null, webView: 'de', expected: 'de' },
		{ stored: null, webView: 'fr-FR', expected: 'en' },
		{ stored: null, webView: 'en-US', expected: 'en' },
		{ stored: null, webView: undefined, expected: 'en' },
		{ stored: null, webView: 'dk', expected: 'en' },
		{ stored: 'de', webView: 'en-US', expected: 'de' },
		{ stored: 'en', webView: 'de-DE', expected: 'en' },
		{ stored: 'xx', webView: 'de-DE', expected: 'de' },
		{ stored: '', webView: 'fr', expected: 'en' },
		{ stored: 'DE', webView: 'en', expected: 'en' } // the stored code must match exactly
	])('stored $stored, web view $webView → $expected', ({ stored, webView, expected }) => {
		expect(chooseInitialLocale(stored, webView)).toBe(expected);
	});

	it.each([
		[{ language: 'de-AT', languages: ['fr'] }, 'de-AT'],
		[{ language: '', languages: ['fr-FR', 'de'] }, 'fr-FR'],
		[{ language: '', languages: [] }, undefined]
	])('the web view language of %j is %s', (source, expected) => {
		expect(webViewLanguage(source)).toBe(expected);
	});
});

describe('the running translation layer', () => {
	const loadingSeen: boolean[] = [];

	beforeAll(async () => {
		localStorage.setItem(LOCALE_STORAGE_KEY, 'xx');
		vi.spyOn(navigator, 'language', 'get').mockReturnValue('de-AT');
		isLoading.subscribe((value) => loadingSeen.push(value));
		setupI18n();
		expect(get(isLoading)).toBe(true); // the first table is loading: the loading screen shows
		await waitLocale();
	});

	it('starts in German from the web view language, ignoring a stored unknown code, and keeps the choice', () => {
		expect(get(locale)).toBe('de');
		expect(get(isLoading)).toBe(false);
		expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('de');
		expect(document.documentElement.lang).toBe('de');
		expect(get(t)('nav.channels')).toBe('Kanäle');
	});

	it('shows the English watchdog title through the fallback', () => {
		expect(de).not.toHaveProperty('watchdog.title');
		expect((de.watchdog as Record<string, string>).title).toBeUndefined();
		expect(get(t)('watchdog.title')).toBe('Watchdog');
	});

	it.each([
		{ key: 'firmware.progress', values: { current: 1234, total: 2000 }, expected: 'Zeile 1234 von 2000' },
		{ key: 'firmware.progress', values: undefined, expected: 'Zeile {current} von {total}' },
		{ key: 'errors.internal', values: { detail: null }, expected: 'Interner Fehler: ' },
		{ key: 'errors.internal', values: { detail: '' }, expected: 'Interner Fehler: ' },
		{ key: 'errors.not_connected', values: {}, expected: 'Nicht verbunden.' }
	])('formats $key with $values', ({ key, values, expected }) => {
		expect(get(t)(key, values === undefined ? undefined : { values })).toBe(expected);
	});

	it('returns the unformatted text with a warning when a placeholder has no value', () => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		expect(get(t)('firmware.progress', { values: { current: 1 } })).toBe('Zeile {current} von {total}');
		expect(warn).toHaveBeenCalled();
	});

	it('returns the key with a warning naming it when no table has a text', () => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		expect(get(t)('dashboard.nothing_here')).toBe('dashboard.nothing_here');
		expect(String(warn.mock.calls[0]?.[0])).toContain('dashboard.nothing_here');
	});

	it('switches to a loaded language at once, without the loading screen, and keeps it', async () => {
		const seenBefore = loadingSeen.length;
		locale.set('en');
		expect(get(locale)).toBe('en');
		expect(loadingSeen.slice(seenBefore)).not.toContain(true);
		expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('en');
		expect(document.documentElement.lang).toBe('en');
		expect(get(t)('firmware.progress', { values: { current: 1234, total: 2000 } })).toBe('Line 1234 of 2000');
	});
});

describe('message tables', () => {
	const flatten = (tree: object, prefix = ''): Record<string, string> =>
		Object.fromEntries(
			Object.entries(tree).flatMap(([key, value]) =>
				typeof value === 'string' ? [[prefix + key, value]] : Object.entries(flatten(value, `${prefix}${key}.`))
			)
		);
	const english = flatten(en);
	const german = flatten(de);

	it('hold 118 keys in English and the same but watchdog.title in German', () => {
		expect(Object.keys(english)).toHaveLength(118);
		expect(Object.keys(german).sort()).toEqual(
			Object.keys(english)
				.filter((k) => k !== 'watchdog.title')
				.sort()
		);
	});

	it('use the same placeholders in both languages, and no apostrophe', () => {
		const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();
		for (const [key, text] of Object.entries(german))
			expect(placeholders(text), key).toEqual(placeholders(english[key]));
		for (const text of [...Object.values(english), ...Object.values(german)]) expect(text).not.toMatch(/'/);
	});

	it.each([
		['app.title', 'Relvo Config', 'Relvo Konfigurator'],
		['connection.connecting', 'Connecting…', 'Verbinde…'],
		['channels.func.cross', 'Remote / cross', 'Fern-Eingang'],
		['configs.delete_confirm', 'Delete saved configuration "{name}"?', 'Gespeicherte Konfiguration "{name}" löschen?'],
		['protocol.drives_outputs', 'Input → Output Mapping', 'Eingang → Ausgang Zuordnung'],
		[
			'errors.flash_bad_response',
			'Unexpected bootloader response on line {line}: {byte}.',
			'Unerwartete Bootloader-Antwort in Zeile {line}: {byte}.'
		]
	])('%s reads %s / %s', (key, englishText, germanText) => {
		expect(english[key]).toBe(englishText);
		expect(german[key]).toBe(germanText);
	});
});
