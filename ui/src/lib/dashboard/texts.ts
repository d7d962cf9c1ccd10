// The dashboard's derived texts and link addresses. Pure functions of the module record and the language.

import type { ModuleRecord } from '$lib/state/messages';
import type { PortInfo } from '$lib/types';

/** Base address of the maker's documentation pages. */
export const DOCUMENTATION_BASE_URL = 'https://docs.relvo-modules.example';
/** Base address of the maker's support pages. */
export const SUPPORT_BASE_URL = 'https://www.relvo-modules.example';

export const PLACEHOLDER = '…';
export const NO_SERIAL = '—';

/** Model and suffix ("RM8B"); "…" stands for a model not yet known. */
export function moduleHeading(module: ModuleRecord | null): string {
	return (module?.model || PLACEHOLDER) + (module?.suffix ?? '');
}

/** The six serial bytes as "00:01:02:AB:0C:FF"; "—" while unknown. */
export function serialText(module: ModuleRecord | null): string {
	const serial = module?.serial;
	if (!Array.isArray(serial) || serial.length === 0) return NO_SERIAL;
	return serial.map((byte) => byte.toString(16).toUpperCase().padStart(2, '0')).join(':');
}

/** "v" and the firmware version; "v…" while unknown (the identity reports an empty version). */
export function firmwareText(module: ModuleRecord | null): string {
	return 'v' + (module?.firmware || PLACEHOLDER);
}

/** "COM3 — USB Serial" or just the name when the port has no description. */
export function portOptionText(port: PortInfo): string {
	return port.description ? `${port.name} — ${port.description}` : port.name;
}

export function documentationUrl(): string {
	return `${DOCUMENTATION_BASE_URL}/relvo/home`;
}

export function supportUrl(locale: string): string {
	return `${SUPPORT_BASE_URL}/${locale}/support`;
}

/** Bit i of a mask, false for an unknown mask. */
export function bitIsSet(mask: number | null, bit: number): boolean {
	return mask !== null && ((mask >> bit) & 1) === 1;
}

/**
 * The selected port after a refresh: a port that is no longer listed is dropped; with nothing selected the
 * first listed port is taken.
 */
export function selectionAfterRefresh(selected: string | null, ports: readonly PortInfo[]): string | null {
	const kept = selected !== null && ports.some((port) => port.name === selected) ? selected : null;
	return kept ?? ports[0]?.name ?? null;
}
