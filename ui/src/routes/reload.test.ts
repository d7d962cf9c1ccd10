import ChannelsPage from './channels/+page.svelte';
import WatchdogPage from './watchdog/+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/svelte';
import type { Component } from 'svelte';
import { get } from 'svelte/store';
import { appState, connection } from '$lib/sharedState';
import type { FakeShell } from '$lib/testing/fakeShell';
import LayoutHost from '$lib/testing/LayoutHost.svelte';
import { pending, settle } from '$lib/testing/pageSession';
import { adoptSubscription, installShell, loadLanguage } from '$lib/testing/session';

// A page load on a route that needs a module: the layout restores the connection status from
// `connected_port`, whose answer may come after the page has been created.

const goto = vi.hoisted(() => vi.fn());
const page = vi.hoisted(() => ({ route: { id: '/' as string | null }, url: new URL('http://localhost/') }));
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));
vi.mock('$app/state', () => ({ page }));

let shell: FakeShell;

beforeEach(async () => {
	shell = installShell();
	goto.mockClear();
	await loadLanguage('en');
});

const ROUTES: [string, Component, string][] = [
	['/channels', ChannelsPage as Component, 'Reading channel configuration…'],
	['/watchdog', WatchdogPage as Component, 'Reading watchdog configuration…']
];

describe.each(ROUTES)('a page load on %s', (path, Page, waiting) => {
	async function load(port: string | null) {
		const answer = pending<string | null>();
		shell.answer('connected_port', () => answer.promise);
		page.route.id = path;
		page.url = new URL(`http://localhost${path}`);
		render(LayoutHost, { page: Page });
		await settle();
		adoptSubscription(await appState.startModuleEvents());
		// The page is there before the back end has answered: it waits and decides nothing yet.
		expect(shell.callsOf('connected_port')).toHaveLength(1);
		expect(screen.getByText(waiting)).toBeTruthy();
		expect(goto).not.toHaveBeenCalled();
		answer.resolve(port);
		await settle();
	}

	it('stays when the back end still holds a link', async () => {
		await load('COM3');
		expect(get(connection)).toEqual({ status: 'connected', port: 'COM3' });
		expect(goto).not.toHaveBeenCalled();
		expect(screen.getByText(waiting)).toBeTruthy();
	});

	it('goes to "/" when a subscription is refused, since the status then stays "Disconnected"', async () => {
		shell.refuseListen('module://watchdog');
		page.route.id = path;
		page.url = new URL(`http://localhost${path}`);
		render(LayoutHost, { page: Page });
		await settle();
		expect(shell.callsOf('connected_port')).toHaveLength(0);
		expect(goto).toHaveBeenCalledWith('/');
	});

	it('goes to "/" when it holds none', async () => {
		await load(null);
		expect(goto).toHaveBeenCalledTimes(1);
		expect(goto).toHaveBeenCalledWith('/');
	});
});
