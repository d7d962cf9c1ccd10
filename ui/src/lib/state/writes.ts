// The two writes that take a while, the channels (with the module's reboot) and the watchdog, as state
// shared by every page: whichever page instance started a write, every instance sees that it runs, no
// second one starts, and on success exactly what was sent becomes the module's copy. What changed the
// editor meanwhile (a configuration loaded, an import) stays in the editor, dirty against it.
// Does not catch: a rejection reaches the page, which shows it.

import { get, writable, type Readable, type Writable } from 'svelte/store';
import type { Channel, Watchdog } from '$lib/types';
import type { Commands } from './commands';
import type { EventStores } from './messages';
import { copyChannel, copyWatchdog } from './records';

export interface Writes {
	/** True while a `write_channels` call runs, from whichever page it was started. */
	channelWriting: Readable<boolean>;
	/** True while a `write_watchdog` call runs. */
	watchdogWriting: Readable<boolean>;
	/**
	 * "Write & reboot": sends the edited channels with their dirty flags as they are now. Null, and nothing
	 * sent, while a channel write runs or while a channel is unread; otherwise the running call. On a
	 * rejection `writeProgress` is cleared and nothing is committed.
	 */
	writeChannelEdits(): Promise<void> | null;
	/** Sends the edited watchdog as it is now. Null while a watchdog write runs or while there is none. */
	writeWatchdogEdits(): Promise<void> | null;
}

/** What a successful write makes the module's copy. */
export interface Commits {
	channels(written: readonly (Channel | null)[], sent: readonly boolean[]): void;
	watchdog(written: Watchdog): void;
}

/** The module's channels once `written` has been sent for the entries whose `sent` flag is true. */
export function committedChannels(
	device: readonly (Channel | null)[],
	written: readonly (Channel | null)[],
	sent: readonly boolean[]
): (Channel | null)[] {
	return device.map((channel, index) => copyChannel(sent[index] ? (written[index] ?? null) : channel));
}

export function createWrites(
	stores: EventStores,
	commands: Commands,
	channelDirty: Readable<boolean[]>,
	commits: Commits
): Writes {
	const channelWriting = writable(false);
	const watchdogWriting = writable(false);

	async function run(flag: Writable<boolean>, send: () => Promise<unknown>, commit: () => void) {
		flag.set(true);
		try {
			await send();
			// A write that ends after the link is gone commits nothing: the reset has emptied the copies,
			// and the values belong to a module the interface no longer shows.
			if (get(stores.connection).status === 'connected') commit();
		} finally {
			flag.set(false);
		}
	}

	return {
		channelWriting: { subscribe: channelWriting.subscribe },
		watchdogWriting: { subscribe: watchdogWriting.subscribe },

		writeChannelEdits() {
			const edited = get(stores.editedChannels);
			if (get(channelWriting) || edited.some((channel) => channel === null)) return null;
			// The click's snapshot: what is sent, and afterwards what the module holds.
			const channels = edited.map(copyChannel) as Channel[];
			const dirty = [...get(channelDirty)];
			const send = () =>
				commands.writeChannels(channels, dirty).catch((rejection: unknown) => {
					stores.writeProgress.set(null);
					throw rejection;
				});
			return run(channelWriting, send, () => commits.channels(channels, dirty));
		},

		writeWatchdogEdits() {
			const edited = get(stores.editedWatchdog);
			if (get(watchdogWriting) || edited === null) return null;
			const watchdog = copyWatchdog(edited) as Watchdog;
			return run(
				watchdogWriting,
				() => commands.writeWatchdog(watchdog),
				() => commits.watchdog(watchdog)
			);
		}
	};
}
