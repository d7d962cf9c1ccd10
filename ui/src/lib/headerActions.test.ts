import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, within } from '@testing-library/svelte';
import type { Component } from 'svelte';
import Dashboard from '../routes/+page.svelte';
import FirmwarePage from '../routes/firmware/+page.svelte';
import PageSwitchHost from '$lib/testing/PageSwitchHost.svelte';
import PlacingPage from '$lib/testing/PlacingPage.svelte';
import { connectedSession, settle } from '$lib/testing/pageSession';

vi.mock('$app/navigation', () => ({ goto: vi.fn() }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));

// eslint-disable-next-line @typescript-eslint/no-explicit-any
type Page = [Component<any>, Record<string, unknown>];

const DASHBOARD: Page = [Dashboard, {}];
const FIRMWARE: Page = [FirmwarePage, {}];
const atCreation = (label: string): Page => [PlacingPage, { label, atCreation: true }];
const fromEffect = (label: string): Page => [PlacingPage, { label, atCreation: false }];

const headerButtons = () =>
	within(screen.getByTestId('header-actions'))
		.queryAllByRole('button')
		.map((button) => button.textContent?.trim());

async function showInTurn(pages: Page[]): Promise<(string | undefined)[][]> {
	render(PageSwitchHost, { pages: pages.map(([page]) => page), pageProps: pages.map(([, props]) => props) });
	await settle();
	const seen = [headerButtons()];
	for (let i = 1; i < pages.length; i++) {
		await fireEvent.click(screen.getByRole('button', { name: 'next' }));
		await settle();
		seen.push(headerButtons());
	}
	return seen;
}

beforeEach(async () => {
	const shell = await connectedSession();
	shell.answer('list_ports', [{ name: 'COM3', description: null }]);
	shell.answer('list_configs', []);
	shell.answer('list_presets', []);
});

// Whatever the leaving page placed, and whenever the next one places its buttons (while it is created or
// from an effect), the header shows the page that is there.
describe('the header after each navigation', () => {
	it.each<[string, Page[], string[][]]>([
		[
			'dashboard, a page placing at creation, dashboard',
			[DASHBOARD, atCreation('A'), DASHBOARD],
			[['Protocol'], ['A'], ['Protocol']]
		],
		[
			'dashboard, a page placing from an effect, dashboard',
			[DASHBOARD, fromEffect('B'), DASHBOARD],
			[['Protocol'], ['B'], ['Protocol']]
		],
		[
			'pages placing at creation after one another and from effects',
			[atCreation('A'), atCreation('B'), fromEffect('C'), atCreation('D'), fromEffect('E'), fromEffect('F')],
			[['A'], ['B'], ['C'], ['D'], ['E'], ['F']]
		],
		['a page placing nothing after one placing at creation', [atCreation('A'), FIRMWARE], [['A'], []]]
	])('%s', async (_name, pages, expected) => {
		expect(await showInTurn(pages)).toEqual(expected);
	});
});

describe('a page that has gone', () => {
	it('cannot place its buttons any more', async () => {
		let placeLate: (() => void) | undefined;
		const first: Page = [
			PlacingPage,
			{ label: 'A', atCreation: true, onplace: (place: () => void) => (placeLate = place) }
		];
		expect(await showInTurn([first, atCreation('B')])).toEqual([['A'], ['B']]);
		placeLate?.();
		await settle();
		expect(headerButtons()).toEqual(['B']);
	});
});
