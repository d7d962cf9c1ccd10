import { isEnabled, shownSeconds, tenthsOfField, withOutputToggled, withTimeoutTyped } from './timeout';
import { describe, expect, it } from 'vitest';

describe('timeout field', () => {
	it.each([
		['3.3', 35],
		['3.2', 30],
		['0.25', 5],
		['0.2', 0],
		['0.75', 10],
		['19.8', 200],
		['25', 200],
		['-1', 0],
		['', 0],
		['abc', 0],
		['0', 0],
		['20', 200],
		['19.75', 200],
		['19.74', 195],
		['1.25', 15],
		['10.5', 105],
		['Infinity', 0]
	])('%s s → %d tenths', (text, tenths) => expect(tenthsOfField(text)).toBe(tenths));

	it('every step of the field between 0 and 20 s stores its own tenths', () => {
		for (let tenths = 0; tenths <= 200; tenths += 5) expect(tenthsOfField(String(shownSeconds(tenths)))).toBe(tenths);
	});

	it('shows tenths as seconds, also values off the step from the module', () => {
		expect([shownSeconds(35), shownSeconds(200), shownSeconds(33), shownSeconds(0)]).toEqual([3.5, 20, 3.3, 0]);
	});
});

describe('watchdog edits', () => {
	it('a typed timeout keeps the outputs, also when it switches the watchdog off', () => {
		const off = withTimeoutTyped({ timeout_tenths: 35, outputs: 0b1010 }, '0.2');
		expect(off).toEqual({ timeout_tenths: 0, outputs: 0b1010 });
		expect(isEnabled(off)).toBe(false);
		expect(isEnabled(withTimeoutTyped(off, '0.5'))).toBe(true);
	});

	it('an output toggle inverts only its bit; twice gives the start again', () => {
		const start = { timeout_tenths: 35, outputs: 0b1000_0001 };
		const once = withOutputToggled(start, 3);
		expect(once).toEqual({ timeout_tenths: 35, outputs: 0b1000_1001 });
		expect(withOutputToggled(once, 3)).toEqual(start);
		expect(withOutputToggled(start, 7).outputs).toBe(0b0000_0001);
		expect(start.outputs).toBe(0b1000_0001);
	});
});
