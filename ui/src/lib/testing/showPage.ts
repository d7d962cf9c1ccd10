// For the page tests: a page shown as the layout shows it, under the header host that gives it the header's
// actions, and the buttons the page placed there. Not part of the built app.

import type { Component } from 'svelte';
import { render, screen, within } from '@testing-library/svelte';
import HeaderHost from './HeaderHost.svelte';
import { settle } from './pageSession';

/** Renders the page under the header host and lets it settle. */
export async function showPage(page: Component): Promise<void> {
	render(HeaderHost, { page });
	await settle();
}

/** Queries within the header's actions: what the page placed there. */
const headerActions = () => within(screen.getByTestId('header-actions'));

/** The header button that the page placed under this name. */
export const headerButton = (name: string) => headerActions().getByRole('button', { name }) as HTMLButtonElement;
