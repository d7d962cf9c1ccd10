// Test setup for components: a fake page bridge as `window.__shell`, the shared state back at its start,
// and (unless asked not to) the English table loaded.

import { get } from 'svelte/store';
import { waitLocale } from 'svelte-i18n';
import { appState } from '$lib/sharedState';
import { isLoading, locale, setupI18n } from '$lib/i18n';
import { createFakeShell, type FakeShell } from './fakeShell';

let stopEvents: (() => void) | undefined;
let current: FakeShell | undefined;

/** For `vi.waitFor` on a language table: loading one takes far longer than its default second on a busy machine. */
export const TABLE_LOAD_WAIT = { timeout: 15_000 };

/**
 * Installs a new fake bridge and empties the shared state; ends the previous test's subscription and
 * refuses the calls it left unanswered (a write that would otherwise run on into the next test).
 */
export function installShell(): FakeShell {
	stopEvents?.();
	stopEvents = undefined;
	current?.abandon();
	const shell = createFakeShell();
	current = shell;
	window.__shell = shell;
	appState.applyMessage({ type: 'disconnected', payload: '' });
	appState.lastError.set(null);
	appState.connectionKnown.set(false);
	return shell;
}

export async function loadLanguage(code: 'en' | 'de' = 'en'): Promise<void> {
	setupI18n();
	await waitLocale();
	locale.set(code);
	await waitLocale(code);
	while (get(isLoading) || get(locale) !== code) await new Promise((resolve) => setTimeout(resolve, 0));
}

/** A fake bridge, the state subscribed to it and the connection status known (as after the layout's start), English. */
export async function startSession(): Promise<FakeShell> {
	// The flows of the previous test end on their refused calls before the state is emptied.
	current?.abandon();
	await new Promise((resolve) => setTimeout(resolve, 0));
	const shell = installShell();
	stopEvents = await appState.startModuleEvents();
	// as the layout's start has asked the back end, which holds no link
	appState.connectionKnown.set(true);
	await loadLanguage('en');
	return shell;
}

/** For tests that render the layout, which subscribes by itself: the stop function it got. */
export function adoptSubscription(stop: () => void): void {
	stopEvents = stop;
}
