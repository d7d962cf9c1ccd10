// The firmware page's flows over the shared state: Flash (with the question when edits are pending),
// Cancel (sent, not awaited), Reconnect, and the page's flashing and done flags. The flags belong to one
// page instance; an upload outlives its page and still ends its own flow.

import { derived, get, writable, type Readable } from 'svelte/store';
import type { AppState } from '$lib/state/createAppState';
import type { FlashProgress } from '$lib/types';

export interface FirmwareDeps {
	formatError(value: unknown): string;
	/** The question before an upload that would lose pending edits; true is yes. */
	askToLoseEdits(): boolean;
	goHome(): void;
}

export interface FirmwarePage {
	flashing: Readable<boolean>;
	done: Readable<boolean>;
	/** True when the channel, watchdog or name editor holds changes not yet written. */
	pendingEdits: Readable<boolean>;
	flash(): Promise<void>;
	cancel(): void;
	reconnect(): void;
}

/** Width of the progress strip in per cent of the track. */
export function progressPercent(progress: FlashProgress): number {
	if (!(progress.total > 0)) return 0;
	return Math.min(100, Math.max(0, (progress.current / progress.total) * 100));
}

export function createFirmwarePage(state: AppState, deps: FirmwareDeps): FirmwarePage {
	const flashing = writable(false);
	const done = writable(false);
	const pendingEdits = derived(
		[state.anyChannelDirty, state.watchdogDirty, state.nameDirty],
		([channels, watchdog, name]) => channels || watchdog || name
	);

	async function flash() {
		if (get(flashing)) return;
		if (get(pendingEdits) && !deps.askToLoseEdits()) return;
		flashing.set(true);
		done.set(false);
		state.lastError.set(null);
		try {
			if (await state.flashFirmware()) done.set(true);
		} catch (rejection) {
			state.lastError.set(deps.formatError(rejection));
		} finally {
			flashing.set(false);
			state.flashProgress.set(null);
		}
	}

	function cancel() {
		// The upload ends at its next look at the flag; its rejection reaches `flash` above.
		state.cancelFlash().catch(() => {});
	}

	function reconnect() {
		state.connection.set({ status: 'disconnected' });
		state.module.set(null);
		deps.goHome();
	}

	return { flashing, done, pendingEdits, flash, cancel, reconnect };
}
