// Builds the interface's one shared state: the stores, the derived dirty flags, the edit operations,
// the running writes, the event subscription and the command wrappers. The page uses the instance of
// `$lib/sharedState`; tests build their own over a fake bridge.

import { derived, get, writable, type Readable, type Writable } from 'svelte/store';
import type { Bridge } from '$lib/bridge';
import type { Channel, ConnectionState, FlashProgress, StoredConfig, Watchdog, WriteProgress } from '$lib/types';
import { createCommands, type Commands } from './commands';
import { applyMessage, EVENT_MESSAGES, type EventStores, type ModuleMessage, type ModuleRecord } from './messages';
import { channelsEqual, copyChannel, copyChannels, copyWatchdog, emptyChannels, watchdogsEqual } from './records';
import { committedChannels, createLinkCount, createWrites, type Writes } from './writes';

export interface AppState extends EventStores, Commands, Writes {
	channelDirty: Readable<boolean[]>;
	anyChannelDirty: Readable<boolean>;
	watchdogDirty: Readable<boolean>;
	nameDirty: Readable<boolean>;

	/**
	 * False from the page load until the layout has asked the back end for the link it still holds (or
	 * could not subscribe); only then does `connection` tell whether a module is connected.
	 */
	connectionKnown: Writable<boolean>;
	/**
	 * Calls `decide` once with the connection as soon as its status is known (at once when it is
	 * already); the returned function drops a call that has not happened yet.
	 */
	whenConnectionKnown(decide: (connection: ConnectionState) => void): () => void;

	/** Subscribes to the 13 events; while subscribed a further call returns the same stop function. */
	startModuleEvents(): Promise<() => void>;
	/** Applies one message as its event would (the subscription's handler). */
	applyMessage(message: ModuleMessage): void;

	setEditedChannel(index: number, channel: Channel | null): void;
	discardChannelEdits(): void;
	/** After a successful write: the channels sent (`sent` true) become the module's, as `written` holds them. */
	commitChannelEdits(written: readonly (Channel | null)[], sent: readonly boolean[]): void;
	setEditedWatchdog(watchdog: Watchdog | null): void;
	discardWatchdogEdits(): void;
	/** After a successful write: the watchdog written becomes the module's. */
	commitWatchdogEdits(written: Watchdog): void;
	discardNameEdit(): void;
	commitName(): void;
	applyConfigToEditor(config: StoredConfig): void;
}

export function createAppState(bridge: Bridge): AppState {
	const stores: EventStores = {
		connection: writable<ConnectionState>({ status: 'disconnected' }),
		module: writable<ModuleRecord | null>(null),
		inputs: writable<number | null>(null),
		outputs: writable<number | null>(null),
		lastError: writable<string | null>(null),
		deviceChannels: writable<(Channel | null)[]>(emptyChannels()),
		editedChannels: writable<(Channel | null)[]>(emptyChannels()),
		deviceWatchdog: writable<Watchdog | null>(null),
		editedWatchdog: writable<Watchdog | null>(null),
		editedName: writable(''),
		writeProgress: writable<WriteProgress | null>(null),
		flashProgress: writable<FlashProgress | null>(null)
	};

	const channelDirty = derived([stores.deviceChannels, stores.editedChannels], ([device, edited]) =>
		device.map((channel, index) => !channelsEqual(channel, edited[index] ?? null))
	);
	const anyChannelDirty = derived(channelDirty, (flags) => flags.some(Boolean));
	const watchdogDirty = derived(
		[stores.deviceWatchdog, stores.editedWatchdog],
		([device, edited]) => !watchdogsEqual(device, edited)
	);
	const nameDirty = derived([stores.module, stores.editedName], ([module, edited]) => (module?.name ?? '') !== edited);

	// Every connect and every "serial://disconnected" starts another link: a write commits only onto its own.
	const links = createLinkCount();
	const apply = (message: ModuleMessage) => {
		if (message.type === 'disconnected') links.moveOn();
		applyMessage(stores, message);
	};

	const commitChannelEdits = (written: readonly (Channel | null)[], sent: readonly boolean[]) =>
		stores.deviceChannels.set(committedChannels(get(stores.deviceChannels), written, sent));
	const commitWatchdogEdits = (written: Watchdog) => stores.deviceWatchdog.set(copyWatchdog(written));
	const commitWrittenName = (written: string) =>
		stores.module.update((module) => (module === null ? null : { ...module, name: written }));
	const commands = createCommands(bridge);

	const connectionKnown = writable(false);
	function whenConnectionKnown(decide: (connection: ConnectionState) => void): () => void {
		let pending = true;
		let stop: (() => void) | undefined;
		// eslint-disable-next-line prefer-const -- subscribe() may call back before it returns, before a const exists
		stop = connectionKnown.subscribe((known) => {
			if (!known || !pending) return;
			pending = false;
			stop?.();
			decide(get(stores.connection));
		});
		if (!pending) stop();
		return () => {
			pending = false;
			stop?.();
		};
	}

	let subscription: Promise<() => void> | null = null;

	function startModuleEvents(): Promise<() => void> {
		if (subscription) return subscription;
		const started = Promise.all(
			EVENT_MESSAGES.map(([event, type]) =>
				bridge.listen<unknown>(event, (payload) => apply({ type, payload } as ModuleMessage))
			)
		).then((unlisteners) => {
			let stopped = false;
			return () => {
				if (stopped) return;
				stopped = true;
				if (subscription === started) subscription = null;
				for (const unlisten of unlisteners) unlisten();
			};
		});
		subscription = started;
		// A refused subscription leaves no stop function behind; the next call tries again.
		started.catch(() => {
			if (subscription === started) subscription = null;
		});
		return started;
	}

	return {
		...stores,
		...commands,
		connect(port) {
			links.moveOn();
			return commands.connect(port);
		},
		...createWrites(stores, commands, channelDirty, links, {
			channels: commitChannelEdits,
			watchdog: commitWatchdogEdits,
			name: commitWrittenName
		}),
		connectionKnown,
		whenConnectionKnown,
		channelDirty,
		anyChannelDirty,
		watchdogDirty,
		nameDirty,
		startModuleEvents,
		applyMessage: apply,

		setEditedChannel(index, channel) {
			stores.editedChannels.update((list) => {
				const next = [...list];
				next[index] = copyChannel(channel);
				return next;
			});
		},
		discardChannelEdits() {
			stores.editedChannels.set(copyChannels(get(stores.deviceChannels)));
		},
		commitChannelEdits,
		setEditedWatchdog(watchdog) {
			stores.editedWatchdog.set(copyWatchdog(watchdog));
		},
		discardWatchdogEdits() {
			stores.editedWatchdog.set(copyWatchdog(get(stores.deviceWatchdog)));
		},
		commitWatchdogEdits,
		discardNameEdit() {
			stores.editedName.set(get(stores.module)?.name ?? '');
		},
		commitName() {
			commitWrittenName(get(stores.editedName));
		},
		applyConfigToEditor(config) {
			stores.editedChannels.set(copyChannels(config.channels));
			stores.editedWatchdog.set(copyWatchdog(config.watchdog));
		}
	};
}
