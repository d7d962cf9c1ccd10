import WatchdogPage from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, within } from '@testing-library/svelte';
import { get } from 'svelte/store';
import {
	applyConfigToEditor,
	deviceWatchdog,
	editedName,
	editedWatchdog,
	lastError,
	setEditedChannel,
	writeChannelEdits,
	writeNameEdit
} from '$lib/sharedState';
import type { FakeShell } from '$lib/testing/fakeShell';
import {
	channelOf,
	connectedSession,
	MODULE_CHANNELS,
	MODULE_WATCHDOG,
	pending,
	settle
} from '$lib/testing/pageSession';
import { headerButton, showPage } from '$lib/testing/showPage';
import { loadLanguage, startSession } from '$lib/testing/session';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));

let shell: FakeShell;

const show = () => showPage(WatchdogPage);

const discardButton = () => headerButton('Discard');
const writeButton = () => screen.getByTestId('write-watchdog') as HTMLButtonElement;
const field = () => screen.getByLabelText('Timeout') as HTMLInputElement;
const output = (i: number) => screen.getByRole('button', { name: `O${i}` }) as HTMLButtonElement;

async function type(text: string) {
	await fireEvent.change(field(), { target: { value: text } });
	await settle();
}

beforeEach(() => goto.mockClear());

describe('without the module values', () => {
	it('opened without a connection goes straight to "/"', async () => {
		shell = await startSession();
		await show();
		expect(goto).toHaveBeenCalledWith('/');
		expect(screen.getByText('Reading watchdog configuration…')).toBeTruthy();
	});

	it('a loaded configuration waits until the module watchdog has arrived, then shows dirty', async () => {
		shell = await connectedSession({ watchdog: null });
		applyConfigToEditor({
			version: 1,
			module_name: '',
			channels: MODULE_CHANNELS,
			watchdog: { timeout_tenths: 100, outputs: 1 }
		});
		await show();
		expect(screen.getByText('Reading watchdog configuration…')).toBeTruthy();
		shell.emit('module://watchdog', MODULE_WATCHDOG);
		await settle();
		expect(field().value).toBe('10');
		expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('true');
		expect(writeButton().disabled).toBe(false);
	});
});

describe('a module value off the step', () => {
	it('is shown unchanged; the next edit rounds it', async () => {
		shell = await connectedSession({ watchdog: { timeout_tenths: 33, outputs: 0 } });
		await show();
		expect(field().value).toBe('3.3');
		await type(field().value);
		expect(get(editedWatchdog)?.timeout_tenths).toBe(35);
		expect(field().value).toBe('3.5');
	});
});

