import {
	bitIsSet,
	documentationUrl,
	DOCUMENTATION_BASE_URL,
	firmwareText,
	moduleHeading,
	portOptionText,
	selectionAfterRefresh,
	serialText,
	SUPPORT_BASE_URL,
	supportUrl
} from './texts';
import { describe, expect, it } from 'vitest';

describe('module texts', () => {
	// A case a line, as laid out by hand.
	// prettier-ignore
	const cases = [
		{ module: null, heading: '…', serial: '—', firmware: 'v…' },
		{ module: {}, heading: '…', serial: '—', firmware: 'v…' },
		{ module: { firmware: '2.1' }, heading: '…', serial: '—', firmware: 'v2.1' },
		{ module: { suffix: 'B' }, heading: '…B', serial: '—', firmware: 'v…' },
		{ module: { model: 'RM8', suffix: 'B', firmware: '', serial: [0, 1, 2, 171, 12, 255] }, heading: 'RM8B', serial: '00:01:02:AB:0C:FF', firmware: 'v…' },
		{ module: { model: 'RM8', serial: [0, 0, 0, 0, 0, 0] }, heading: 'RM8', serial: '00:00:00:00:00:00', firmware: 'v…' }
	];

	it.each(cases)('$module', ({ module, heading, serial, firmware }) => {
		expect(moduleHeading(module)).toBe(heading);
		expect(serialText(module)).toBe(serial);
		expect(firmwareText(module)).toBe(firmware);
	});
});

describe('port option text', () => {
	it.each([
		[{ name: 'COM3', description: 'USB Serial Port' }, 'COM3 — USB Serial Port'],
		[{ name: '/dev/ttyUSB0', description: null }, '/dev/ttyUSB0'],
		[{ name: 'COM1', description: '' }, 'COM1']
	])('%j → %s', (port, text) => expect(portOptionText(port)).toBe(text));
});

describe('selection after a refresh', () => {
	const list = (...names: string[]) => names.map((name) => ({ name, description: null }));
	it.each([
		{ selected: null, ports: list('COM1', 'COM2'), expected: 'COM1' },
		{ selected: 'COM2', ports: list('COM1', 'COM2'), expected: 'COM2' },
		{ selected: 'COM9', ports: list('COM1', 'COM2'), expected: 'COM1' },
		{ selected: 'COM9', ports: list(), expected: null },
		{ selected: null, ports: list(), expected: null }
	])('$selected in $ports → $expected', ({ selected, ports, expected }) => {
		expect(selectionAfterRefresh(selected, ports)).toBe(expected);
	});
});

describe('help links and cells', () => {
	it('build the two addresses, the support one with the language', () => {
		expect(documentationUrl()).toBe(`${DOCUMENTATION_BASE_URL}/relvo/home`);
		expect(supportUrl('de')).toBe(`${SUPPORT_BASE_URL}/de/support`);
		for (const url of [documentationUrl(), supportUrl('en')]) expect(url).toMatch(/^https:\/\/[^/]+\/[^/].*[^/]$/);
	});

	it('light bit i only for a known mask with that bit', () => {
		expect([0, 1, 2, 3, 4, 5, 6, 7].map((bit) => bitIsSet(0b10000101, bit))).toEqual([
			true,
			false,
			true,
			false,
			false,
			false,
			false,
			true
		]);
		expect([0, 7].map((bit) => bitIsSet(null, bit))).toEqual([false, false]);
		expect(bitIsSet(0, 0)).toBe(false);
	});
});
