// The channel page's flows over the shared state: edits of one card, Discard, and "Write & reboot".
// The running write is the state module's (`channelWriting`), so every page instance sees it: while it
// runs the cards are locked (`edit` refuses) and Discard and a second write do nothing.

import { get, type Readable } from 'svelte/store';
import type { AppState } from '$lib/state/createAppState';
import type { Channel } from '$lib/types';

export interface ChannelEditor {
	/** True while a `write_channels` call runs, started from this page or another instance of it. */
	writing: Readable<boolean>;
	/** Replaces channel `index` of the editor with `change` of it; ignored while writing or while unread. */
	edit(index: number, change: (channel: Channel, device: Channel | null) => Channel): void;
	discard(): void;
	write(): Promise<void>;
}

export function createChannelEditor(state: AppState, formatError: (value: unknown) => string): ChannelEditor {
	const writing = state.channelWriting;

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
		const running = state.writeChannelEdits();
		if (running === null) return;
		state.lastError.set(null);
		try {
			await running;
		} catch (rejection) {
			state.lastError.set(formatError(rejection));
		}
	}

	return { writing, edit, discard, write };
}
