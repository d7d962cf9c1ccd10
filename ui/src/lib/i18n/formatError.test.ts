import { formatError, formatErrorWith } from './formatError';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { waitLocale } from 'svelte-i18n';
import { isLoading, locale, LOCALE_STORAGE_KEY, setupI18n } from './index';
import { TABLE_LOAD_WAIT } from '$lib/testing/session';

// `warns`: the message table's text needs a value the payload lacks, which the console names.
const CASES: { name: string; value: unknown; en: string; de: string; warns?: boolean }[] = [
	{
		name: 'payload with a text',
		value: { code: 'not_connected', message: 'not connected' },
		en: 'Not connected.',
		de: 'Nicht verbunden.'
	},
	{
		name: 'payload with values',
		value: { code: 'already_connected', message: 'already connected to COM3', values: { port: 'COM3' } },
		en: 'Already connected to COM3.',
		de: 'Bereits mit COM3 verbunden.'
	},
	{
		name: 'internal with the back-end text as detail',
		value: { code: 'internal', message: 'x', values: { detail: 'bad file: expected 985 bytes' } },
		en: 'Internal error: bad file: expected 985 bytes',
		de: 'Interner Fehler: bad file: expected 985 bytes'
	},
	{
		name: 'payload without an entry: its English message',
		value: { code: 'preset_not_found', message: 'preset not found: x', values: { name: 'x' } },
		en: 'preset not found: x',
		de: 'preset not found: x'
	},
	{
		name: 'payload without an entry nor values',
		value: { code: 'read_failed', message: 'read failed: timeout' },
		en: 'read failed: timeout',
		de: 'read failed: timeout'
	},
	{
		name: 'a code naming the whole error table',
		value: { code: '', message: 'no code' },
		en: 'no code',
		de: 'no code'
	},
	{
		name: 'payload whose entry misses a value: the text unformatted',
		value: { code: 'could_not_open', message: 'could not open COM9', values: { port: 'COM9' } },
		en: 'Could not open {port}: {detail}',
		de: 'Konnte {port} nicht öffnen: {detail}',
		warns: true
	},
	{
		name: 'a plain-text rejection',
		value: 'invalid args `port` for command `connect`: missing field',
		en: 'invalid args `port` for command `connect`: missing field',
		de: 'invalid args `port` for command `connect`: missing field'
	},
	{
		name: 'an object that is no payload',
		value: { code: 5, message: 'm' },
		en: '[object Object]',
		de: '[object Object]'
	},
	{ name: 'null', value: null, en: 'null', de: 'null' }
];

describe('formatError', () => {
	const loadingSeen: boolean[] = [];

	beforeAll(async () => {
		vi.spyOn(navigator, 'language', 'get').mockReturnValue('fr-FR');
		setupI18n();
		await waitLocale();
		await vi.waitFor(() => expect(get(isLoading)).toBe(false), TABLE_LOAD_WAIT);
		isLoading.subscribe((value) => loadingSeen.push(value));
	});

	it('starts in English on a French web view and stores "en"', () => {
		expect(get(locale)).toBe('en');
		expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('en');
	});

	it.each(CASES)('in English: $name', ({ value, en, warns }) => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		expect(formatError(value)).toBe(en);
		if (!warns) expect(warn).not.toHaveBeenCalled();
	});

	it('loads German on the switch without the loading screen when the table comes quickly', async () => {
		// The loading delay's clock stands still, so the table always comes before it runs out, however busy
		// the machine is.
		vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
		try {
			locale.set('de');
			expect(vi.getTimerCount()).toBe(1);
			await waitLocale('de');
			await vi.waitFor(() => expect(get(locale)).toBe('de'), TABLE_LOAD_WAIT);
		} finally {
			vi.useRealTimers();
		}
		expect(loadingSeen).not.toContain(true);
		expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('de');
	});

	it.each(CASES)('in German: $name', ({ value, de, warns }) => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		expect(formatError(value)).toBe(de);
		if (!warns) expect(warn).not.toHaveBeenCalled();
	});

	it('passes the payload values and an empty set when there are none', () => {
		const translate = vi.fn((key: string) => key);
		formatErrorWith(translate, () => true, { code: 'flash_cancelled', message: 'cancelled' });
		formatErrorWith(translate, () => true, { code: 'flash_timeout', message: 't', values: { line: '7' } });
		expect(translate.mock.calls).toEqual([
			['errors.flash_cancelled', { values: {} }],
			['errors.flash_timeout', { values: { line: '7' } }]
		]);
	});

	it('asks for a text only when the table has one', () => {
		const translate = vi.fn(() => 'from the table');
		const hasText = vi.fn((key: string) => key === 'errors.not_connected');
		expect(formatErrorWith(translate, hasText, { code: 'read_failed', message: 'read failed' })).toBe('read failed');
		expect(formatErrorWith(translate, hasText, { code: 'not_connected', message: 'x' })).toBe('from the table');
		expect(hasText.mock.calls).toEqual([['errors.read_failed'], ['errors.not_connected']]);
		expect(translate).toHaveBeenCalledTimes(1);
	});
});
