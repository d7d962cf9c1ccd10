// The interface's languages: which one starts, how a change loads its table, how the choice is kept.
// Texts live in the two tables next to this file; `formatError` lives in its own module.

import { _, init, isLoading, locale, register } from 'svelte-i18n';

export const SUPPORTED_LOCALES = [
	{ code: 'en', label: 'English' },
	{ code: 'de', label: 'Deutsch' }
] as const;

export type LocaleCode = (typeof SUPPORTED_LOCALES)[number]['code'];

export const FALLBACK_LOCALE: LocaleCode = 'en';
export const LOCALE_STORAGE_KEY = 'relvo-config.locale';
/** A language change shows the loading screen only when its table takes longer than this. */
export const LOADING_DELAY_MS = 200;

export function isSupportedLocale(value: unknown): value is LocaleCode {
	return SUPPORTED_LOCALES.some((entry) => entry.code === value);
}

/** The stored choice wins when it is a supported code; else German for any "de…" web-view language, else English. */
export function chooseInitialLocale(stored: string | null, webViewLanguage: string | undefined): LocaleCode {
	if (isSupportedLocale(stored)) return stored;
	return (webViewLanguage ?? FALLBACK_LOCALE).toLowerCase().startsWith('de') ? 'de' : 'en';
}

/** The web view's preferred language, else the first of its list. */
export function webViewLanguage(source: Pick<Navigator, 'language' | 'languages'> | undefined): string | undefined {
	if (!source) return undefined;
	return source.language || source.languages?.[0] || undefined;
}

function storage(): Storage | null {
	try {
		return typeof localStorage === 'undefined' ? null : localStorage;
	} catch {
		return null; // a web view without local storage (or one that refuses it) keeps nothing
	}
}

function readStoredLocale(): string | null {
	try {
		return storage()?.getItem(LOCALE_STORAGE_KEY) ?? null;
	} catch {
		return null;
	}
}

function storeLocale(code: LocaleCode): void {
	try {
		storage()?.setItem(LOCALE_STORAGE_KEY, code);
	} catch {
		// not kept: the next start chooses from the web view's language again
	}
}

let started = false;

/** Registers both tables, starts loading the initial language and keeps every shown language. Runs once. */
export function setupI18n(): void {
	if (started) return;
	started = true;
	register('en', () => import('./en.json'));
	register('de', () => import('./de.json'));
	const initial = chooseInitialLocale(
		readStoredLocale(),
		typeof navigator === 'undefined' ? undefined : webViewLanguage(navigator)
	);
	// `locale` takes a code only once its table has loaded, so this also keeps the initial language.
	locale.subscribe((code) => {
		if (isSupportedLocale(code)) storeLocale(code);
	});
	void init({
		fallbackLocale: FALLBACK_LOCALE,
		initialLocale: initial,
		loadingDelay: LOADING_DELAY_MS,
		// the key itself is shown; the console names it
		handleMissingMessage: ({ id, locale: code }) => {
			console.warn(`No text for the message key "${id}" in "${code}" or "${FALLBACK_LOCALE}".`);
			return undefined;
		}
	});
}

export { _ as t, isLoading, locale };
