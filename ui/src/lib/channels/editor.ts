// The channel page's flows over the shared state: edits of one card, Discard, and "Write & reboot" with
// its writing flag. While a write runs the cards are locked (`edit` refuses), so what the success step
// commits is exactly what was written.

import { get, writable, type Readable } from 'svelte/store';
import type { AppState } from '$lib/state/appState';
import type { Channel } from '$lib/types';

export interface ChannelEditor {
	/** True while a `write_channels` call started here runs. */
	writing: Readable<boolean>;
	/** Replaces channel `index` of the editor with `change` of it; ignored while writing or while unread. */
	edit(index: number, change: (channel: Channel, device: Channel | null) => Channel): void;
	discard(): void;
	write(): Promise<void>;
}

export function createChannelEditor(state: AppState, formatError: (value: unknown) => string): ChannelEditor {
	const writing = writable(false);

	function edit(index: number, change: (channel: Channel, device: Channel | null) => Channel) {
		if (get(writing)) return;
		const channel = get(state.editedChannels)[index];
		if (!channel) return;
		state.setEditedChannel(index, change(channel, get(state.deviceChannels)[index] ?? null));
	}

	function discard() {
		if (!get(writing)) state.discardChannelEdits();
	}

	async function write() {
		if (get(writing)) return;
		const edited = get(state.editedChannels);
		if (edited.some((channel) => channel === null)) return;
		// Both lists as they are at the click.
		const channels = edited as Channel[];
		const dirty = [...get(state.channelDirty)];
		writing.set(true);
		state.lastError.set(null);
		try {
			await state.writeChannels(channels, dirty);
			state.commitChannelEdits();
		} catch (rejection) {
			state.lastError.set(formatError(rejection));
			state.writeProgress.set(null);
		} finally {
			writing.set(false);
		}
	}

	return { writing, edit, discard, write };
}
