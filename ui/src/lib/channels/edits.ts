// The channel editor's rules: what a function change, an input click, a typed time and a unit change make
// of a channel, how an input button looks, and the label of the write button. Pure functions returning
// new channels; they never change the channel they are given and know nothing of stores.

import { copyChannel } from '$lib/state/records';
import { defaultTimeValue, storedValueOfField, timedFields } from '$lib/time-units';
import type { Channel, Func, Time, TimeBase, WriteProgress } from '$lib/types';

/** The functions in the module's order (the drop-down's options). */
export const FUNCS: readonly Func[] = [
	'null',
	'direct',
	'anzug',
	'abfall',
	'blink',
	'period',
	'puls',
	'puls0',
	'cross'
];

export const TIME_BASES: readonly TimeBase[] = ['ms', 's', 'min', 'h'];

export type TimeField = 't1' | 't2';

function clone(channel: Channel): Channel {
	return copyChannel(channel) as Channel;
}

/**
 * A new function: a time the function uses and that is 0 gets its unit's default; a time it ignores goes
 * back to the module's value (when known), so an ignored time never makes the channel dirty.
 */
export function withFunction(channel: Channel, func: Func, device: Channel | null): Channel {
	const next = clone(channel);
	next.func = func;
	const used = timedFields(func);
	for (const field of ['t1', 't2'] as const) {
		const time = next[field];
		if (used[field] && time.value === 0) next[field] = { value: defaultTimeValue(time.base), base: time.base };
		else if (!used[field] && device !== null) next[field] = { ...device[field] };
	}
	return next;
}

/** One click on input i: off → on → negated → off; negated without the input bit becomes plainly on. */
export function withInputToggled(channel: Channel, input: number): Channel {
	const bit = 1 << input;
	const on = (channel.inputs & bit) !== 0;
	const negated = (channel.negate & bit) !== 0;
	const next = clone(channel);
	if (!on) {
		next.inputs |= bit;
		next.negate &= ~bit;
	} else if (!negated) {
		next.negate |= bit;
	} else {
		next.inputs &= ~bit;
		next.negate &= ~bit;
	}
	next.inputs &= 0xff;
	next.negate &= 0xff;
	return next;
}

/** What the user typed into the t1 or t2 field, in shown units; the base stays. */
export function withTimeTyped(channel: Channel, field: TimeField, text: string): Channel {
	const next = clone(channel);
	const base = next[field].base;
	next[field] = { value: storedValueOfField(text, base), base };
	return next;
}

/** A new unit starts from its default value, whatever the old number was. */
export function withTimeBase(channel: Channel, field: TimeField, base: TimeBase): Channel {
	const next = clone(channel);
	const time: Time = { value: defaultTimeValue(base), base };
	next[field] = time;
	return next;
}

export interface InputButton {
	text: string;
	/** Style classes: `bit`, plus `bit-on` or `bit-negate`. */
	classes: string;
	pressed: boolean;
}

/** How the button of input i shows the channel's bits. */
export function inputButton(channel: Channel, input: number): InputButton {
	const on = ((channel.inputs >> input) & 1) === 1;
	const negated = ((channel.negate >> input) & 1) === 1;
	return {
		text: negated ? `¬${input}` : String(input),
		classes: negated ? 'bit bit-negate' : on ? 'bit bit-on' : 'bit',
		pressed: on
	};
}

/** Message keys of the two time rows' labels. */
export function timeLabelKeys(func: Func): { t1: string; t2: string } {
	return {
		t1: timedFields(func).t2 ? 'channels.pulse_t1' : 'channels.time',
		t2: func === 'blink' ? 'channels.pause_t2' : 'channels.period_t2'
	};
}

/** Key and values of the write button's label for the write's progress. */
export function writeLabel(progress: WriteProgress | null): { key: string; values?: Record<string, number> } {
	if (progress?.kind === 'writing') return { key: 'channels.writing_channel', values: { index: progress.index } };
	if (progress?.kind === 'rebooting') return { key: 'channels.rebooting' };
	return { key: 'channels.write_and_reboot' };
}
