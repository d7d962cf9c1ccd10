import ProtocolPage from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, within } from '@testing-library/svelte';
import { connection } from '$lib/sharedState';
import type { FakeShell } from '$lib/testing/fakeShell';
import { channelOf, connectedSession, MODULE_CHANNELS, pending, settle } from '$lib/testing/pageSession';
import { showPage } from '$lib/testing/showPage';
import { loadLanguage, startSession } from '$lib/testing/session';
import type { Channel } from '$lib/types';

const goto = vi.hoisted(() => vi.fn());
vi.mock('$app/navigation', () => ({ goto }));
vi.mock('$app/paths', () => ({ base: '', resolve: (path: string) => path }));

const CHANNELS: Channel[] = [
	channelOf({ func: 'blink', inputs: 0b101, negate: 0b100, t1: { value: 5, base: 'ms' }, t2: { value: 2, base: 's' } }),
	...MODULE_CHANNELS.slice(1, 7),
	channelOf({ func: 'anzug', inputs: 0b1, t1: { value: 3, base: 'min' } })
];
const WATCHDOG = { timeout_tenths: 0, outputs: 0b1000_0010 };
const IDENTITY = {
	model: 'RM8',
	suffix: 'B',
	connector: 'S',
	firmware: '2.4',
	serial: [0, 1, 2, 171, 12, 255],
	name: ''
};

let shell: FakeShell;

const show = () => showPage(ProtocolPage);

const section = (id: string) => screen.getByTestId(id);
const tableRows = (id: string) =>
	[...section(id).querySelectorAll('tbody tr')].map((row) =>
		[...row.querySelectorAll('td')].map((cell) => cell.textContent?.trim())
	);
const definitions = (id: string) =>
	[...section(id).querySelectorAll('dl > div')].map((pair) => [
		pair.querySelector('dt')?.textContent?.trim(),
		pair.querySelector('dd')?.textContent?.trim()
	]);

