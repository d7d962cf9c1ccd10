// The `header-actions` context: the layout offers one record whose snippet it shows at the right of the
// page header; a page places its buttons there while it is shown.

import { getContext, onDestroy, setContext, type Snippet } from 'svelte';

export const HEADER_ACTIONS = 'header-actions';

export interface HeaderActions {
	snippet: Snippet | null;
}

/** For the layout: creates the empty record and offers it to the pages. */
export function provideHeaderActions(): HeaderActions {
	const record: HeaderActions = $state({ snippet: null });
	setContext(HEADER_ACTIONS, record);
	return record;
}

/**
 * For a page, during its creation: returns `place`, which puts a snippet (or nothing) into the header.
 * Whatever the page placed is removed when the page goes away, unless the next page has already placed its own.
 */
export function useHeaderActions(): (snippet: Snippet | null) => void {
	const record = getContext<HeaderActions | undefined>(HEADER_ACTIONS);
	let placed: Snippet | null = null;
	onDestroy(() => {
		if (record && placed !== null && record.snippet === placed) record.snippet = null;
	});
	return (snippet) => {
		placed = snippet;
		if (record) record.snippet = snippet;
	};
}
