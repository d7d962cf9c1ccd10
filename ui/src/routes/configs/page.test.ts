import ConfigsPage from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, within } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { channelDirty, connection, editedChannels, editedWatchdog, lastError, watchdogDirty } from '$lib/sharedState';
import { ask, notice, promptText } from '$lib/dialogs';
import type { FakeShell } from '$lib/testing/fakeShell';
import {
	channelOf,
	connectedSession,
	MODULE_CHANNELS,
	MODULE_WATCHDOG,
	pending,
	sendModule,
	settle
} from '$lib/testing/pageSession';
import { headerButton, showPage } from '$lib/testing/showPage';
import { loadLanguage, startSession } from '$lib/testing/session';
import type { StoredConfig } from '$lib/types';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));
vi.mock('$lib/dialogs', () => ({ ask: vi.fn(), notice: vi.fn(), promptText: vi.fn() }));

const SAVED_AT = new Date(2024, 2, 5, 14, 7, 9).getTime();
const LIST = [
	{ name: 'Pump station', saved_at_ms: SAVED_AT },
	{ name: 'legacy-import', saved_at_ms: null }
];
const PRESETS = [
	{ name: 'all-direct', label: 'All direct' },
	{ name: 'blinker', label: 'Blinker' }
];
const CONFIG: StoredConfig = {
	version: 1,
	module_name: 'Other',
	channels: MODULE_CHANNELS.map((channel, index) =>
		index === 6
			? channelOf({ func: 'blink', inputs: 1, t1: { value: 5, base: 'ms' }, t2: { value: 2, base: 's' } })
			: channel
	),
	watchdog: { timeout_tenths: 0, outputs: 0 }
};

let shell: FakeShell;

const show = () => showPage(ConfigsPage);

