// The configurations page's derived values: the default save name, whether Save may run, the saved-time
// text and the name a converted legacy file is stored under. Pure functions.

import type { ModuleRecord } from '$lib/state/messages';
import type { Channel, ConnectionState, Watchdog } from '$lib/types';

export const NO_TIME = '—';
export const LEGACY_IMPORT_NAME = 'legacy-import';

const hex = (byte: number) => byte.toString(16).toUpperCase().padStart(2, '0');

/** Model, suffix, "-" and the last two serial bytes in hexadecimal ("ABC-0AFF"); empty while unknown. */
export function defaultSaveName(module: ModuleRecord | null): string {
	const serial = module?.serial;
	if (!module?.model || !Array.isArray(serial) || serial.length < 2) return '';
	return `${module.model}${module.suffix ?? ''}-${serial.slice(-2).map(hex).join('')}`;
}

export function canSave(
	connection: ConnectionState,
	channels: readonly (Channel | null)[],
	watchdog: Watchdog | null,
	name: string
): boolean {
	return (
		connection.status === 'connected' && channels.every((c) => c !== null) && watchdog !== null && name.trim() !== ''
	);
}

/** Local date and time with seconds in the language's default form; "—" without a time. */
export function savedTimeText(savedAtMs: number | null, locale: string | null | undefined): string {
	if (savedAtMs === null || !Number.isFinite(savedAtMs)) return NO_TIME;
	return new Date(savedAtMs).toLocaleString(locale ?? undefined);
}

/** A converted file keeps the module name it holds, or "legacy-import" when that is blank. */
export function legacyConfigName(moduleName: string): string {
	return moduleName.trim() || LEGACY_IMPORT_NAME;
}
