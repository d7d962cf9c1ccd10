// Turns each back-end event into a message and applies it to the stores, with the merge rules that keep
// the user's edits. Knows the event names; does not subscribe (the state module does).

import type { Writable } from 'svelte/store';
import { get } from 'svelte/store';
import type {
	Channel,
	ChannelEvent,
	ConnectionState,
	FlashProgress,
	ModuleIdentity,
	Watchdog,
	WriteProgress
} from '$lib/types';
import { channelsEqual, copyChannel, copyIdentity, copyWatchdog, emptyChannels, watchdogsEqual } from './records';

export type ModuleRecord = Partial<ModuleIdentity>;

/** The writable stores that events change. */
export interface EventStores {
	connection: Writable<ConnectionState>;
	module: Writable<ModuleRecord | null>;
	inputs: Writable<number | null>;
	outputs: Writable<number | null>;
	lastError: Writable<string | null>;
	deviceChannels: Writable<(Channel | null)[]>;
	editedChannels: Writable<(Channel | null)[]>;
	deviceWatchdog: Writable<Watchdog | null>;
	editedWatchdog: Writable<Watchdog | null>;
	editedName: Writable<string>;
	writeProgress: Writable<WriteProgress | null>;
	flashProgress: Writable<FlashProgress | null>;
}

export type ModuleMessage =
	| { type: 'identity'; payload: ModuleIdentity }
	| { type: 'version'; payload: string }
	| { type: 'serial'; payload: number[] }
	| { type: 'name'; payload: string }
	| { type: 'channel'; payload: ChannelEvent }
	| { type: 'watchdog'; payload: Watchdog }
	| { type: 'inputs'; payload: number }
	| { type: 'outputs'; payload: number }
	| { type: 'alive'; payload: null }
	| { type: 'parseError'; payload: string }
	| { type: 'writeProgress'; payload: WriteProgress }
	| { type: 'flashProgress'; payload: FlashProgress }
	| { type: 'disconnected'; payload: string };

export type MessageType = ModuleMessage['type'];

/** The 13 subscribed events and the message each becomes. ("serial://line" is not listened to.) */
export const EVENT_MESSAGES: readonly (readonly [event: string, type: MessageType])[] = [
	['module://identity', 'identity'],
	['module://version', 'version'],
	['module://serial', 'serial'],
	['module://name', 'name'],
	['module://channel', 'channel'],
	['module://watchdog', 'watchdog'],
	['module://inputs', 'inputs'],
	['module://outputs', 'outputs'],
	['module://alive', 'alive'],
	['module://parse-error', 'parseError'],
	['module://write-progress', 'writeProgress'],
	['flash://progress', 'flashProgress'],
	['serial://disconnected', 'disconnected']
];

function withField<K extends keyof ModuleIdentity>(
	current: ModuleRecord | null,
	key: K,
	value: ModuleIdentity[K]
): ModuleRecord {
	return { ...(current ?? {}), [key]: value };
}

/** Empties everything the link filled; `lastError` keeps its text. */
export function resetLink(stores: EventStores): void {
	stores.connection.set({ status: 'disconnected' });
	stores.module.set(null);
	stores.inputs.set(null);
	stores.outputs.set(null);
	stores.deviceWatchdog.set(null);
	stores.editedWatchdog.set(null);
	stores.writeProgress.set(null);
	stores.flashProgress.set(null);
	stores.deviceChannels.set(emptyChannels());
	stores.editedChannels.set(emptyChannels());
	stores.editedName.set('');
}

export function applyMessage(stores: EventStores, message: ModuleMessage): void {
	switch (message.type) {
		case 'identity':
			// The identity replaces the whole record, also a version, serial or name that came before it.
			stores.module.set(copyIdentity(message.payload));
			return;
		case 'version':
			stores.module.update((current) => withField(current, 'firmware', message.payload));
			return;
		case 'serial':
			stores.module.update((current) => withField(current, 'serial', [...message.payload]));
			return;
		case 'name': {
			const name = message.payload;
			stores.module.update((current) => withField(current, 'name', name));
			// An edited name fills from the module only while empty or equal; the user's text stays.
			const edited = get(stores.editedName);
			if (edited === '' || edited === name) stores.editedName.set(name);
			return;
		}
		case 'channel': {
			const { index, channel } = message.payload;
			stores.deviceChannels.update((list) => replaceAt(list, index, copyChannel(channel)));
			const edited = get(stores.editedChannels)[index] ?? null;
			if (edited === null || channelsEqual(edited, channel)) {
				stores.editedChannels.update((list) => replaceAt(list, index, copyChannel(channel)));
			}
			return;
		}
		case 'watchdog': {
			stores.deviceWatchdog.set(copyWatchdog(message.payload));
			const edited = get(stores.editedWatchdog);
			if (edited === null || watchdogsEqual(edited, message.payload)) {
				stores.editedWatchdog.set(copyWatchdog(message.payload));
			}
			return;
		}
		case 'inputs':
			stores.inputs.set(message.payload);
			return;
		case 'outputs':
			stores.outputs.set(message.payload);
			return;
		case 'alive':
			return;
		case 'parseError':
			stores.lastError.set(message.payload);
			return;
		case 'writeProgress':
			stores.writeProgress.set(message.payload.kind === 'done' ? null : { ...message.payload });
			return;
		case 'flashProgress':
			stores.flashProgress.set({ current: message.payload.current, total: message.payload.total });
			return;
		case 'disconnected':
			resetLink(stores);
			return;
	}
}

function replaceAt<T>(list: readonly T[], index: number, value: T): T[] {
	const next = [...list];
	next[index] = value;
	return next;
}
