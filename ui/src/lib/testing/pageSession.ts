// Helpers for the editor, configuration, firmware and report page tests: settling the page after
// events and calls, a connected session that has received a module's channels and watchdog, and a
// promise the test resolves or rejects by hand. Not part of the built app.

import { tick } from 'svelte';
import { connection } from '$lib/sharedState';
import type { Channel, Watchdog } from '$lib/types';
import type { FakeShell } from './fakeShell';
import { startSession } from './session';

/** Lets pending answers, store changes and redraws run. */
export async function settle(rounds = 6): Promise<void> {
	for (let i = 0; i < rounds; i++) {
		await Promise.resolve();
		await tick();
	}
}

export function channelOf(overrides: Partial<Channel> = {}): Channel {
	return {
		func: 'direct',
		inputs: 0,
		t1: { value: 0, base: 's' },
		t2: { value: 0, base: 's' },
		negate: 0,
		...overrides
	};
}

/** Eight channels: channel i driven directly by input i. */
export const MODULE_CHANNELS: Channel[] = Array.from({ length: 8 }, (_, index) => channelOf({ inputs: 1 << index }));
export const MODULE_WATCHDOG: Watchdog = { timeout_tenths: 35, outputs: 0b0000_0101 };
export const MODULE_IDENTITY = {
	model: 'AB',
	suffix: 'C',
	connector: 'S',
	firmware: '2.4',
	serial: [1, 2, 3, 4, 10, 255],
	name: 'Pump'
};

export interface ModuleValues {
	identity?: object | null;
	channels?: (Channel | null)[];
	watchdog?: Watchdog | null;
}

/** Sends what a module sends after connecting (entries left null are not sent). */
export function sendModule(shell: FakeShell, values: ModuleValues = {}): void {
	const { identity = MODULE_IDENTITY, channels = MODULE_CHANNELS, watchdog = MODULE_WATCHDOG } = values;
	if (identity) shell.emit('module://identity', identity);
	channels.forEach((channel, index) => {
		if (channel) shell.emit('module://channel', { index, channel });
	});
	if (watchdog) shell.emit('module://watchdog', watchdog);
}

/** A fake bridge with the state subscribed, connected to "COM3", English, and the module's values in. */
export async function connectedSession(values?: ModuleValues): Promise<FakeShell> {
	const shell = await startSession();
	connection.set({ status: 'connected', port: 'COM3' });
	sendModule(shell, values);
	await settle();
	return shell;
}

export interface Pending<T> {
	promise: Promise<T>;
	resolve(value: T): void;
	reject(reason: unknown): void;
}

export function pending<T>(): Pending<T> {
	let resolve!: (value: T) => void;
	let reject!: (reason: unknown) => void;
	const promise = new Promise<T>((res, rej) => {
		resolve = res;
		reject = rej;
	});
	return { promise, resolve, reject };
}
