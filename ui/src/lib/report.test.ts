import {
	firmwareText,
	generatedText,
	inputsText,
	mappingTexts,
	modelText,
	nameText,
	serialText,
	timeText,
	watchdogOutputsText,
	watchdogTimeoutText
} from './report';
import { describe, expect, it } from 'vitest';
import type { Channel, Func, Time } from '$lib/types';

const time = (value: number, base: Time['base']): Time => ({ value, base });
const channel = (overrides: Partial<Channel> = {}): Channel => ({
	func: 'direct',
	inputs: 0,
	t1: time(0, 's'),
	t2: time(0, 's'),
	negate: 0,
	...overrides
});

describe('identity texts', () => {
	it.each([
		[
			{ model: 'RM8', suffix: 'B', firmware: '2.4', serial: [0, 1, 2, 171, 12, 255], name: 'Pump' },
			'RM8B',
			'00:01:02:AB:0C:FF',
			'v2.4',
			'Pump'
		],
		[{ suffix: 'B' }, 'B', '—', 'v', '—'],
		[{ model: 'RM8', name: '' }, 'RM8', '—', 'v', '—'],
		[{ serial: [] }, '', '—', 'v', '—'],
		[null, '', '—', 'v', '—']
	])('%j', (module, model, serial, firmware, name) => {
		expect([modelText(module), serialText(module), firmwareText(module), nameText(module)]).toEqual([
			model,
			serial,
			firmware,
			name
		]);
	});

	it("the generated line holds the label and the date in the web view's own format", () => {
		const now = new Date(2024, 2, 5, 14, 7, 9);
		expect(generatedText('Generated', now)).toBe(`Generated: ${now.toLocaleString()}`);
	});
});

describe('inputs text', () => {
	it.each([
		[0b101, 0b100, 'I0, ¬I2'],
		[0, 0, '—'],
		[0, 0b1111_1111, '—'], // negate bits alone are not shown
		[0b1000_0000, 0b0000_0001, 'I7'],
		[0xff, 0xff, '¬I0, ¬I1, ¬I2, ¬I3, ¬I4, ¬I5, ¬I6, ¬I7']
	])('inputs %d negate %d → %s', (inputs, negate, text) => expect(inputsText(channel({ inputs, negate }))).toBe(text));
});

describe('time texts', () => {
	it.each<[Func, Time, Time, string, string]>([
		['blink', time(5, 'ms'), time(2, 's'), '500 ms', '2 s'],
		['period', time(2, 'min'), time(1, 'h'), '2 min', '1 h'],
		['anzug', time(3, 's'), time(9, 's'), '3 s', '—'],
		['direct', time(3, 's'), time(9, 's'), '—', '—'],
		['cross', time(3, 's'), time(9, 's'), '—', '—'],
		['puls0', time(0, 'ms'), time(9, 's'), '0 ms', '—']
	])('%s %j %j → %s / %s', (func, t1, t2, text1, text2) => {
		const ch = channel({ func, t1, t2 });
		expect([timeText(ch, 't1'), timeText(ch, 't2')]).toEqual([text1, text2]);
	});
});

describe('input → output mapping', () => {
	it('lists every known channel an input drives, negated or not; unused inputs and unknown channels show none', () => {
		const channels = [
			channel({ inputs: 0b101, negate: 0b100 }), // O0: I0, ¬I2
			null, // O1 unknown
			channel({ inputs: 0b100 }), // O2: I2
			channel({ inputs: 0, negate: 0b1000 }), // O3: a negate bit alone drives nothing
			channel(),
			channel(),
			channel(),
			channel({ inputs: 0b1000_0001 }) // O7: I0, I7
		];
		expect(mappingTexts(channels, 'None')).toEqual(['O0, O7', 'None', 'O0, O2', 'None', 'None', 'None', 'None', 'O7']);
	});

	it('with no channel known every input shows none', () => {
		expect(mappingTexts(Array(8).fill(null), 'Keine')).toEqual(Array(8).fill('Keine'));
	});
});

describe('watchdog texts', () => {
	it.each([
		[35, 0b101, '3.5 s', 'O0, O2'],
		[200, 0, '20 s', '—'],
		[5, 0b1000_0000, '0.5 s', 'O7'],
		[33, 0xff, '3.3 s', 'O0, O1, O2, O3, O4, O5, O6, O7'],
		[0, 0b10, '— disabled', 'O1'], // outputs are listed while off too
		[0, 0, '— disabled', '—']
	])('%d tenths, outputs %d → %s / %s', (timeout_tenths, outputs, timeout, list) => {
		const watchdog = { timeout_tenths, outputs };
		expect([watchdogTimeoutText(watchdog, '— disabled'), watchdogOutputsText(watchdog)]).toEqual([timeout, list]);
	});
});
