// The protocol report's derived texts: the module's identity lines, the channel table's inputs and
// times, which outputs each input drives, and the watchdog lines. Pure functions of the module's
// values as last read from or written to it; texts that depend on the language are passed in.

import type { ModuleRecord } from '$lib/state/messages';
import { timedFields, toShownValue } from '$lib/time-units';
import type { Channel, Time, Watchdog } from '$lib/types';

export const NONE = '—';

const BITS = [0, 1, 2, 3, 4, 5, 6, 7];
const isSet = (mask: number, bit: number) => ((mask >> bit) & 1) === 1;
const hex = (byte: number) => byte.toString(16).toUpperCase().padStart(2, '0');

export function modelText(module: ModuleRecord | null): string {
	return (module?.model ?? '') + (module?.suffix ?? '');
}

export function serialText(module: ModuleRecord | null): string {
	const serial = module?.serial;
	return Array.isArray(serial) && serial.length > 0 ? serial.map(hex).join(':') : NONE;
}

export function firmwareText(module: ModuleRecord | null): string {
	return 'v' + (module?.firmware ?? '');
}

export function nameText(module: ModuleRecord | null): string {
	return module?.name || NONE;
}

/** "Generated: " and the date and time in the web view's own format. */
export function generatedText(label: string, now: Date = new Date()): string {
	return `${label}: ${now.toLocaleString()}`;
}

/** "I0, ¬I2": the set input bits, negated ones with "¬"; a negate bit alone is not shown. */
export function inputsText(channel: Channel): string {
	const used = BITS.filter((bit) => isSet(channel.inputs, bit)).map((bit) =>
		isSet(channel.negate, bit) ? `¬I${bit}` : `I${bit}`
	);
	return used.length > 0 ? used.join(', ') : NONE;
}

/** "500 ms", "3 s"; "—" when the channel's function does not use the time. */
export function timeText(channel: Channel, field: 't1' | 't2'): string {
	if (!timedFields(channel.func)[field]) return NONE;
	const time: Time = channel[field];
	return `${toShownValue(time.value, time.base)} ${time.base}`;
}

/** For each input 0 to 7, the known channels it drives ("O0, O3"), negated or not; else `none`. */
export function mappingTexts(channels: readonly (Channel | null)[], none: string): string[] {
	return BITS.map((input) => {
		const driven = channels.flatMap((channel, index) => (channel && isSet(channel.inputs, input) ? [`O${index}`] : []));
		return driven.length > 0 ? driven.join(', ') : none;
	});
}

/** "3.5 s", "20 s"; `disabled` for 0. */
export function watchdogTimeoutText(watchdog: Watchdog, disabled: string): string {
	return watchdog.timeout_tenths > 0 ? `${watchdog.timeout_tenths / 10} s` : disabled;
}

/** "O0, O2"; "—" when no output is set (also shown while the watchdog is off). */
export function watchdogOutputsText(watchdog: Watchdog): string {
	const set = BITS.filter((bit) => isSet(watchdog.outputs, bit)).map((bit) => `O${bit}`);
	return set.length > 0 ? set.join(', ') : NONE;
}
