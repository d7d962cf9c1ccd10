// The three writes to the module, the channels (with the module's reboot), the watchdog and the name, as
// state shared by every page: whichever page instance started a write, every instance sees that it runs,
// and no other write to the module starts until it has ended (a module that is restarting may drop what
// it is sent). On success exactly what was sent becomes the module's copy, and only when the link the
// write started on is still the connected one: after a disconnect, and a connect to another module, the
// copies belong to a module that never received it. What changed the editor meanwhile (a configuration
// loaded, an import) stays in the editor, dirty against the module's copy.
// Does not catch: a rejection reaches the page, which shows it.

import { derived, get, writable, type Readable, type Writable } from 'svelte/store';
import type { Channel, Watchdog } from '$lib/types';
import type { Commands } from './commands';
import type { EventStores } from './messages';
import { copyChannel, copyWatchdog } from './records';

export interface Writes {
	/** True while a `write_channels` call runs, from whichever page it was started. */
	channelWriting: Readable<boolean>;
	/** True while a `write_watchdog` call runs. */
	watchdogWriting: Readable<boolean>;
	/** True while a `write_name` call runs. */
	nameWriting: Readable<boolean>;
	/** True while any of the three writes runs: every Write button is disabled meanwhile. */
	moduleWriting: Readable<boolean>;
	/**
	 * "Write & reboot": sends the edited channels with their dirty flags as they are now. Null, and nothing
	 * sent, while a write to the module runs or while a channel is unread; otherwise the running call, which
	 * tells whether the module's copy took what was sent. On a rejection `writeProgress` is cleared and
	 * nothing is committed.
	 */
	writeChannelEdits(): Promise<boolean> | null;
	/** Sends the edited watchdog as it is now. Null while a write to the module runs or while there is none. */
	writeWatchdogEdits(): Promise<boolean> | null;
	/** Sends the edited name as typed. Null while a write to the module runs. */
	writeNameEdit(): Promise<boolean> | null;
}

/** What a successful write makes the module's copy. */
export interface Commits {
	channels(written: readonly (Channel | null)[], sent: readonly boolean[]): void;
	watchdog(written: Watchdog): void;
	name(written: string): void;
}

/**
 * Which link the interface is on: a count that moves on at every connect and every
 * "serial://disconnected", so that a write can tell whether the link it started on is still the one.
 */
export interface LinkCount {
	current(): number;
	moveOn(): void;
}

export function createLinkCount(): LinkCount {
	let link = 0;
	return {
		current: () => link,
		moveOn: () => {
			link += 1;
		}
	};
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
	links: LinkCount,
	commits: Commits
): Writes {
	const channelWriting = writable(false);
	const watchdogWriting = writable(false);
	const nameWriting = writable(false);
	const moduleWriting = derived([channelWriting, watchdogWriting, nameWriting], (flags) => flags.some(Boolean));

	async function run(flag: Writable<boolean>, send: () => Promise<unknown>, commit: () => void) {
		const link = links.current();
		flag.set(true);
		try {
			await send();
			// The lines went to the link the write started on; a link that has ended since (say while the
			// module restarted) leaves the copies to what the link now connected reads from its module.
			if (links.current() !== link || get(stores.connection).status !== 'connected') return false;
			commit();
			return true;
		} finally {
			flag.set(false);
		}
	}

	return {
		channelWriting: { subscribe: channelWriting.subscribe },
		watchdogWriting: { subscribe: watchdogWriting.subscribe },
		nameWriting: { subscribe: nameWriting.subscribe },
		moduleWriting,

		writeChannelEdits() {
			const edited = get(stores.editedChannels);
			if (get(moduleWriting) || edited.some((channel) => channel === null)) return null;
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
			if (get(moduleWriting) || edited === null) return null;
			const watchdog = copyWatchdog(edited) as Watchdog;
			return run(
				watchdogWriting,
				() => commands.writeWatchdog(watchdog),
				() => commits.watchdog(watchdog)
			);
		},

		writeNameEdit() {
			if (get(moduleWriting)) return null;
			const name = get(stores.editedName);
			return run(
				nameWriting,
				() => commands.writeName(name),
				() => commits.name(name)
			);
		}
	};
}