describe('a module with all values', () => {
	beforeEach(async () => {
		shell = await startSession();
		shell.answer('find_matching_configs', ['Blinker', 'Pump station']);
		connection.set({ status: 'connected', port: 'COM3' });
		shell.emit('module://identity', IDENTITY);
		CHANNELS.forEach((channel, index) => shell.emit('module://channel', { index, channel }));
		shell.emit('module://watchdog', WATCHDOG);
		await show();
	});

	it('shows the header with the matching names and the generated time', () => {
		expect(shell.callsOf('find_matching_configs')).toEqual([{ channels: CHANNELS, watchdog: WATCHDOG }]);
		expect(definitions('report-header')).toEqual([
			['Model', 'RM8B'],
			['Serial', '00:01:02:AB:0C:FF'],
			['Firmware', 'v2.4'],
			['Name', '—']
		]);
		expect(section('report-configuration').textContent).toContain('Blinker, Pump station');
		expect(section('report-generated').textContent).toMatch(/^Generated: \S/);
		expect(screen.getByTestId('header-actions').textContent?.trim()).toBe('');
	});

	it('shows the channel table, the mapping and the watchdog from the module values', () => {
		const heads = [...section('report-channels').querySelectorAll('th')].map((th) => th.textContent?.trim());
		expect(heads).toEqual(['Output', 'Function', 'Inputs', 'Time t1', 'Time t2']);
		const rows = tableRows('report-channels');
		expect(rows[0]).toEqual(['O0', 'Blink (pulse / pause)', 'I0, ¬I2', '500 ms', '2 s']);
		expect(rows[1]).toEqual(['O1', 'Direct', 'I1', '—', '—']);
		expect(rows[7]).toEqual(['O7', 'Turn-on delay', 'I0', '3 min', '—']);
		expect(tableRows('report-mapping')).toEqual([
			['I0', 'O0, O7'],
			['I1', 'O1'],
			['I2', 'O0, O2'],
			['I3', 'O3'],
			['I4', 'O4'],
			['I5', 'O5'],
			['I6', 'O6'],
			['I7', 'None']
		]);
		expect(section('report-watchdog').querySelector('h3')?.textContent).toBe('Watchdog');
		expect(definitions('report-watchdog')).toEqual([
			['Timeout', '— disabled'],
			['Activate outputs', 'O1, O7']
		]);
	});

	it('asks again after every change of the module values; a failure only drops the line', async () => {
		shell.reject('find_matching_configs', { code: 'internal', message: 'm', values: { detail: 'x' } });
		shell.emit('module://watchdog', { timeout_tenths: 35, outputs: 0 });
		await settle();
		expect(shell.callsOf('find_matching_configs')).toHaveLength(2);
		expect(screen.queryByTestId('report-configuration')).toBeNull();
		expect(definitions('report-watchdog')).toEqual([
			['Timeout', '3.5 s'],
			['Activate outputs', '—']
		]);
	});

	it('an older answer that arrives after a newer one is not shown', async () => {
		const older = pending<string[]>();
		shell.answer('find_matching_configs', () => older.promise);
		shell.emit('module://channel', { index: 3, channel: channelOf({ func: 'cross' }) });
		await settle();
		shell.answer('find_matching_configs', []);
		shell.emit('module://channel', { index: 3, channel: CHANNELS[3] });
		await settle();
		older.resolve(['Stale']);
		await settle();
		expect(screen.queryByTestId('report-configuration')).toBeNull();
	});

	it('Print hands the page to the web view', async () => {
		const print = vi.spyOn(window, 'print').mockImplementation(() => {});
		await fireEvent.click(screen.getByRole('button', { name: 'Print' }));
		expect(print).toHaveBeenCalledOnce();
	});

	it('the title bar and the footer are kept off paper', () => {
		const print = screen.getByRole('button', { name: 'Print' });
		expect(print.closest('.no-print')).not.toBeNull();
		expect(screen.getByText('Relvo Config').className).toContain('no-print');
		expect(section('report-header').closest('.no-print')).toBeNull();
		expect(section('report-channels').className).toContain('protocol-section');
	});

	it('follows the language at once', async () => {
		await loadLanguage('de');
		await settle();
		expect(section('report-generated').textContent).toMatch(/^Erstellt: /);
		expect(tableRows('report-mapping')[7]).toEqual(['I7', 'Keine']);
		expect(section('report-mapping').querySelector('h3')?.textContent).toBe('Eingang → Ausgang Zuordnung');
		expect(section('report-watchdog').querySelector('h3')?.textContent).toBe('Watchdog');
	});

	it('after a disconnect only the title bar and the footer remain', async () => {
		shell.emit('serial://disconnected', 'COM3');
		await settle();
		for (const id of ['report-header', 'report-channels', 'report-mapping', 'report-watchdog'])
			expect(screen.queryByTestId(id)).toBeNull();
		expect(screen.getByRole('button', { name: 'Print' })).toBeTruthy();
	});
});

describe('a module that has sent only part of its values', () => {
	it('leaves out unknown channels, asks nothing and shows no configuration line', async () => {
		shell = await connectedSession({
			identity: { suffix: 'B' },
			channels: [CHANNELS[0], null, CHANNELS[2]],
			watchdog: null
		});
		await show();
		expect(shell.callsOf('find_matching_configs')).toEqual([]);
		expect(definitions('report-header')).toEqual([
			['Model', 'B'],
			['Serial', '—'],
			['Firmware', 'v'],
			['Name', '—']
		]);
		expect(screen.queryByTestId('report-configuration')).toBeNull();
		expect(tableRows('report-channels').map((row) => row[0])).toEqual(['O0', 'O2']);
		expect(within(section('report-mapping')).getAllByText('None')).toHaveLength(6);
		expect(screen.queryByTestId('report-watchdog')).toBeNull();
	});
});
