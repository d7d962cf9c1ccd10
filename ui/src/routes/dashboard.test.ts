import Dashboard from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/svelte';
import { get } from 'svelte/store';
import { tick } from 'svelte';
import { connection, editedName, lastError, module, setEditedWatchdog, writeWatchdogEdits } from '$lib/sharedState';
import HeaderHost from '$lib/testing/HeaderHost.svelte';
import { startSession, TABLE_LOAD_WAIT } from '$lib/testing/session';
import { headerButton } from '$lib/testing/showPage';
import type { FakeShell } from '$lib/testing/fakeShell';
import { locale } from '$lib/i18n';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));

const IDENTITY = {
	model: 'RM8',
	suffix: 'B',
	connector: 'S',
	firmware: '',
	serial: [0, 1, 2, 171, 12, 255],
	name: 'Pump'
};
const PORTS = [
	{ name: 'COM3', description: 'USB Serial Port' },
	{ name: 'COM4', description: null }
];

let shell: FakeShell;

async function settle() {
	for (let i = 0; i < 5; i++) {
		await Promise.resolve();
		await tick();
	}
}

async function show(ports: unknown = PORTS) {
	shell.answer('list_ports', ports);
	render(HeaderHost, { page: Dashboard });
	await settle();
}

const portSelect = () => screen.getByLabelText('Serial port') as HTMLSelectElement;
const optionTexts = () => [...portSelect().options].map((option) => option.textContent);
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;

async function connectTo(ports = PORTS) {
	await show(ports);
	await fireEvent.click(button('Connect'));
	await settle();
}

beforeEach(async () => {
	shell = await startSession();
	locale.set('en');
	goto.mockClear();
});

describe('connect view', () => {
	it('lists the ports as "name — description" and selects the first', async () => {
		await show();
		expect(optionTexts()).toEqual(['COM3 — USB Serial Port', 'COM4']);
		expect(portSelect().value).toBe('COM3');
		expect(portSelect().disabled).toBe(false);
		expect(button('Connect').disabled).toBe(false);
	});

	it('without ports: one disabled "No serial ports found", Connect disabled, Refresh enabled', async () => {
		await show([]);
		expect(optionTexts()).toEqual(['No serial ports found']);
		expect(portSelect().disabled).toBe(true);
		expect(button('Connect').disabled).toBe(true);
		expect(button('Refresh').disabled).toBe(false);
	});

	it('Refresh keeps a selected port that is still listed and replaces one that vanished', async () => {
		await show();
		await fireEvent.change(portSelect(), { target: { value: 'COM4' } });
		shell.answer('list_ports', [{ name: 'COM1', description: null }, ...PORTS]);
		await fireEvent.click(button('Refresh'));
		await settle();
		expect(portSelect().value).toBe('COM4');
		shell.answer('list_ports', [{ name: 'COM1', description: null }, PORTS[0]]);
		await fireEvent.click(button('Refresh'));
		await settle();
		expect(portSelect().value).toBe('COM1');
		expect(shell.callsOf('list_ports')).toHaveLength(3);
	});

	it('a failed Refresh shows the banner text and keeps the list', async () => {
		await show();
		shell.reject('list_ports', { code: 'list_ports_failed', message: 'm', values: { detail: 'no udev' } });
		await fireEvent.click(button('Refresh'));
		await settle();
		expect(get(lastError)).toBe('Could not list serial ports: no udev');
		expect(optionTexts()).toEqual(['COM3 — USB Serial Port', 'COM4']);
	});

	it('a failed Connect returns to the connect view with the red notice and no banner', async () => {
		await show();
		await fireEvent.change(portSelect(), { target: { value: 'COM4' } });
		shell.reject('connect', { code: 'already_connected', message: 'already', values: { port: 'COM3' } });
		await fireEvent.click(button('Connect'));
		await settle();
		expect(shell.callsOf('connect')).toEqual([{ port: 'COM4' }]);
		expect(screen.getByRole('alert').textContent?.trim()).toBe('Could not connect: Already connected to COM3.');
		expect(screen.getByTestId('connect-view')).toBeTruthy();
		expect(get(connection)).toEqual({ status: 'error', port: 'COM4', message: 'Already connected to COM3.' });
		expect(get(lastError)).toBeNull();
		expect(portSelect().value).toBe('COM4'); // the page keeps its list and selection
	});
});

