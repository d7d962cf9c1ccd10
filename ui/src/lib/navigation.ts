// The route table's navigation entries, page titles and the document title. Pure data and functions.

export interface NavEntry {
	path: string;
	label: string;
	needsConnection: boolean;
}

export const NAV_ENTRIES: readonly NavEntry[] = [
	{ path: '/', label: 'nav.module', needsConnection: false },
	{ path: '/channels', label: 'nav.channels', needsConnection: true },
	{ path: '/watchdog', label: 'nav.watchdog', needsConnection: true },
	{ path: '/configs', label: 'nav.configs', needsConnection: false },
	{ path: '/firmware', label: 'nav.firmware', needsConnection: true }
];

/** The message key of a path's page title. */
export function pageTitleKey(path: string): string {
	if (path === '/protocol') return 'protocol.title';
	return NAV_ENTRIES.find((entry) => entry.path === path)?.label ?? 'app.title';
}

/** "Channels · Relvo Config"; "Relvo Config" alone while the first table loads. */
export function documentTitle(pageTitle: string | null, appTitle: string): string {
	return pageTitle === null ? 'Relvo Config' : `${pageTitle} · ${appTitle}`;
}

/** The route path of an address path under the app's base path ("/x/channels" under "/x" is "/channels"). */
export function routePath(pathname: string, base: string): string {
	const rest = base && pathname.startsWith(base) ? pathname.slice(base.length) : pathname;
	const trimmed = rest.length > 1 && rest.endsWith('/') ? rest.slice(0, -1) : rest;
	return trimmed === '' ? '/' : trimmed;
}
