import Layout from './+layout.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet, tick } from 'svelte';
import { get } from 'svelte/store';
import { appState, connection, lastError, module } from '$lib/sharedState';
import { locale } from '$lib/i18n';
import type { FakeShell } from '$lib/testing/fakeShell';
import { adoptSubscription, installShell, loadLanguage, TABLE_LOAD_WAIT } from '$lib/testing/session';

const goto = vi.hoisted(() => vi.fn());
const page = vi.hoisted(() => ({ route: { id: '/' as string | null }, url: new URL('http://localhost/') }));
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));
vi.mock('$app/state', () => ({ page }));

const children = createRawSnippet(() => ({ render: () => '<p>page content</p>' }));
let shell: FakeShell;

async function settle() {
	for (let i = 0; i < 6; i++) {
		await Promise.resolve();
		await tick();
	}
}

async function showAt(path: string, routeId: string | null = path) {
	page.route.id = routeId;
	page.url = new URL(`http://localhost${path}`);
	render(Layout, { children });
	await settle();
	// the layout's subscription is ended by the next test's fresh shell
	adoptSubscription(await appState.startModuleEvents());
}

const navLink = (name: string) => screen.getByRole('link', { name }) as HTMLAnchorElement;

beforeEach(() => {
	shell = installShell();
	goto.mockClear();
});

describe('start', () => {
	it('shows the loading screen with the plain title until the first table is in, then the page', async () => {
		page.route.id = '/channels';
		render(Layout, { children });
		expect(screen.getByText('Loading…')).toBeTruthy();
		expect(screen.queryByText('page content')).toBeNull();
		expect(document.title).toBe('Relvo Config');
		await loadLanguage('en');
		await settle();
		expect(screen.getByText('page content')).toBeTruthy();
		expect(document.title).toBe('Channels · Relvo Config');
	});

	it('subscribes first, then restores a connection the back end still holds', async () => {
		await loadLanguage('en');
		shell.answer('connected_port', () => {
			expect(shell.listenerCount()).toBe(13);
			return 'COM5';
		});
		await showAt('/');
		expect(shell.calls.map((call) => call.command)).toEqual(['connected_port']);
		expect(get(connection)).toEqual({ status: 'connected', port: 'COM5' });
		expect(screen.getByText('COM5')).toBeTruthy();
		expect(screen.getByRole('button', { name: 'Disconnect' })).toBeTruthy();
	});

	it('leaves the status at "Disconnected" when a subscription is refused', async () => {
		await loadLanguage('en');
		shell.refuseListen('module://watchdog');
		shell.answer('connected_port', 'COM5');
		page.route.id = '/';
		render(Layout, { children });
		await settle();
		expect(shell.callsOf('connected_port')).toHaveLength(0);
		expect(screen.getByText('Disconnected')).toBeTruthy();
	});
});

