// The one door to the program's page bridge (`window.__shell`): typed calls of commands and
// subscriptions to events. Knows no command or event names; the state module does.

/** What the program's page script offers. */
export interface ShellBridge {
	invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
	listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
}

declare global {
	interface Window {
		__shell?: ShellBridge;
	}
}

/** The calls the rest of the interface makes; tests hand in a fake of this shape. */
export interface Bridge {
	invoke<T>(command: string, args?: Record<string, unknown>): Promise<T>;
	listen<T>(event: string, handler: (payload: T) => void): Promise<() => void>;
}

const MISSING = 'The page bridge of the program is not available.';

function shell(): ShellBridge | undefined {
	return typeof window === 'undefined' ? undefined : window.__shell;
}

/** Calls a command with its named arguments; resolves with its answer, rejects with what the program rejects with. */
export function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
	const target = shell();
	if (!target) return Promise.reject(MISSING);
	return target.invoke(command, args) as Promise<T>;
}

/** Subscribes to an event; resolves with the function that ends the subscription. */
export function listen<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
	const target = shell();
	if (!target) return Promise.reject(MISSING);
	return target.listen(event, handler as (payload: unknown) => void);
}

export const shellBridge: Bridge = { invoke, listen };
