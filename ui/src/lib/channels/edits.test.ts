import {
	FUNCS,
	inputButton,
	timeLabelKeys,
	withFunction,
	withInputToggled,
	withTimeBase,
	withTimeTyped,
	writeLabel
} from './edits';
import { describe, expect, it } from 'vitest';
import type { Channel, Func, Time } from '$lib/types';

const time = (value: number, base: Time['base']): Time => ({ value, base });

function channel(overrides: Partial<Channel> = {}): Channel {
	return { func: 'direct', inputs: 0, t1: time(0, 's'), t2: time(0, 's'), negate: 0, ...overrides };
}

describe('function change', () => {
	const device = channel({ func: 'direct', t1: time(7, 'min'), t2: time(9, 'h') });

	// A case a line, as laid out by hand.
	// prettier-ignore
	const cases: { name: string; from: Channel; func: Func; device: Channel | null; t1: Time; t2: Time }[] = [
		{ name: 'a used t1 of 0 s becomes 1 s, t2 stays', from: channel({ t1: time(0, 's'), t2: time(4, 's') }), func: 'anzug', device: null, t1: time(1, 's'), t2: time(4, 's') },
		{ name: 'a used t1 of 0 ms becomes 100 ms', from: channel({ t1: time(0, 'ms') }), func: 'abfall', device: null, t1: time(1, 'ms'), t2: time(0, 's') },
		{ name: 'a used non-zero t1 stays', from: channel({ t1: time(12, 'min') }), func: 'puls', device, t1: time(12, 'min'), t2: time(9, 'h') },
		{ name: 'blink fills both zero times', from: channel({ t1: time(0, 'ms'), t2: time(0, 'h') }), func: 'blink', device, t1: time(1, 'ms'), t2: time(1, 'h') },
		{ name: 'unused times go back to the module', from: channel({ func: 'blink', t1: time(3, 's'), t2: time(5, 's') }), func: 'direct', device, t1: time(7, 'min'), t2: time(9, 'h') },
		{ name: 'unused times stay without a module value', from: channel({ func: 'blink', t1: time(3, 's'), t2: time(5, 's') }), func: 'cross', device: null, t1: time(3, 's'), t2: time(5, 's') },
		{ name: 'one used, one unused', from: channel({ func: 'blink', t1: time(0, 's'), t2: time(5, 's') }), func: 'puls0', device, t1: time(1, 's'), t2: time(9, 'h') }
	];

	it.each(cases)('$name', ({ from, func, device: d, t1, t2 }) => {
		const before = structuredClone(from);
		const next = withFunction(from, func, d);
		expect(next).toEqual({ ...from, func, t1, t2 });
		expect(from).toEqual(before);
	});

	it('a channel that differs from the module only in its function shows only that change', () => {
		const moduleValue = channel({ func: 'blink', inputs: 3, t1: time(4, 's'), t2: time(6, 's') });
		const edited = withFunction(withFunction(moduleValue, 'anzug', moduleValue), 'direct', moduleValue);
		expect(edited).toEqual({ ...moduleValue, func: 'direct' });
	});

	it('the copy shares no time object with the module value', () => {
		const next = withFunction(channel({ func: 'blink' }), 'null', device);
		expect(next.t1).not.toBe(device.t1);
	});
});

describe('input toggle', () => {
	const bits = (ch: Channel, input: number) => [(ch.inputs >> input) & 1, (ch.negate >> input) & 1];

	it('five clicks go on, negated, off, on, negated', () => {
		let ch = channel({ inputs: 0b1000_0001, negate: 0b1000_0000 });
		const seen: string[] = [];
		for (let click = 0; click < 5; click++) {
			ch = withInputToggled(ch, 3);
			seen.push(`${bits(ch, 3)} ${inputButton(ch, 3).text}`);
		}
		expect(seen).toEqual(['1,0 3', '1,1 ¬3', '0,0 3', '1,0 3', '1,1 ¬3']);
		// only bit 3 ever changed
		expect(ch.inputs & ~0b1000).toBe(0b1000_0001);
		expect(ch.negate & ~0b1000).toBe(0b1000_0000);
	});

	it('negated without its input bit becomes plainly on with one click', () => {
		const ch = channel({ inputs: 0, negate: 1 << 7 });
		expect(inputButton(ch, 7)).toEqual({ text: '¬7', classes: 'bit bit-negate', pressed: false });
		const next = withInputToggled(ch, 7);
		expect(bits(next, 7)).toEqual([1, 0]);
		expect(inputButton(next, 7)).toEqual({ text: '7', classes: 'bit bit-on', pressed: true });
	});

	it.each([
		[0, 0, { text: '0', classes: 'bit', pressed: false }],
		[1, 0, { text: '0', classes: 'bit bit-on', pressed: true }],
		[1, 1, { text: '¬0', classes: 'bit bit-negate', pressed: true }]
	])('inputs %d negate %d shows %j', (inputs, negate, look) =>
		expect(inputButton(channel({ inputs, negate }), 0)).toEqual(look)
	);
});

describe('time edits', () => {
	it('a typed number goes through the field rule; the base stays', () => {
		const next = withTimeTyped(channel({ t1: time(4, 'ms') }), 't1', '500');
		expect(next.t1).toEqual(time(5, 'ms'));
		expect(withTimeTyped(channel({ t2: time(4, 's') }), 't2', '').t2).toEqual(time(1, 's'));
	});

	it('a unit change sets the default value whatever the old number was', () => {
		const from = channel({ t1: time(42, 's'), t2: time(8, 'h') });
		expect(withTimeBase(from, 't1', 'ms')).toEqual({ ...from, t1: time(1, 'ms') });
		expect(withTimeBase(from, 't2', 'min')).toEqual({ ...from, t2: time(1, 'min') });
		expect(from.t1).toEqual(time(42, 's'));
	});
});

describe('labels', () => {
	it.each<[Func, string, string]>([
		['blink', 'channels.pulse_t1', 'channels.pause_t2'],
		['period', 'channels.pulse_t1', 'channels.period_t2'],
		['anzug', 'channels.time', 'channels.period_t2'],
		['direct', 'channels.time', 'channels.period_t2']
	])('%s: %s / %s', (func, t1, t2) => expect(timeLabelKeys(func)).toEqual({ t1, t2 }));

	it('the drop-down offers the nine functions in the module order', () => {
		expect(FUNCS).toEqual(['null', 'direct', 'anzug', 'abfall', 'blink', 'period', 'puls', 'puls0', 'cross']);
	});

	it.each([
		[null, { key: 'channels.write_and_reboot' }],
		[
			{ kind: 'writing', index: 5 },
			{ key: 'channels.writing_channel', values: { index: 5 } }
		],
		[
			{ kind: 'writing', index: 0 },
			{ key: 'channels.writing_channel', values: { index: 0 } }
		],
		[{ kind: 'rebooting' }, { key: 'channels.rebooting' }],
		[{ kind: 'done' }, { key: 'channels.write_and_reboot' }]
	] as const)('write label of %j', (progress, label) => expect(writeLabel(progress)).toEqual(label));
});