describe('navigation', () => {
	beforeEach(() => loadLanguage('en'));

	const entries = ['Module', 'Channels', 'Watchdog', 'Configurations', 'Firmware'];

	it.each([
		{ status: 'disconnected', disabled: [false, true, true, false, true] },
		{ status: 'connected', disabled: [false, false, false, false, false] }
	])('while $status', async ({ status, disabled }) => {
		if (status === 'connected') shell.answer('connected_port', 'COM1');
		await showAt('/');
		const links = entries.map(navLink);
		expect(links.map((link) => link.getAttribute('aria-disabled') === 'true')).toEqual(disabled);
		expect(links.map((link) => link.getAttribute('tabindex') === '-1')).toEqual(disabled);
		expect(links.map((link) => link.getAttribute('href'))).toEqual([
			'/',
			'/channels',
			'/watchdog',
			'/configs',
			'/firmware'
		]);
	});

	it('marks the current entry; with the link lost it keeps the border but not the teal colours', async () => {
		shell.answer('connected_port', 'COM1');
		await showAt('/channels');
		expect(navLink('Channels').className).toMatch(/border-r-4/);
		expect(navLink('Channels').className).toMatch(/teal/);
		expect(navLink('Channels').getAttribute('aria-current')).toBe('page');
		shell.emit('serial://disconnected', 'COM1');
		await settle();
		expect(navLink('Channels').className).toMatch(/border-r-4/);
		expect(navLink('Channels').className).not.toMatch(/teal/);
		expect(screen.getByText('page content')).toBeTruthy(); // the page stays
		expect(goto).not.toHaveBeenCalled();
	});

	it.each([
		{ path: '/watchdog', routeId: '/watchdog', header: 'Watchdog', title: 'Watchdog · Relvo Config' },
		{ path: '/protocol', routeId: '/protocol', header: 'Protocol', title: 'Protocol · Relvo Config' },
		{ path: '/nowhere', routeId: null, header: 'Relvo Config', title: 'Relvo Config · Relvo Config' }
	])('the header and document title of $path', async ({ path, routeId, header, title }) => {
		await showAt(path, routeId);
		expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(header);
		expect(document.title).toBe(title);
	});

	it('switching the language changes navigation, header, connection block and title at once', async () => {
		await showAt('/channels');
		const select = screen.getByLabelText('Language') as HTMLSelectElement;
		expect([...select.options].map((option) => option.textContent)).toEqual(['English', 'Deutsch']);
		await fireEvent.change(select, { target: { value: 'de' } });
		await vi.waitFor(() => expect(get(locale)).toBe('de'), TABLE_LOAD_WAIT);
		await settle();
		expect(navLink('Kanäle')).toBeTruthy();
		expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Kanäle');
		expect(screen.getByText('Getrennt')).toBeTruthy();
		expect(document.title).toBe('Kanäle · Relvo Konfigurator');
		expect(document.documentElement.lang).toBe('de');
		const again = screen.getByLabelText('Sprache') as HTMLSelectElement;
		expect(again.value).toBe('de');
		expect([...again.options].map((option) => option.textContent)).toEqual(['English', 'Deutsch']);
		locale.set('en');
		await settle();
	});
});

describe('connection block, Disconnect and banner', () => {
	beforeEach(() => loadLanguage('en'));

	it.each([
		[{ status: 'connecting', port: 'COM1' }, 'Connecting…'],
		[{ status: 'error', port: 'COM1', message: 'x' }, 'Error'],
		[{ status: 'disconnected' }, 'Disconnected']
	] as const)('shows %j as "%s"', async (state, text) => {
		await showAt('/');
		connection.set(state);
		await settle();
		expect(screen.getByTestId('connection-block').textContent?.trim()).toBe(text);
	});

	it.each([
		{ path: '/watchdog', navigates: true },
		{ path: '/', navigates: false }
	])('Disconnect on $path', async ({ path, navigates }) => {
		shell.answer('connected_port', 'COM1');
		await showAt(path);
		shell.emit('module://identity', {
			model: 'RM8',
			suffix: 'B',
			connector: 'S',
			firmware: '',
			serial: [0, 0, 0, 0, 0, 0],
			name: ''
		});
		lastError.set('old');
		await fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
		await settle();
		expect(shell.callsOf('disconnect')).toEqual([{}]);
		expect(get(connection)).toEqual({ status: 'disconnected' });
		expect(get(module)).toBeNull();
		expect(get(lastError)).toBeNull();
		expect(goto.mock.calls).toEqual(navigates ? [['/']] : []);
	});

	it('a refused Disconnect shows the error and resets all the same', async () => {
		shell.answer('connected_port', 'COM1');
		await showAt('/configs');
		shell.reject('disconnect', { code: 'not_connected', message: 'not connected' });
		await fireEvent.click(screen.getByRole('button', { name: 'Disconnect' }));
		await settle();
		expect(screen.getByRole('alert').textContent?.trim()).toBe('Not connected.');
		expect(get(connection)).toEqual({ status: 'disconnected' });
		expect(goto).toHaveBeenCalledWith('/');
	});

	it('shows the banner while lastError holds a text', async () => {
		await showAt('/');
		expect(screen.queryByRole('alert')).toBeNull();
		lastError.set('Write failed: broken pipe');
		await settle();
		expect(screen.getByRole('alert').textContent?.trim()).toBe('Write failed: broken pipe');
		expect(screen.getByRole('alert').className).toMatch(/app-toast/);
	});
});
