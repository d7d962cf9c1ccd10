// The text the interface shows for a failed command: the message table's entry for the error code
// filled with the payload's values, else the back end's own message; plain-text rejections unchanged.

import { get } from 'svelte/store';
import { _ } from 'svelte-i18n';
import { isCommandError } from '$lib/state/records';

export type Translate = (key: string, options?: { values?: Record<string, unknown> }) => string;

export function formatErrorWith(translate: Translate, value: unknown): string {
	if (isCommandError(value)) {
		const key = `errors.${value.code}`;
		const text = translate(key, { values: { ...(value.values ?? {}) } });
		return text === key ? value.message : text;
	}
	return String(value);
}

/** `formatError` in the current language. */
export function formatError(value: unknown): string {
	return formatErrorWith(get(_) as Translate, value);
}
