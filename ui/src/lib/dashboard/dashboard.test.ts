import { createDashboard, FLAG_MS, type Dashboard } from './dashboard';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { get } from 'svelte/store';
import { createAppState, type AppState } from '$lib/state/createAppState';
import { bridgeOf, createFakeShell, type FakeShell } from '$lib/testing/fakeShell';

let shell: FakeShell;
let state: AppState;
let dashboard: Dashboard;
let clipboard: ReturnType<typeof vi.fn<(text: string) => Promise<void>>>;

const formatError = (value: unknown) => `formatted:${JSON.stringify(value)}`;
const IDENTITY = {
	model: 'RM8',
	suffix: 'B',
	connector: 'S',
	firmware: '1.0',
	serial: [1, 2, 3, 4, 5, 6],
	name: 'Pump'
};

beforeEach(async () => {
	vi.useFakeTimers();
	shell = createFakeShell();
	state = createAppState(bridgeOf(shell));
	await state.startModuleEvents();
	clipboard = vi.fn(async (_text: string) => {});
	dashboard = createDashboard(state, { formatError, writeClipboard: clipboard });
});

afterEach(() => {
	dashboard.dispose();
	vi.useRealTimers();
});

describe('refresh', () => {
	it('clears the banner on success and keeps list and selection on failure', async () => {
		state.lastError.set('old');
		shell.answer('list_ports', [{ name: 'COM1', description: null }]);
		await dashboard.refresh();
		expect(get(state.lastError)).toBeNull();
		expect(get(dashboard.selected)).toBe('COM1');
		shell.reject('list_ports', { code: 'list_ports_failed', message: 'm', values: { detail: 'd' } });
		await dashboard.refresh();
		expect(get(state.lastError)).toBe(
			formatError({ code: 'list_ports_failed', message: 'm', values: { detail: 'd' } })
		);
		expect(get(dashboard.ports)).toEqual([{ name: 'COM1', description: null }]);
		expect(get(dashboard.selected)).toBe('COM1');
	});
});

describe('connect', () => {
	it('does nothing without a selected port', async () => {
		await dashboard.connectSelected();
		expect(shell.calls).toEqual([]);
		expect(get(state.connection)).toEqual({ status: 'disconnected' });
	});

	it('goes connecting, then error with the formatted message, and leaves the banner empty', async () => {
		state.lastError.set('old');
		dashboard.select('COM7');
		let refuse!: (reason: unknown) => void;
		shell.answer('connect', () => new Promise((_, reject) => (refuse = reject)));
		const running = dashboard.connectSelected();
		expect(get(state.connection)).toEqual({ status: 'connecting', port: 'COM7' });
		expect(get(state.lastError)).toBeNull();
		refuse('busy');
		await running;
		expect(get(state.connection)).toEqual({ status: 'error', port: 'COM7', message: formatError('busy') });
		expect(get(state.lastError)).toBeNull();
		expect(shell.callsOf('connect')).toEqual([{ port: 'COM7' }]);
	});
});

describe('write name', () => {
	beforeEach(() => {
		state.connection.set({ status: 'connected', port: 'COM3' });
		shell.emit('module://identity', IDENTITY);
		state.editedName.set(' Tank 2 ');
	});

	it('sends the untrimmed text, commits it and shows "Saved" for 2 s', async () => {
		let finish!: (value: null) => void;
		shell.answer('write_name', () => new Promise((resolve) => (finish = resolve)));
		const running = dashboard.writeName();
		expect(get(dashboard.writing)).toBe(true);
		finish(null);
		await running;
		expect(shell.callsOf('write_name')).toEqual([{ name: ' Tank 2 ' }]);
		expect(get(state.module)?.name).toBe(' Tank 2 ');
		expect(get(state.nameDirty)).toBe(false);
		expect(get(dashboard.writing)).toBe(false);
		expect(get(dashboard.saved)).toBe(true);
		vi.advanceTimersByTime(FLAG_MS - 1);
		expect(get(dashboard.saved)).toBe(true);
		vi.advanceTimersByTime(1);
		expect(get(dashboard.saved)).toBe(false);
	});

	it('a second write hides "Saved" at once and restarts its 2 s', async () => {
		await dashboard.writeName();
		vi.advanceTimersByTime(1500);
		state.editedName.set('Other');
		const second = dashboard.writeName();
		expect(get(dashboard.saved)).toBe(false);
		await second;
		vi.advanceTimersByTime(1000); // the first timer would have fired here
		expect(get(dashboard.saved)).toBe(true);
		vi.advanceTimersByTime(1000);
		expect(get(dashboard.saved)).toBe(false);
	});

	it('a write that ends after a switch to another module commits nothing and shows no "Saved"', async () => {
		let finish!: (value: null) => void;
		shell.answer('write_name', () => new Promise((resolve) => (finish = resolve)));
		const running = dashboard.writeName();
		shell.emit('serial://disconnected', 'COM3');
		dashboard.select('COM4');
		await dashboard.connectSelected();
		shell.emit('module://identity', { ...IDENTITY, name: 'Kessel' });
		shell.emit('module://name', 'Kessel');
		finish(null);
		await running;
		expect(get(state.module)?.name).toBe('Kessel');
		expect(get(state.nameDirty)).toBe(false);
		expect(get(dashboard.saved)).toBe(false);
		expect(get(dashboard.writing)).toBe(false);
	});

	it('a second page instance sees the running write and starts none of its own', async () => {
		let finish!: (value: null) => void;
		shell.answer('write_name', () => new Promise((resolve) => (finish = resolve)));
		const running = dashboard.writeName();
		const again = createDashboard(state, { formatError, writeClipboard: clipboard });
		expect(get(again.writing)).toBe(true);
		await again.writeName();
		expect(shell.callsOf('write_name')).toHaveLength(1);
		finish(null);
		await running;
		expect(get(again.writing)).toBe(false);
		again.dispose();
	});

	it('on failure shows the error, keeps the typed name dirty and shows no "Saved"', async () => {
		shell.reject('write_name', { code: 'not_connected', message: 'not connected' });
		await dashboard.writeName();
		expect(get(state.lastError)).toBe(formatError({ code: 'not_connected', message: 'not connected' }));
		expect(get(state.editedName)).toBe(' Tank 2 ');
		expect(get(state.nameDirty)).toBe(true);
		expect(get(dashboard.saved)).toBe(false);
		expect(get(dashboard.writing)).toBe(false);
	});
});

describe('copy serial number', () => {
	it('does nothing while the serial number is unknown', async () => {
		await dashboard.copySerial();
		expect(clipboard).not.toHaveBeenCalled();
		expect(get(dashboard.copied)).toBe(false);
	});

	it('copies the serial text and shows the check mark for 2 s', async () => {
		shell.emit('module://serial', [0, 1, 2, 171, 12, 255]);
		await dashboard.copySerial();
		expect(clipboard).toHaveBeenCalledWith('00:01:02:AB:0C:FF');
		expect(get(dashboard.copied)).toBe(true);
		vi.advanceTimersByTime(FLAG_MS);
		expect(get(dashboard.copied)).toBe(false);
	});

	it('shows nothing when the clipboard refuses', async () => {
		shell.emit('module://serial', [0, 1, 2, 3, 4, 5]);
		clipboard.mockRejectedValueOnce(new Error('denied'));
		await dashboard.copySerial();
		expect(get(dashboard.copied)).toBe(false);
		expect(get(state.lastError)).toBeNull();
	});
});