describe('module view', () => {
	it('while connecting shows placeholders, grey cells and no Protocol button', async () => {
		await show();
		shell.answer('connect', () => new Promise(() => {}));
		await fireEvent.click(button('Connect'));
		await settle();
		expect(screen.getByTestId('module-view')).toBeTruthy();
		expect(screen.getByTestId('module-heading').textContent).toBe('…');
		expect(screen.getByTestId('serial-text').textContent).toBe('—');
		expect(screen.getByTestId('firmware-text').textContent).toBe('v…');
		expect((screen.getByPlaceholderText('Name') as HTMLInputElement).value).toBe('');
		expect(screen.getAllByTestId(/^cell-/).filter((cell) => cell.dataset.lit === 'true')).toHaveLength(0);
		expect(screen.getAllByTestId(/^cell-/)).toHaveLength(16);
		expect(screen.getByTestId('header-actions').textContent?.trim()).toBe('');
	});

	it('after a successful Connect shows what the module sends; Protocol appears and leads to the report', async () => {
		await connectTo();
		expect(get(connection)).toEqual({ status: 'connected', port: 'COM3' });
		expect(screen.getByTestId('header-actions').textContent?.trim()).toBe('');
		shell.emit('module://identity', IDENTITY);
		shell.emit('module://version', '2.4');
		shell.emit('module://inputs', 0b101);
		shell.emit('module://outputs', 0b10000000);
		await settle();
		expect(screen.getByTestId('module-heading').textContent).toBe('RM8B');
		expect(screen.getByTestId('serial-text').textContent).toBe('00:01:02:AB:0C:FF');
		expect(screen.getByTestId('firmware-text').textContent).toBe('v2.4');
		const lit = screen.getAllByTestId(/^cell-/).filter((cell) => cell.dataset.lit === 'true');
		expect(lit.map((cell) => cell.dataset.testid)).toEqual(['cell-I0', 'cell-I2', 'cell-O7']);
		await fireEvent.click(headerButton('Protocol'));
		expect(goto).toHaveBeenCalledWith('/protocol');

		shell.emit('serial://disconnected', 'COM3');
		await settle();
		expect(screen.getByTestId('header-actions').textContent?.trim()).toBe('');
		expect(screen.getByTestId('connect-view')).toBeTruthy();
	});

	it('the help links open outside with the language in the support address', async () => {
		await connectTo();
		const docs = screen.getByRole('link', { name: /Documentation/ }) as HTMLAnchorElement;
		const support = screen.getByRole('link', { name: /Support/ }) as HTMLAnchorElement;
		expect(docs.target).toBe('_blank');
		expect(support.target).toBe('_blank');
		expect(support.href).toMatch(/\/en\/support$/);
		locale.set('de');
		await vi.waitFor(() => expect(get(locale)).toBe('de'), TABLE_LOAD_WAIT);
		await settle();
		expect((screen.getByRole('link', { name: /Support/ }) as HTMLAnchorElement).href).toMatch(/\/de\/support$/);
		expect(screen.getByRole('link', { name: /Dokumentation/ })).toBeTruthy();
	});
});

describe('name editor', () => {
	beforeEach(async () => {
		await connectTo();
		shell.emit('module://identity', IDENTITY);
		shell.emit('module://name', 'Pump');
		await settle();
	});

	const field = () => screen.getByPlaceholderText('Name') as HTMLInputElement;

	it('shows the module name, limits typing to 20 and offers Discard and Write only while dirty', async () => {
		expect(field().value).toBe('Pump');
		expect(field().maxLength).toBe(20);
		expect(screen.queryByRole('button', { name: 'Write' })).toBeNull();
		await fireEvent.input(field(), { target: { value: 'Pump 2' } });
		expect(get(editedName)).toBe('Pump 2');
		await fireEvent.click(button('Discard'));
		expect(field().value).toBe('Pump');
		expect(screen.queryByRole('button', { name: 'Discard' })).toBeNull();
	});

	it('a successful write sends the text as typed, shows "Saved" and hides the buttons', async () => {
		await fireEvent.input(field(), { target: { value: ' Tank ' } });
		let finish!: (value: null) => void;
		shell.answer('write_name', () => new Promise((resolve) => (finish = resolve)));
		await fireEvent.click(button('Write'));
		await settle();
		expect(field().disabled).toBe(true);
		expect(button('Write').disabled).toBe(true);
		expect(button('Discard').disabled).toBe(true);
		finish(null);
		await settle();
		expect(shell.callsOf('write_name')).toEqual([{ name: ' Tank ' }]);
		expect(screen.getByText('Saved')).toBeTruthy();
		expect(screen.queryByRole('button', { name: 'Write' })).toBeNull();
		expect(get(module)?.name).toBe(' Tank ');
		expect(field().disabled).toBe(false);
	});

	it('a failed write shows the banner text and keeps the typed name with its buttons', async () => {
		await fireEvent.input(field(), { target: { value: 'Tank' } });
		shell.reject('write_name', { code: 'not_connected', message: 'not connected' });
		await fireEvent.click(button('Write'));
		await settle();
		expect(get(lastError)).toBe('Not connected.');
		expect(field().value).toBe('Tank');
		expect(button('Write').disabled).toBe(false);
		expect(screen.queryByText('Saved')).toBeNull();
	});

	it('while a watchdog write runs, Write is disabled; the field and Discard are not', async () => {
		shell.emit('module://watchdog', { timeout_tenths: 0, outputs: 0 });
		await fireEvent.input(field(), { target: { value: 'Tank' } });
		let finish!: (value: null) => void;
		shell.answer('write_watchdog', () => new Promise((resolve) => (finish = resolve)));
		setEditedWatchdog({ timeout_tenths: 50, outputs: 0 });
		const running = writeWatchdogEdits();
		await settle();
		expect(button('Write').disabled).toBe(true);
		expect(button('Discard').disabled).toBe(false);
		expect(field().disabled).toBe(false);
		await fireEvent.click(button('Write'));
		expect(shell.callsOf('write_name')).toEqual([]);

		finish(null);
		await running;
		await settle();
		expect(button('Write').disabled).toBe(false);
		await fireEvent.click(button('Write'));
		expect(shell.callsOf('write_name')).toEqual([{ name: 'Tank' }]);
	});

	it('a name from the module longer than 20 characters is shown whole', async () => {
		const long = 'A name of twenty-six chars';
		shell.emit('module://identity', { ...IDENTITY, name: long });
		await settle();
		await fireEvent.click(button('Discard'));
		await settle();
		expect(field().value).toBe(long);
	});
});
