// Equality and copies of the records the state module keeps, and the test for a back-end error payload.
// Pure functions; no stores.

import { CHANNEL_COUNT, type Channel, type ErrorPayload, type ModuleIdentity, type Watchdog } from '$lib/types';

/** Two channels are equal when both are null, or when all their fields are equal. */
export function channelsEqual(a: Channel | null, b: Channel | null): boolean {
	if (a === null || b === null) return a === b;
	return (
		a.func === b.func &&
		a.inputs === b.inputs &&
		a.negate === b.negate &&
		a.t1.value === b.t1.value &&
		a.t1.base === b.t1.base &&
		a.t2.value === b.t2.value &&
		a.t2.base === b.t2.base
	);
}

/** Two watchdogs are equal when both are null, or when timeout and outputs are equal. */
export function watchdogsEqual(a: Watchdog | null, b: Watchdog | null): boolean {
	if (a === null || b === null) return a === b;
	return a.timeout_tenths === b.timeout_tenths && a.outputs === b.outputs;
}

export function copyChannel(channel: Channel | null): Channel | null {
	if (channel === null) return null;
	return {
		func: channel.func,
		inputs: channel.inputs,
		t1: { value: channel.t1.value, base: channel.t1.base },
		t2: { value: channel.t2.value, base: channel.t2.base },
		negate: channel.negate
	};
}

export function copyWatchdog(watchdog: Watchdog | null): Watchdog | null {
	if (watchdog === null) return null;
	return { timeout_tenths: watchdog.timeout_tenths, outputs: watchdog.outputs };
}

/** A copy of the (possibly partial) identity record; the serial array is copied too. */
export function copyIdentity(identity: Partial<ModuleIdentity>): Partial<ModuleIdentity> {
	const copy: Partial<ModuleIdentity> = { ...identity };
	if (Array.isArray(identity.serial)) copy.serial = [...identity.serial];
	return copy;
}

export function copyChannels(channels: readonly (Channel | null)[]): (Channel | null)[] {
	return Array.from({ length: CHANNEL_COUNT }, (_, index) => copyChannel(channels[index] ?? null));
}

export function emptyChannels(): (Channel | null)[] {
	return Array.from({ length: CHANNEL_COUNT }, () => null);
}

/** True for the back end's `ErrorPayload` (an object with a text `code` and a text `message`). */
export function isCommandError(value: unknown): value is ErrorPayload {
	if (typeof value !== 'object' || value === null) return false;
	const record = value as Record<string, unknown>;
	return typeof record.code === 'string' && typeof record.message === 'string';
}
