// How channel times look in the interface: the unit table with its shown ranges, the conversions between
// the shown number and the stored value, and which of the two times a function uses. Pure data and
// functions; the channel editor and the report share them.

import type { Func, TimeBase } from '$lib/types';

export interface TimeUnit {
	base: TimeBase;
	/** Range and step of the shown number (what the user sees and types). */
	min: number;
	max: number;
	step: number;
}

/** One row per time base, in the module's order. */
export const TIME_UNITS: readonly TimeUnit[] = [
	{ base: 'ms', min: 100, max: 2000, step: 100 },
	{ base: 's', min: 1, max: 180, step: 1 },
	{ base: 'min', min: 1, max: 180, step: 1 },
	{ base: 'h', min: 1, max: 100, step: 1 }
];

export function timeUnit(base: TimeBase): TimeUnit {
	return TIME_UNITS.find((unit) => unit.base === base) ?? TIME_UNITS[1];
}

/** The number the user sees: "ms" times are stored in tenths of a second. */
export function toShownValue(value: number, base: TimeBase): number {
	return base === 'ms' ? value * 100 : value;
}

/** The stored value of a shown number; "ms" rounds to the nearest tenth of a second, halves upwards. */
export function fromShownValue(shown: number, base: TimeBase): number {
	return base === 'ms' ? Math.floor(shown / 100 + 0.5) : shown;
}

/** A unit change starts from 100 ms, 1 s, 1 min or 1 h. */
export function defaultTimeValue(_base: TimeBase): number {
	return 1;
}

/**
 * The stored value of what the user typed into a time field: the number (an empty or unreadable field
 * counts as 0) is clamped into the unit's shown range and whole units are rounded halves upwards, so the
 * module only ever receives a value the field's arrows could reach.
 */
export function storedValueOfField(text: string, base: TimeBase): number {
	const unit = timeUnit(base);
	const typed = Number(text.trim() === '' ? 0 : text);
	const number = Number.isFinite(typed) ? typed : 0;
	const clamped = Math.min(unit.max, Math.max(unit.min, number));
	return base === 'ms' ? fromShownValue(clamped, base) : Math.floor(clamped + 0.5);
}

export interface TimedFields {
	t1: boolean;
	t2: boolean;
}

/** Which times a function uses; unknown functions use none. */
export function timedFields(func: Func | string): TimedFields {
	switch (func) {
		case 'anzug':
		case 'abfall':
		case 'puls':
		case 'puls0':
			return { t1: true, t2: false };
		case 'blink':
		case 'period':
			return { t1: true, t2: true };
		default:
			return { t1: false, t2: false };
	}
}
