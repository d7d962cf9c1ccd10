// The text the interface shows for a failed command: the message table's entry for the error code
// filled with the payload's values, else the back end's own message; plain-text rejections unchanged.
// Codes without an entry are common (the back end knows more than the tables), so they are looked up
// quietly first: a text is asked for only when the loaded tables have one.

import { get } from 'svelte/store';
import { _, json } from 'svelte-i18n';
import { isCommandError } from '$lib/state/records';

export type Translate = (key: string, options?: { values?: Record<string, unknown> }) => string;
/** Whether the loaded tables (the current language, then the fallback) hold a text under `key`. */
export type HasText = (key: string) => boolean;

export function formatErrorWith(translate: Translate, hasText: HasText, value: unknown): string {
	if (isCommandError(value)) {
		const key = `errors.${value.code}`;
		if (!hasText(key)) return value.message;
		return translate(key, { values: { ...(value.values ?? {}) } });
	}
	return String(value);
}

/** `formatError` in the current language. */
export function formatError(value: unknown): string {
	const lookup = get(json);
	return formatErrorWith(get(_) as Translate, (key) => typeof lookup(key) === 'string', value);
}