function answerLists(list: unknown = LIST) {
	shell.answer('list_configs', list);
	shell.answer('list_presets', PRESETS);
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const rows = (testId: string) => screen.queryAllByTestId(testId);
const storedRow = (name: string) => rows('stored-row').find((row) => row.textContent?.includes(name)) as HTMLElement;
const rowButton = (row: HTMLElement, name: string) => within(row).getByRole('button', { name }) as HTMLButtonElement;
const nameField = () => screen.getByPlaceholderText('Name') as HTMLInputElement;
const click = async (element: HTMLElement) => {
	await fireEvent.click(element);
	await settle();
};

beforeEach(() => {
	goto.mockClear();
	vi.mocked(ask).mockReset();
	vi.mocked(notice).mockReset();
	vi.mocked(promptText).mockReset();
});

describe('without a connection', () => {
	beforeEach(async () => {
		shell = await startSession();
		answerLists();
		await show();
	});

	it('lists stored configurations and presets; Save is replaced by a hint; Load is disabled with its tooltip', () => {
		expect(screen.getByText('Connect to a module to save its configuration.')).toBeTruthy();
		expect(rows('stored-row').map((row) => row.querySelector('td')?.textContent)).toEqual([
			'Pump station',
			'legacy-import'
		]);
		expect(rows('preset-row').map((row) => row.textContent?.trim())).toEqual(['All direct', 'Blinker']);
		const load = rowButton(storedRow('Pump station'), 'Connect to a module first');
		expect(load.disabled).toBe(true);
		expect(load.title).toBe('Connect to a module first');
		expect((within(rows('preset-row')[0]).getByRole('button') as HTMLButtonElement).disabled).toBe(true);
		expect(rowButton(storedRow('Pump station'), 'Export').disabled).toBe(false);
		expect(rowButton(storedRow('Pump station'), 'Delete').disabled).toBe(false);
		expect(headerButton('Import').hasAttribute('disabled')).toBe(false);
		expect(headerButton('Convert .cfg').hasAttribute('disabled')).toBe(false);
	});

	it('shows the saved time in the language\'s form, "—" without one, and reformats on a language switch', async () => {
		const cells = () => rows('stored-row').map((row) => row.querySelectorAll('td')[1].textContent);
		expect(cells()).toEqual([new Date(SAVED_AT).toLocaleString('en'), '—']);
		await loadLanguage('de');
		await settle();
		expect(cells()).toEqual([new Date(SAVED_AT).toLocaleString('de'), '—']);
	});

	it('Export calls the back end and shows nothing, whether saved or cancelled', async () => {
		await click(rowButton(storedRow('legacy-import'), 'Export'));
		expect(shell.callsOf('export_config')).toEqual([{ name: 'legacy-import' }]);
		expect(get(lastError)).toBeNull();
	});
});

describe('page start', () => {
	it('empty answers show the empty texts', async () => {
		shell = await startSession();
		answerLists([]);
		shell.answer('list_presets', []);
		await show();
		expect(screen.getByText('No saved configurations yet.')).toBeTruthy();
		expect(screen.getByText('No presets available.')).toBeTruthy();
	});

	it('a failed list shows the banner; the presets still come', async () => {
		shell = await startSession();
		shell.reject('list_configs', { code: 'internal', message: 'x', values: { detail: 'cannot read the directory' } });
		shell.answer('list_presets', PRESETS);
		await show();
		expect(get(lastError)).toBe('Internal error: cannot read the directory');
		expect(rows('preset-row')).toHaveLength(2);
	});

	it('the default name comes from the module at creation; values arriving later leave it alone', async () => {
		shell = await connectedSession();
		answerLists();
		await show();
		expect(nameField().value).toBe('ABC-0AFF');

		cleanup();
		shell = await startSession();
		connection.set({ status: 'connected', port: 'COM3' });
		answerLists();
		await show();
		expect(screen.getByText('Reading module configuration…')).toBeTruthy();
		sendModule(shell);
		await settle();
		expect(nameField().value).toBe('');
	});
});

describe('with the module read', () => {
	beforeEach(async () => {
		shell = await connectedSession();
		answerLists();
		await show();
	});

	it('Save sends the trimmed name and the module values (not the editor), then lists again', async () => {
		vi.mocked(ask).mockReturnValue(true);
		// an edit in the editor must not reach the stored configuration
		editedChannels.update((list) => list.map((channel) => channel && { ...channel, func: 'cross' }));
		await fireEvent.input(nameField(), { target: { value: '  Pump station ' } });
		shell.answer('list_configs', [{ name: 'Pump station', saved_at_ms: SAVED_AT + 1000 }]);
		await click(button('Save'));
		expect(shell.callsOf('save_config')).toEqual([
			{
				name: 'Pump station',
				config: { version: 1, module_name: 'Pump', channels: MODULE_CHANNELS, watchdog: MODULE_WATCHDOG }
			}
		]);
		expect(ask).not.toHaveBeenCalled(); // replaced without a question
		expect(shell.callsOf('list_configs')).toHaveLength(2);
		expect(rows('stored-row')).toHaveLength(1);
		expect(nameField().value).toBe('  Pump station ');
	});

	it('Save is disabled for a name of spaces only', async () => {
		await fireEvent.input(nameField(), { target: { value: '   ' } });
		await settle();
		expect(button('Save').disabled).toBe(true);
		await fireEvent.input(nameField(), { target: { value: 'x' } });
		await settle();
		expect(button('Save').disabled).toBe(false);
	});

	it('a refused name shows its message; the list stays', async () => {
		shell.reject('save_config', { code: 'config_unsafe_name', message: 'unsafe', values: { name: 'a/b' } });
		await fireEvent.input(nameField(), { target: { value: 'a/b' } });
		await click(button('Save'));
		expect(get(lastError)).toBe('Name "a/b" contains invalid characters.');
		expect(shell.callsOf('list_configs')).toHaveLength(1);
		expect(rows('stored-row')).toHaveLength(2);
	});

	it('Load puts the configuration into the editors, marks what differs and opens the channel page', async () => {
		shell.answer('load_config', CONFIG);
		const load = rowButton(
			storedRow('Pump station'),
			'Apply this config to the editor; review on Channels and Watchdog, then Write'
		);
		expect(load.disabled).toBe(false);
		await click(load);
		expect(shell.callsOf('load_config')).toEqual([{ name: 'Pump station' }]);
		expect(get(editedChannels)).toEqual(CONFIG.channels);
		expect(get(editedWatchdog)).toEqual(CONFIG.watchdog);
		expect(get(channelDirty)).toEqual([false, false, false, false, false, false, true, false]);
		expect(get(watchdogDirty)).toBe(true);
		expect(goto).toHaveBeenCalledWith('/channels');
	});

	it('Load of a preset asks for its id; a failure shows the message and stays', async () => {
		shell.reject('load_preset', { code: 'preset_not_found', message: 'preset not found: blinker' });
		await click(within(rows('preset-row')[1]).getByRole('button'));
		expect(shell.callsOf('load_preset')).toEqual([{ name: 'blinker' }]);
		expect(get(lastError)).toBe('preset not found: blinker');
		expect(goto).not.toHaveBeenCalled();
		expect(get(editedChannels)).toEqual(MODULE_CHANNELS);
	});

	it('every button and the name field are disabled while a flow runs', async () => {
		const call = pending<StoredConfig>();
		shell.answer('load_config', () => call.promise);
		await click(
			rowButton(
				storedRow('Pump station'),
				'Apply this config to the editor; review on Channels and Watchdog, then Write'
			)
		);
		const all = screen.getAllByRole('button') as HTMLButtonElement[];
		expect(all.filter((b) => !b.disabled).map((b) => b.textContent?.trim() || b.title)).toEqual([]);
		expect(nameField().disabled).toBe(true);
		call.resolve(CONFIG);
		await settle();
		expect(nameField().disabled).toBe(false);
		expect(button('Save').disabled).toBe(false);
	});
});

describe('Delete', () => {
	beforeEach(async () => {
		shell = await startSession();
		answerLists();
		await show();
	});

	it('answered No: nothing is deleted and the banner is untouched', async () => {
		lastError.set('an older error');
		vi.mocked(ask).mockReturnValue(false);
		await click(rowButton(storedRow('Pump station'), 'Delete'));
		expect(ask).toHaveBeenCalledWith('Delete saved configuration "Pump station"?');
		expect(shell.callsOf('delete_config')).toEqual([]);
		expect(get(lastError)).toBe('an older error');
		expect(rows('stored-row')).toHaveLength(2);
	});

	it('answered Yes: deleted and listed again', async () => {
		lastError.set('an older error');
		vi.mocked(ask).mockReturnValue(true);
		shell.answer('list_configs', [LIST[1]]);
		await click(rowButton(storedRow('Pump station'), 'Delete'));
		expect(shell.callsOf('delete_config')).toEqual([{ name: 'Pump station' }]);
		expect(rows('stored-row').map((row) => row.querySelector('td')?.textContent)).toEqual(['legacy-import']);
		expect(get(lastError)).toBeNull();
	});

	it('a deletion that stands with a failed refresh keeps the old list and shows the failure', async () => {
		vi.mocked(ask).mockReturnValue(true);
		shell.reject('list_configs', { code: 'internal', message: 'm', values: { detail: 'gone' } });
		await click(rowButton(storedRow('Pump station'), 'Delete'));
		expect(shell.callsOf('delete_config')).toHaveLength(1);
		expect(get(lastError)).toBe('Internal error: gone');
		expect(rows('stored-row')).toHaveLength(2);
	});
});

describe('Import', () => {
	beforeEach(async () => {
		shell = await startSession();
		answerLists();
		await show();
	});

	const importButton = () => headerButton('Import');

	it('a cancelled file dialog ends the flow without a prompt or message', async () => {
		shell.answer('import_config', null);
		await click(importButton());
		expect(promptText).not.toHaveBeenCalled();
		expect(shell.callsOf('save_config')).toEqual([]);
		expect(get(lastError)).toBeNull();
	});

	it.each([null, '', '   '])('a prompt answered %j saves nothing', async (answer) => {
		shell.answer('import_config', CONFIG);
		vi.mocked(promptText).mockReturnValue(answer);
		await click(importButton());
		expect(promptText).toHaveBeenCalledWith('Configuration name:', '');
		expect(shell.callsOf('save_config')).toEqual([]);
		expect(notice).not.toHaveBeenCalled();
	});

	it('a listed name shows the notice only and saves nothing', async () => {
		shell.answer('import_config', CONFIG);
		vi.mocked(promptText).mockReturnValue(' Pump station ');
		await click(importButton());
		expect(notice).toHaveBeenCalledWith(
			'A configuration named "Pump station" already exists. Please choose a different name.'
		);
		expect(shell.callsOf('save_config')).toEqual([]);
		expect(get(lastError)).toBeNull();
	});

	it('a new name stores the configuration as imported and lists again', async () => {
		shell.answer('import_config', CONFIG);
		vi.mocked(promptText).mockReturnValue(' Pump station 2 ');
		await click(importButton());
		expect(shell.callsOf('save_config')).toEqual([{ name: 'Pump station 2', config: CONFIG }]);
		expect(shell.callsOf('list_configs')).toHaveLength(2);
	});

	it('a file the back end cannot read shows its message', async () => {
		shell.reject('import_config', {
			code: 'internal',
			message: 'm',
			values: { detail: 'expected value at line 1 column 1' }
		});
		await click(importButton());
		expect(get(lastError)).toBe('Internal error: expected value at line 1 column 1');
		expect(importButton().hasAttribute('disabled')).toBe(false);
	});
});

describe('Convert .cfg', () => {
	beforeEach(async () => {
		shell = await startSession();
		answerLists([]);
		await show();
	});

	const convertButton = () => headerButton('Convert .cfg');

	it('two files with an empty module name: the first becomes "legacy-import", the second shows the notice', async () => {
		const converted = { ...CONFIG, module_name: '  ' };
		shell.answer('import_legacy_config', converted);
		shell.answer('list_configs', [{ name: 'legacy-import', saved_at_ms: SAVED_AT }]);
		await click(convertButton());
		expect(shell.callsOf('save_config')).toEqual([{ name: 'legacy-import', config: converted }]);
		expect(promptText).not.toHaveBeenCalled();
		expect(rows('stored-row')).toHaveLength(1);

		await click(convertButton());
		expect(notice).toHaveBeenCalledWith(
			'A configuration named "legacy-import" already exists. Please choose a different name.'
		);
		expect(shell.callsOf('save_config')).toHaveLength(1);
	});

	it('a module name is trimmed and used', async () => {
		shell.answer('import_legacy_config', { ...CONFIG, module_name: ' Tank ' });
		await click(convertButton());
		expect(shell.callsOf('save_config').map((args) => args.name)).toEqual(['Tank']);
	});

	it('a cancelled dialog changes nothing; a wrong file size shows the internal error', async () => {
		shell.answer('import_legacy_config', null);
		await click(convertButton());
		expect(shell.callsOf('save_config')).toEqual([]);
		expect(get(lastError)).toBeNull();
		shell.reject('import_legacy_config', {
			code: 'internal',
			message: 'm',
			values: { detail: 'legacy file must be 985 bytes, got 12' }
		});
		await click(convertButton());
		expect(get(lastError)).toBe('Internal error: legacy file must be 985 bytes, got 12');
	});
});
