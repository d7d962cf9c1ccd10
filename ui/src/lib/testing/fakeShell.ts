// A stand-in for the program's page bridge in tests: answers commands by name, records every call,
// keeps listeners per event and delivers `emit`ted payloads to them. Not part of the built app.

import type { Bridge, ShellBridge } from '$lib/bridge';

type Answer = unknown | ((args: Record<string, unknown>) => unknown | Promise<unknown>);

export interface FakeShell extends ShellBridge {
	/** Every invoke, in order. */
	calls: { command: string; args: Record<string, unknown> }[];
	/** The answer of a command: a value, or a function of the arguments (throw or reject to refuse). */
	answer(command: string, answer: Answer): void;
	/** Refuse the command with this value. */
	reject(command: string, rejection: unknown): void;
	/** Refuse a subscription to this event. */
	refuseListen(event: string): void;
	emit(event: string, payload: unknown): void;
	listenerCount(event?: string): number;
	callsOf(command: string): Record<string, unknown>[];
	/** Rejects every call whose answer is still pending, so that no flow of a finished test runs on. */
	abandon(): void;
}

export function createFakeShell(): FakeShell {
	const answers = new Map<string, Answer>();
	const listeners = new Map<string, Set<(payload: unknown) => void>>();
	const refused = new Set<string>();
	const calls: FakeShell['calls'] = [];
	const outstanding = new Set<(reason: unknown) => void>();

	return {
		calls,
		answer(command, answer) {
			answers.set(command, answer);
		},
		reject(command, rejection) {
			answers.set(command, () => Promise.reject(rejection));
		},
		refuseListen(event) {
			refused.add(event);
		},
		async invoke(command, args) {
			calls.push({ command, args });
			if (!answers.has(command)) return null;
			const answer = answers.get(command);
			if (typeof answer !== 'function') return answer;
			const result = (answer as (a: Record<string, unknown>) => unknown)(args);
			if (!(result instanceof Promise)) return result;
			return await new Promise((resolve, reject) => {
				outstanding.add(reject);
				result.then(resolve, reject).finally(() => outstanding.delete(reject));
			});
		},
		async listen(event, handler) {
			if (refused.has(event)) throw `listen refused: ${event}`;
			const set = listeners.get(event) ?? new Set();
			// A fresh wrapper per subscription, so two subscriptions of one handler count twice.
			const entry = (payload: unknown) => handler(payload);
			set.add(entry);
			listeners.set(event, set);
			return () => {
				set.delete(entry);
			};
		},
		emit(event, payload) {
			for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
		},
		listenerCount(event) {
			if (event !== undefined) return listeners.get(event)?.size ?? 0;
			let total = 0;
			for (const set of listeners.values()) total += set.size;
			return total;
		},
		callsOf(command) {
			return calls.filter((call) => call.command === command).map((call) => call.args);
		},
		abandon() {
			for (const reject of [...outstanding]) reject('abandoned: the test has ended');
			outstanding.clear();
		}
	};
}

/** The fake as a `Bridge` (what `createAppState` takes). */
export function bridgeOf(shell: ShellBridge): Bridge {
	return {
		invoke: <T>(command: string, args: Record<string, unknown> = {}) => shell.invoke(command, args) as Promise<T>,
		listen: <T>(event: string, handler: (payload: T) => void) =>
			shell.listen(event, handler as (payload: unknown) => void)
	};
}
