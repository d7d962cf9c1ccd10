import FirmwarePage from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { connection, editedName, flashProgress, lastError, module, setEditedWatchdog } from '$lib/sharedState';
import { ask } from '$lib/dialogs';
import { progressPercent } from '$lib/firmware/flash';
import type { FakeShell } from '$lib/testing/fakeShell';
import { connectedSession, pending, settle } from '$lib/testing/pageSession';
import { showPage } from '$lib/testing/showPage';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));
vi.mock('$lib/dialogs', () => ({ ask: vi.fn(), notice: vi.fn(), promptText: vi.fn() }));

let shell: FakeShell;
let flash: ReturnType<typeof pending<boolean>>;

const show = () => showPage(FirmwarePage);

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const flashButton = () => button('Flash firmware…');
const status = () => screen.getByTestId('flash-status').textContent?.trim();
const bar = () => screen.getByTestId('flash-bar');

beforeEach(async () => {
	goto.mockClear();
	vi.mocked(ask).mockReset();
	shell = await connectedSession();
	editedName.set('Pump'); // the name editor as filled by the module
	flash = pending<boolean>();
	shell.answer('flash_firmware', () => flash.promise);
	await show();
});

describe('starting', () => {
	it('without pending edits: no question, and the flashing block at once with the sliding bar', async () => {
		expect(screen.getByTestId('header-actions').textContent?.trim()).toBe('');
		await fireEvent.click(flashButton());
		await settle();
		expect(ask).not.toHaveBeenCalled();
		expect(shell.callsOf('flash_firmware')).toEqual([{}]);
		expect(screen.getByText('Flashing firmware…')).toBeTruthy();
		expect(bar().className).toContain('animate-indeterminate');
		expect(status()).toBe('Searching for bootloader…');
		expect(screen.queryByRole('button', { name: 'Flash firmware…' })).toBeNull();
	});

	it.each([
		[false, 0],
		[true, 1]
	])('pending edits ask first; answered %s → %d uploads', async (answer, calls) => {
		setEditedWatchdog({ timeout_tenths: 200, outputs: 0 });
		vi.mocked(ask).mockReturnValue(answer);
		await fireEvent.click(flashButton());
		await settle();
		expect(ask).toHaveBeenCalledWith(
			'The module will reboot during flashing. Any unsaved channel, watchdog, or name edits will be lost. Continue?'
		);
		expect(shell.callsOf('flash_firmware')).toHaveLength(calls);
		expect(screen.queryByTestId('flash-running') !== null).toBe(answer);
	});

	it('a typed name counts as a pending edit', async () => {
		editedName.set('Tank');
		vi.mocked(ask).mockReturnValue(false);
		await fireEvent.click(flashButton());
		expect(ask).toHaveBeenCalledOnce();
	});

	it('the Flash button is disabled while not connected', async () => {
		connection.set({ status: 'disconnected' });
		await settle();
		expect(flashButton().disabled).toBe(true);
	});
});

describe('an upload', () => {
	beforeEach(async () => {
		lastError.set('an older error');
		await fireEvent.click(flashButton());
		await settle();
	});

	it('follows the progress line by line, then shows the done block; Reconnect leads to "/"', async () => {
		expect(get(lastError)).toBeNull();
		shell.emit('serial://disconnected', 'COM3'); // the upload takes the port over
		const seen: string[] = [];
		for (const current of [1, 2, 3]) {
			shell.emit('flash://progress', { current, total: 3 });
			await settle();
			seen.push(`${status()} ${bar().style.width}`);
		}
		expect(seen).toEqual(['Line 1 of 3 33.33333333333333%', 'Line 2 of 3 66.66666666666666%', 'Line 3 of 3 100%']);
		flash.resolve(true);
		await settle();
		expect(screen.getByText('Done — module is rebooting.')).toBeTruthy();
		expect(screen.getByText('Connection lost. Please reconnect to the module.')).toBeTruthy();
		expect(get(flashProgress)).toBeNull();
		expect(screen.queryByRole('button', { name: 'Flash firmware…' })).toBeNull();

		connection.set({ status: 'connected', port: 'COM3' });
		module.set({ model: 'AB' });
		await fireEvent.click(button('Reconnect'));
		expect(get(connection)).toEqual({ status: 'disconnected' });
		expect(get(module)).toBeNull();
		expect(goto).toHaveBeenCalledWith('/');
	});

	it('a file dialog closed without a file returns to the enabled Flash button without a message', async () => {
		flash.resolve(false);
		await settle();
		expect(flashButton().disabled).toBe(false);
		expect(get(lastError)).toBeNull();
		expect(screen.queryByTestId('flash-done')).toBeNull();
	});

	it('Cancel is sent without waiting; the cancelled upload shows its message and the page is idle', async () => {
		shell.answer('cancel_flash', () => new Promise(() => {})); // never answers: the page must not wait
		await fireEvent.click(button('Cancel'));
		await settle();
		expect(shell.callsOf('cancel_flash')).toEqual([{}]);
		expect(screen.getByTestId('flash-running')).toBeTruthy();
		shell.emit('serial://disconnected', 'COM3');
		flash.reject({ code: 'flash_cancelled', message: 'flash cancelled' });
		await settle();
		expect(get(lastError)).toBe('Firmware flash cancelled.');
		expect(flashButton().disabled).toBe(true);
		expect(screen.queryByTestId('flash-done')).toBeNull();
	});

	it('a failure midway shows its text and clears the progress', async () => {
		shell.emit('flash://progress', { current: 4, total: 9 });
		await settle();
		flash.reject({ code: 'flash_bad_line', message: 'bad line', values: { line: '9' } });
		await settle();
		expect(get(lastError)).toBe('Invalid HEX line 9.');
		expect(get(flashProgress)).toBeNull();
		expect(screen.queryByTestId('flash-running')).toBeNull();
	});

	it('leaving the page does not stop the upload; its end still clears the progress and sets the banner', async () => {
		shell.emit('flash://progress', { current: 1, total: 2 });
		cleanup();
		await show();
		expect(screen.queryByTestId('flash-running')).toBeNull(); // a new page instance is idle
		flash.reject({ code: 'flash_timeout', message: 't', values: { line: '2' } });
		await settle();
		expect(get(flashProgress)).toBeNull();
		expect(get(lastError)).toBe('Timeout waiting for bootloader response on line 2.');
	});
});

describe('progress width', () => {
	it.each([
		[{ current: 0, total: 3 }, 0],
		[{ current: 3, total: 3 }, 100],
		[{ current: 1, total: 4 }, 25],
		[{ current: 1, total: 0 }, 0],
		[{ current: 5, total: 3 }, 100]
	])('%j → %d %', (progress, percent) => expect(progressPercent(progress)).toBe(percent));
});
