// The dashboard's page state and flows: port list and selection, Connect, the name write with its
// "Saved" flag, and the serial number copy with its check mark. The page component only shows them.
// The running name write is the state module's (`nameWriting`), so every page instance sees it.

import { get, writable, type Readable } from 'svelte/store';
import type { AppState } from '$lib/state/createAppState';
import type { PortInfo } from '$lib/types';
import { NO_SERIAL, selectionAfterRefresh, serialText } from './texts';

/** How long "Saved" and the copy check mark stay. */
export const FLAG_MS = 2000;

export interface DashboardDeps {
	formatError(value: unknown): string;
	writeClipboard(text: string): Promise<void>;
}

export interface Dashboard {
	ports: Readable<PortInfo[]>;
	selected: Readable<string | null>;
	/** True while a `write_name` call runs, started from this page or another instance of it. */
	writing: Readable<boolean>;
	saved: Readable<boolean>;
	copied: Readable<boolean>;
	select(port: string | null): void;
	refresh(): Promise<void>;
	connectSelected(): Promise<void>;
	writeName(): Promise<void>;
	copySerial(): Promise<void>;
	/** Stops the timers when the page goes away. */
	dispose(): void;
}

export function createDashboard(state: AppState, deps: DashboardDeps): Dashboard {
	const ports = writable<PortInfo[]>([]);
	const selected = writable<string | null>(null);
	const writing = state.nameWriting;
	const saved = writable(false);
	const copied = writable(false);
	let savedTimer: ReturnType<typeof setTimeout> | undefined;
	let copiedTimer: ReturnType<typeof setTimeout> | undefined;

	async function refresh() {
		try {
			const list = await state.listPorts();
			ports.set(list);
			state.lastError.set(null);
			selected.update((current) => selectionAfterRefresh(current, list));
		} catch (rejection) {
			state.lastError.set(deps.formatError(rejection));
		}
	}

	async function connectSelected() {
		const port = get(selected);
		if (port === null) return;
		state.connection.set({ status: 'connecting', port });
		state.lastError.set(null);
		try {
			await state.connect(port);
			state.connection.set({ status: 'connected', port });
		} catch (rejection) {
			// Only this flow shows its failure in a notice of its own, not in the banner.
			state.connection.set({ status: 'error', port, message: deps.formatError(rejection) });
		}
	}

	async function writeName() {
		const running = state.writeNameEdit();
		if (running === null) return;
		clearTimeout(savedTimer);
		saved.set(false);
		state.lastError.set(null);
		try {
			// "Saved" only when the module shown took the name: a write that outlived its link commits nothing.
			if (!(await running)) return;
			saved.set(true);
			savedTimer = setTimeout(() => saved.set(false), FLAG_MS);
		} catch (rejection) {
			state.lastError.set(deps.formatError(rejection));
		}
	}

	async function copySerial() {
		const text = serialText(get(state.module));
		if (text === NO_SERIAL) return;
		try {
			await deps.writeClipboard(text);
		} catch {
			return; // a refused clipboard shows nothing
		}
		clearTimeout(copiedTimer);
		copied.set(true);
		copiedTimer = setTimeout(() => copied.set(false), FLAG_MS);
	}

	return {
		ports,
		selected,
		writing,
		saved,
		copied,
		select: (port) => selected.set(port),
		refresh,
		connectSelected,
		writeName,
		copySerial,
		dispose() {
			clearTimeout(savedTimer);
			clearTimeout(copiedTimer);
		}
	};
}
