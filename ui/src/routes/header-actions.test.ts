import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import type { Component } from 'svelte';
import Dashboard from './+page.svelte';
import ChannelsPage from './channels/+page.svelte';
import ConfigsPage from './configs/+page.svelte';
import FirmwarePage from './firmware/+page.svelte';
import ProtocolPage from './protocol/+page.svelte';
import WatchdogPage from './watchdog/+page.svelte';
import PageSwitchHost from '$lib/testing/PageSwitchHost.svelte';
import { connectedSession, settle } from '$lib/testing/pageSession';

vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));

const headerButtons = () =>
	within(screen.getByTestId('header-actions'))
		.queryAllByRole('button')
		.map((button) => button.textContent?.trim());

beforeEach(async () => {
	const shell = await connectedSession();
	shell.answer('list_ports', [{ name: 'COM3', description: null }]);
	shell.answer('list_configs', []);
	shell.answer('list_presets', []);
	shell.answer('find_matching_configs', []);
});

// The dashboard places its button from an effect and takes it away when it goes; the next page's
// buttons must be what the header shows after the navigation.
describe('header actions after navigating away from the dashboard', () => {
	it.each<[string, Component, string[]]>([
		['channels', ChannelsPage, ['Discard', 'Write & reboot']],
		['watchdog', WatchdogPage, ['Discard', 'Write']],
		['configs', ConfigsPage, ['Import', 'Convert .cfg']],
		['firmware', FirmwarePage, []],
		['protocol', ProtocolPage, []]
	])('%s', async (_name, Page, buttons) => {
		render(PageSwitchHost, { pages: [Dashboard, Page, Dashboard] });
		await settle();
		expect(headerButtons()).toEqual(['Protocol']);
		await fireEvent.click(screen.getByRole('button', { name: 'next' }));
		await settle();
		expect(headerButtons()).toEqual(buttons);
		await fireEvent.click(screen.getByRole('button', { name: 'next' }));
		await settle();
		expect(headerButtons()).toEqual(['Protocol']);
	});
});
