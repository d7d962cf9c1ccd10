// The `header-actions` context: the layout offers one record whose snippet it shows at the right of the
// page header; a page places its buttons there while it is shown. It does not lay the buttons out.

import { getContext, onDestroy, setContext, type Snippet } from 'svelte';

export const HEADER_ACTIONS = 'header-actions';

export interface HeaderActions {
	readonly snippet: Snippet | null;
}

/** One page's say in the header: `undefined` until it has placed something (nothing counts too). */
interface Placer {
	snippet: Snippet | null | undefined;
}

/**
 * The header belongs to the newest page that is still there and has placed something, whatever the order of
 * the placements: on a navigation the next page is created before the leaving one goes. Who placed what is
 * kept outside the reactive state on purpose: a teardown reads reactive state as it was before the current
 * update, so a leaving page could not tell from `snippet` that the next page has already placed its own.
 */
class HeaderActionsRecord implements HeaderActions {
	snippet: Snippet | null = $state(null);
	readonly #placers: Placer[] = [];

	join(): Placer {
		const placer: Placer = { snippet: undefined };
		this.#placers.push(placer);
		return placer;
	}

	place(placer: Placer, snippet: Snippet | null): void {
		if (!this.#placers.includes(placer)) return; // the page has gone
		placer.snippet = snippet;
		this.#show();
	}

	leave(placer: Placer): void {
		const index = this.#placers.indexOf(placer);
		if (index < 0) return;
		this.#placers.splice(index, 1);
		this.#show();
	}

	#show(): void {
		for (let i = this.#placers.length - 1; i >= 0; i--) {
			const placed = this.#placers[i].snippet;
			if (placed !== undefined) {
				this.snippet = placed;
				return;
			}
		}
		this.snippet = null;
	}
}

/** For the layout: creates the empty record and offers it to the pages. */
export function provideHeaderActions(): HeaderActions {
	const record = new HeaderActionsRecord();
	setContext(HEADER_ACTIONS, record);
	return record;
}

/**
 * For a page, during its creation: returns `place`, which puts a snippet (or nothing) into the header, either
 * right away or later (from an `$effect`). What the page placed is removed when the page goes away, and a
 * placement after that is ignored.
 */
export function useHeaderActions(): (snippet: Snippet | null) => void {
	const record = getContext<HeaderActionsRecord | undefined>(HEADER_ACTIONS);
	if (!record) return () => {};
	const placer = record.join();
	onDestroy(() => record.leave(placer));
	return (snippet) => record.place(placer, snippet);
}
