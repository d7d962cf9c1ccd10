import { canSave, defaultSaveName, legacyConfigName, savedTimeText } from './texts';
import { describe, expect, it } from 'vitest';
import type { Channel, ConnectionState } from '$lib/types';

describe('default save name', () => {
	it.each([
		[{ model: 'AB', suffix: 'C', serial: [1, 2, 3, 4, 10, 255] }, 'ABC-0AFF'],
		[{ model: 'RM8', serial: [0, 0, 0, 0, 0, 1] }, 'RM8-0001'],
		[{ model: 'RM8', suffix: '', serial: [9, 9, 9, 9, 171, 205] }, 'RM8-ABCD'],
		[{ model: 'AB', suffix: 'C' }, ''],
		[{ suffix: 'C', serial: [1, 2, 3, 4, 5, 6] }, ''],
		[{ model: '', serial: [1, 2, 3, 4, 5, 6] }, ''],
		[null, '']
	])('%j → "%s"', (module, name) => expect(defaultSaveName(module)).toBe(name));
});

describe('can save', () => {
	const ch: Channel = { func: 'null', inputs: 0, t1: { value: 0, base: 's' }, t2: { value: 0, base: 's' }, negate: 0 };
	const all = Array.from({ length: 8 }, () => ch);
	const connected: ConnectionState = { status: 'connected', port: 'COM3' };
	const wd = { timeout_tenths: 0, outputs: 0 };

	it.each<[string, ConnectionState, (Channel | null)[], typeof wd | null, string, boolean]>([
		['everything there', connected, all, wd, 'x', true],
		['a name with spaces around', connected, all, wd, '  x ', true],
		['a name of spaces only', connected, all, wd, '   ', false],
		['an empty name', connected, all, wd, '', false],
		['not connected', { status: 'disconnected' }, all, wd, 'x', false],
		['connecting', { status: 'connecting', port: 'COM3' }, all, wd, 'x', false],
		['a channel unread', connected, [...all.slice(0, 7), null], wd, 'x', false],
		['no watchdog', connected, all, null, 'x', false]
	])('%s', (_name, connection, channels, watchdog, name, expected) =>
		expect(canSave(connection, channels, watchdog, name)).toBe(expected)
	);
});

describe('saved time text', () => {
	const at = new Date(2024, 2, 5, 14, 7, 9).getTime();

	it('is "—" without a time', () => expect(savedTimeText(null, 'en')).toBe('—'));

	it('follows the language and holds the seconds', () => {
		const en = savedTimeText(at, 'en');
		const de = savedTimeText(at, 'de');
		expect(en).toBe(new Date(at).toLocaleString('en'));
		expect(de).toBe(new Date(at).toLocaleString('de'));
		expect(de).toContain('5.3.2024');
		expect(de).toContain('14:07:09');
		expect(en).toContain('2:07:09');
		expect(en).not.toBe(de);
	});
});

describe('name of a converted legacy file', () => {
	it.each([
		['Pump', 'Pump'],
		['  Tank 2 ', 'Tank 2'],
		['', 'legacy-import'],
		['   ', 'legacy-import']
	])('"%s" → "%s"', (moduleName, name) => expect(legacyConfigName(moduleName)).toBe(name));
});
