// The watchdog editor's rules: the timeout field in seconds and its tenths, the output toggles, and the
// page's write flow over the shared state. The running write is the state module's (`watchdogWriting`):
// while it runs the card is locked (`edit` refuses) on every instance of the page.

import { get, type Readable } from 'svelte/store';
import type { AppState } from '$lib/state/createAppState';
import type { Watchdog } from '$lib/types';

/** The field: 0 to 20 s in steps of 0.5 s. */
export const TIMEOUT_MIN_S = 0;
export const TIMEOUT_MAX_S = 20;
export const TIMEOUT_STEP_S = 0.5;

/**
 * Tenths of a second of what the field holds: an empty or unreadable value counts as 0, the number is
 * clamped to 0 … 20 s and rounded to the nearest half second, halves upwards.
 */
export function tenthsOfField(text: string): number {
	const typed = Number(text.trim() === '' ? 0 : text);
	const seconds = Number.isFinite(typed) ? Math.min(TIMEOUT_MAX_S, Math.max(TIMEOUT_MIN_S, typed)) : 0;
	// seconds × 10 / 5 is seconds × 2, which binary numbers hold exactly
	return Math.floor(seconds * 2 + 0.5) * 5;
}

/** The number the field shows: 35 tenths as 3.5, 33 (from the module) as 3.3. */
export function shownSeconds(tenths: number): number {
	return tenths / 10;
}

export function isEnabled(watchdog: Watchdog): boolean {
	return watchdog.timeout_tenths > 0;
}

export function withOutputToggled(watchdog: Watchdog, output: number): Watchdog {
	return { timeout_tenths: watchdog.timeout_tenths, outputs: (watchdog.outputs ^ (1 << output)) & 0xff };
}

export function withTimeoutTyped(watchdog: Watchdog, text: string): Watchdog {
	return { timeout_tenths: tenthsOfField(text), outputs: watchdog.outputs };
}

export interface WatchdogEditor {
	/** True while a `write_watchdog` call runs, started from this page or another instance of it. */
	writing: Readable<boolean>;
	edit(change: (watchdog: Watchdog) => Watchdog): void;
	discard(): void;
	write(): Promise<void>;
}

export function createWatchdogEditor(state: AppState, formatError: (value: unknown) => string): WatchdogEditor {
	const writing = state.watchdogWriting;

	function edit(change: (watchdog: Watchdog) => Watchdog) {
		const watchdog = get(state.editedWatchdog);
		if (get(writing) || watchdog === null) return;
		state.setEditedWatchdog(change(watchdog));
	}

	function discard() {
		if (!get(writing)) state.discardWatchdogEdits();
	}

	async function write() {
		const running = state.writeWatchdogEdits();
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