describe('card', () => {
	beforeEach(async () => {
		shell = await connectedSession();
		await show();
	});

	it('shows the timeout in seconds with its range and the set outputs pressed', () => {
		expect(field().value).toBe('3.5');
		expect([field().min, field().max, field().step]).toEqual(['0', '20', '0.5']);
		expect(OUTPUTS().map((button) => button.getAttribute('aria-pressed'))).toEqual([
			'true',
			'false',
			'true',
			'false',
			'false',
			'false',
			'false',
			'false'
		]);
		expect(output(0).className).toContain('bit-on');
		expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('false');
		expect(discardButton().disabled).toBe(true);
		expect(writeButton().disabled).toBe(true);
		expect(screen.getByText(/Set the timeout to 0 s to disable\./)).toBeTruthy();
	});

	it('typed values are clamped and rounded to the half second, and the field shows what is stored', async () => {
		for (const [text, tenths, shown] of [
			['3.3', 35, '3.5'],
			['25', 200, '20'],
			['0.75', 10, '1'],
			['', 0, '0']
		] as const) {
			await type(text);
			expect(get(editedWatchdog)?.timeout_tenths).toBe(tenths);
			expect(field().value).toBe(shown);
		}
	});

	it('0 dims the outputs, disables the toggles and shows the note; the bits stay and are written', async () => {
		await type('0');
		expect(screen.getByTestId('watchdog-outputs').className).toContain('opacity-40');
		expect(OUTPUTS().every((button) => button.disabled)).toBe(true);
		expect(screen.getByText('Outputs are only active when the timeout is enabled.')).toBeTruthy();
		await fireEvent.click(writeButton());
		await settle();
		expect(shell.callsOf('write_watchdog')).toEqual([{ watchdog: { timeout_tenths: 0, outputs: 0b101 } }]);
		await type('1');
		expect(screen.queryByText('Outputs are only active when the timeout is enabled.')).toBeNull();
		expect(output(2).disabled).toBe(false);
	});

	it('toggling O3 twice is clean again; Discard returns to the module value', async () => {
		await fireEvent.click(output(3));
		await settle();
		expect(get(editedWatchdog)).toEqual({ timeout_tenths: 35, outputs: 0b1101 });
		expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('true');
		expect(discardButton().disabled).toBe(false);
		await fireEvent.click(output(3));
		await settle();
		expect(discardButton().disabled).toBe(true);
		expect(writeButton().disabled).toBe(true);

		await type('7');
		await fireEvent.click(discardButton());
		await settle();
		expect(field().value).toBe('3.5');
		expect(get(editedWatchdog)).toEqual(MODULE_WATCHDOG);
	});

	it('Write shows "Writing…", locks the card and commits on success', async () => {
		await type('12.5');
		await fireEvent.click(output(7));
		lastError.set('older');
		const call = pending<null>();
		shell.answer('write_watchdog', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();
		expect(writeButton().textContent?.trim()).toBe('Writing…');
		expect(writeButton().disabled).toBe(true);
		expect(discardButton().disabled).toBe(true);
		expect(field().disabled).toBe(true);
		expect(output(1).disabled).toBe(true);
		expect(get(lastError)).toBeNull();
		call.resolve(null);
		await settle();
		expect(shell.callsOf('write_watchdog')).toEqual([{ watchdog: { timeout_tenths: 125, outputs: 0b1000_0101 } }]);
		expect(get(deviceWatchdog)).toEqual({ timeout_tenths: 125, outputs: 0b1000_0101 });
		expect(writeButton().textContent?.trim()).toBe('Write');
		expect(writeButton().disabled).toBe(true);
		expect(field().disabled).toBe(false);
	});

	it('a page shown again while the write runs is locked and starts no second write', async () => {
		await type('12.5');
		const call = pending<null>();
		shell.answer('write_watchdog', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();
		cleanup();
		await show();

		expect(writeButton().textContent?.trim()).toBe('Writing…');
		expect(writeButton().disabled).toBe(true);
		expect(discardButton().disabled).toBe(true);
		expect(field().disabled).toBe(true);
		await fireEvent.click(writeButton());
		await type('3');
		expect(shell.callsOf('write_watchdog')).toHaveLength(1);
		expect(get(editedWatchdog)?.timeout_tenths).toBe(125);

		call.resolve(null);
		await settle();
		expect(writeButton().textContent?.trim()).toBe('Write');
		expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('false');
		expect(field().disabled).toBe(false);
	});

	it("a configuration loaded while the write runs stays dirty; the value written becomes the module's", async () => {
		await type('12.5');
		const call = pending<null>();
		shell.answer('write_watchdog', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();
		applyConfigToEditor({
			version: 1,
			module_name: '',
			channels: MODULE_CHANNELS,
			watchdog: { timeout_tenths: 0, outputs: 0 }
		});
		call.resolve(null);
		await settle();

		expect(get(deviceWatchdog)).toEqual({ timeout_tenths: 125, outputs: MODULE_WATCHDOG.outputs });
		expect(get(editedWatchdog)).toEqual({ timeout_tenths: 0, outputs: 0 });
		expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('true');
		expect(field().value).toBe('0');
	});

	// Another write to the module, started elsewhere (the channel page, the dashboard).
	it.each([
		[
			'write_channels',
			() => {
				setEditedChannel(0, channelOf({ func: 'cross' }));
				return writeChannelEdits();
			}
		],
		[
			'write_name',
			() => {
				editedName.set('Tank');
				return writeNameEdit();
			}
		]
	])(
		'while %s runs, Write is disabled although the watchdog is edited; Discard and the card are not',
		async (command, start) => {
			await type('1');
			const call = pending<null>();
			shell.answer(command, () => call.promise);
			const running = start();
			await settle();
			expect(writeButton().disabled).toBe(true);
			expect(writeButton().textContent?.trim()).toBe('Write');
			expect(discardButton().disabled).toBe(false);
			expect(field().disabled).toBe(false);
			await fireEvent.click(writeButton());
			await type('2');
			expect(shell.callsOf('write_watchdog')).toEqual([]);

			call.resolve(null);
			await running;
			await settle();
			expect(writeButton().disabled).toBe(false);
			expect(screen.getByTestId('watchdog-card').dataset.dirty).toBe('true');
			await fireEvent.click(writeButton());
			expect(shell.callsOf('write_watchdog')).toEqual([
				{ watchdog: { timeout_tenths: 20, outputs: MODULE_WATCHDOG.outputs } }
			]);
		}
	);

	it('a failed write shows the banner and keeps the edit dirty', async () => {
		await type('1');
		shell.reject('write_watchdog', { code: 'not_connected', message: 'not connected' });
		await fireEvent.click(writeButton());
		await settle();
		expect(get(lastError)).toBe('Not connected.');
		expect(get(deviceWatchdog)).toEqual(MODULE_WATCHDOG);
		expect(get(editedWatchdog)?.timeout_tenths).toBe(10);
		expect(writeButton().disabled).toBe(false);
		expect(writeButton().textContent?.trim()).toBe('Write');
	});

	it('in German the header still reads "Watchdog" and the unit is "s"', async () => {
		await loadLanguage('de');
		await settle();
		expect(within(screen.getByTestId('watchdog-card')).getByRole('heading').textContent?.trim()).toBe('Watchdog');
		expect(within(screen.getByTestId('watchdog-card')).getByText('s')).toBeTruthy();
	});
});

function OUTPUTS() {
	return [0, 1, 2, 3, 4, 5, 6, 7].map(output);
}
