import {
	defaultTimeValue,
	fromShownValue,
	storedValueOfField,
	TIME_UNITS,
	timedFields,
	timeUnit,
	toShownValue
} from './time-units';
import { describe, expect, it } from 'vitest';
import type { TimeBase } from '$lib/types';

describe('time unit table', () => {
	it('has one row per base in the module order with its shown range and step', () => {
		expect(TIME_UNITS.map((unit) => [unit.base, unit.min, unit.max, unit.step])).toEqual([
			['ms', 100, 2000, 100],
			['s', 1, 180, 1],
			['min', 1, 180, 1],
			['h', 1, 100, 1]
		]);
	});

	it('every base defaults to 1 (100 ms, 1 s, 1 min, 1 h), which lies inside its shown range', () => {
		for (const unit of TIME_UNITS) {
			const shown = toShownValue(defaultTimeValue(unit.base), unit.base);
			expect(shown).toBe(unit.base === 'ms' ? 100 : 1);
			expect(shown).toBe(unit.min);
		}
	});
});

describe('shown and stored values', () => {
	it.each<[number, TimeBase, number]>([
		[5, 'ms', 500],
		[20, 'ms', 2000],
		[0, 'ms', 0],
		[3, 's', 3],
		[2, 'min', 2],
		[100, 'h', 100]
	])('stored %d %s is shown as %d', (value, base, shown) => expect(toShownValue(value, base)).toBe(shown));

	it.each<[number, TimeBase, number]>([
		[500, 'ms', 5],
		[150, 'ms', 2], // halves go up
		[149, 'ms', 1],
		[250, 'ms', 3],
		[1949, 'ms', 19],
		[1950, 'ms', 20],
		[49, 'ms', 0],
		[50, 'ms', 1],
		[7, 's', 7],
		[180, 'min', 180],
		[4, 'h', 4]
	])('shown %d %s is stored as %d', (shown, base, value) => expect(fromShownValue(shown, base)).toBe(value));

	it('every number the arrows reach comes back unchanged', () => {
		for (const unit of TIME_UNITS)
			for (let shown = unit.min; shown <= unit.max; shown += unit.step)
				expect(toShownValue(fromShownValue(shown, unit.base), unit.base)).toBe(shown);
	});
});

describe('typed time field', () => {
	it.each<[string, TimeBase, number]>([
		['500', 'ms', 5],
		['150', 'ms', 2],
		['50', 'ms', 1], // below the range: 100 ms
		['0', 'ms', 1],
		['', 'ms', 1], // empty counts as 0, then clamped
		['5000', 'ms', 20],
		['-300', 'ms', 1],
		['abc', 's', 1],
		['0', 's', 1],
		['2.5', 's', 3], // whole units, halves up
		['2.4', 'min', 2],
		['181', 's', 180],
		['999', 'h', 100],
		['1e9', 'min', 180],
		['  42 ', 's', 42]
	])('"%s" %s stores %d', (text, base, value) => expect(storedValueOfField(text, base)).toBe(value));

	it('an unknown base falls back to seconds', () => {
		expect(timeUnit('days' as TimeBase).base).toBe('s');
	});
});

describe('times a function uses', () => {
	it.each([
		['null', false, false],
		['direct', false, false],
		['anzug', true, false],
		['abfall', true, false],
		['blink', true, true],
		['period', true, true],
		['puls', true, false],
		['puls0', true, false],
		['cross', false, false],
		['something-else', false, false]
	])('%s: t1 %s, t2 %s', (func, t1, t2) => expect(timedFields(func)).toEqual({ t1, t2 }));
});
