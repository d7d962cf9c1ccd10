import ChannelsPage from './+page.svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, screen, within } from '@testing-library/svelte';
import { get } from 'svelte/store';
import {
	applyConfigToEditor,
	channelDirty,
	deviceChannels,
	editedChannels,
	lastError,
	setEditedWatchdog,
	writeProgress,
	writeWatchdogEdits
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

const show = () => showPage(ChannelsPage);

const discardButton = () => headerButton('Discard');
const writeButton = () => screen.getByTestId('write-channels') as HTMLButtonElement;
const card = (index: number) => screen.getByTestId(`channel-${index}`);
const funcSelect = (index: number) =>
	within(card(index)).getByRole('combobox', { name: `Output ${index}` }) as HTMLSelectElement;
const inputToggle = (index: number, input: number) =>
	screen.getByTestId(`input-${index}-${input}`) as HTMLButtonElement;
const timeField = (field: 't1' | 't2', index: number) =>
	document.getElementById(`${field}-${index}`) as HTMLInputElement;
const unitSelect = (field: 't1' | 't2', index: number) =>
	within(screen.getByTestId(`row-${field}-${index}`)).getByRole('combobox') as HTMLSelectElement;

async function chooseFunc(index: number, func: string) {
	await fireEvent.change(funcSelect(index), { target: { value: func } });
	await settle();
}

beforeEach(() => {
	goto.mockClear();
});

describe('without the module values', () => {
	it('opened without a connection goes straight to "/" and shows only the waiting text', async () => {
		shell = await startSession();
		await show();
		expect(goto).toHaveBeenCalledWith('/');
		expect(screen.getByText('Reading channel configuration…')).toBeTruthy();
		expect(screen.queryByTestId('channel-0')).toBeNull();
	});

	it('connected but unread: the waiting text and both header buttons disabled; a later disconnect keeps the page', async () => {
		shell = await connectedSession({ channels: [] });
		await show();
		expect(goto).not.toHaveBeenCalled();
		expect(screen.getByText('Reading channel configuration…')).toBeTruthy();
		expect(discardButton().disabled).toBe(true);
		expect(writeButton().disabled).toBe(true);
		expect(writeButton().textContent?.trim()).toBe('Write & reboot');
		shell.emit('module://channel', { index: 4, channel: MODULE_CHANNELS[4] });
		await settle();
		expect(screen.getAllByTestId(/^channel-\d$/).map((el) => el.dataset.testid)).toEqual(['channel-4']);
		shell.emit('serial://disconnected', 'COM3');
		await settle();
		expect(screen.getByText('Reading channel configuration…')).toBeTruthy();
		expect(goto).not.toHaveBeenCalled();
	});

	it('with one channel unread, a dirty channel enables "Write & reboot", which then does nothing', async () => {
		shell = await connectedSession({ channels: [...MODULE_CHANNELS.slice(0, 7), null] });
		await show();
		await chooseFunc(0, 'blink');
		expect(writeButton().disabled).toBe(false);
		await fireEvent.click(writeButton());
		await settle();
		expect(shell.callsOf('write_channels')).toEqual([]);
	});
});

describe('cards', () => {
	beforeEach(async () => {
		shell = await connectedSession();
		await show();
	});

	it('eight clean cards in channel order with the module values', () => {
		expect(screen.getAllByTestId(/^channel-\d$/).map((el) => el.dataset.testid)).toEqual(
			[0, 1, 2, 3, 4, 5, 6, 7].map((i) => `channel-${i}`)
		);
		expect(within(card(6)).getByRole('heading').textContent?.trim()).toBe('Output 6');
		expect(funcSelect(0).value).toBe('direct');
		expect([...funcSelect(0).options].map((option) => option.textContent)).toEqual([
			'None',
			'Direct',
			'Turn-on delay',
			'Turn-off delay',
			'Blink (pulse / pause)',
			'Period (pulse / period)',
			'On-pulse',
			'Off-pulse',
			'Remote / cross'
		]);
		expect(inputToggle(3, 3).getAttribute('aria-pressed')).toBe('true');
		expect(inputToggle(3, 2).getAttribute('aria-pressed')).toBe('false');
		expect(card(0).dataset.dirty).toBe('false');
		expect(timeField('t1', 0).disabled).toBe(true); // "direct" uses no time
		expect(screen.getByTestId('row-t1-0').className).toContain('opacity-30');
	});

	it('a function change fills a zero time, relabels the rows, marks the card and Discard undoes it', async () => {
		await chooseFunc(2, 'anzug');
		expect(get(editedChannels)[2]?.t1).toEqual({ value: 1, base: 's' });
		expect(timeField('t1', 2).value).toBe('1');
		expect(timeField('t1', 2).disabled).toBe(false);
		expect(timeField('t2', 2).disabled).toBe(true);
		expect(within(card(2)).getByText('Time')).toBeTruthy();
		expect(card(2).dataset.dirty).toBe('true');
		expect(card(2).className).toContain('border-amber-500');
		expect(card(1).dataset.dirty).toBe('false');

		await chooseFunc(2, 'blink');
		expect(within(card(2)).getByText('Pulse (t1)')).toBeTruthy();
		expect(within(card(2)).getByText('Pause (t2)')).toBeTruthy();
		await chooseFunc(2, 'period');
		expect(within(card(2)).getByText('Period (t2)')).toBeTruthy();

		expect(discardButton().disabled).toBe(false);
		await fireEvent.click(discardButton());
		await settle();
		expect(get(editedChannels)).toEqual(MODULE_CHANNELS);
		expect(funcSelect(2).value).toBe('direct');
		expect(discardButton().disabled).toBe(true);
		expect(writeButton().disabled).toBe(true);
	});

	it('input buttons walk off, on, negated, off and show "¬" while negated', async () => {
		const seen: string[] = [];
		for (let click = 0; click < 4; click++) {
			await fireEvent.click(inputToggle(0, 5));
			await settle();
			const button = inputToggle(0, 5);
			seen.push(
				`${button.textContent?.trim()} ${button.getAttribute('aria-pressed')} ${button.className.match(/bit-\w+/)?.[0] ?? '-'}`
			);
		}
		expect(seen).toEqual(['5 true bit-on', '¬5 true bit-negate', '5 false -', '5 true bit-on']);
		expect(get(editedChannels)[0]).toEqual({ ...MODULE_CHANNELS[0], inputs: 0b10_0001 });
	});

	it('time fields carry their unit range; a unit change starts at its default, a typed number is clamped', async () => {
		await chooseFunc(1, 'blink'); // t1 0 s → 1 s, t2 0 s → 1 s
		expect([timeField('t1', 1).min, timeField('t1', 1).max, timeField('t1', 1).step]).toEqual(['1', '180', '1']);

		await fireEvent.change(timeField('t1', 1), { target: { value: '42' } });
		await settle();
		expect(get(editedChannels)[1]?.t1).toEqual({ value: 42, base: 's' });

		await fireEvent.change(unitSelect('t1', 1), { target: { value: 'ms' } });
		await settle();
		expect(get(editedChannels)[1]?.t1).toEqual({ value: 1, base: 'ms' });
		expect(timeField('t1', 1).value).toBe('100');
		expect([timeField('t1', 1).min, timeField('t1', 1).max, timeField('t1', 1).step]).toEqual(['100', '2000', '100']);

		await fireEvent.change(timeField('t1', 1), { target: { value: '500' } });
		await settle();
		expect(get(editedChannels)[1]?.t1).toEqual({ value: 5, base: 'ms' });

		await fireEvent.change(timeField('t1', 1), { target: { value: '5000' } });
		await settle();
		expect(get(editedChannels)[1]?.t1).toEqual({ value: 20, base: 'ms' });
		expect(timeField('t1', 1).value).toBe('2000');

		// clamped to the same stored value as before: the field still shows the stored one
		await fireEvent.change(timeField('t1', 1), { target: { value: '9000' } });
		await settle();
		expect(timeField('t1', 1).value).toBe('2000');

		await fireEvent.change(timeField('t2', 1), { target: { value: '' } });
		await settle();
		expect(get(editedChannels)[1]?.t2).toEqual({ value: 1, base: 's' });
		expect(timeField('t2', 1).value).toBe('1');
	});

	it('leaving and re-entering keeps the edits', async () => {
		await chooseFunc(4, 'cross');
		cleanup();
		await show();
		expect(funcSelect(4).value).toBe('cross');
		expect(card(4).dataset.dirty).toBe('true');
	});
});

describe('Write & reboot', () => {
	beforeEach(async () => {
		shell = await connectedSession();
		await show();
		await chooseFunc(2, 'blink');
		await chooseFunc(5, 'null');
	});

	it('sends the edited channels and dirty flags, follows the progress, locks the cards and commits', async () => {
		const call = pending<null>();
		shell.answer('write_channels', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();

		const [args] = shell.callsOf('write_channels');
		expect(args.dirty).toEqual([false, false, true, false, false, true, false, false]);
		expect(args.channels).toEqual(get(editedChannels));
		expect(writeButton().disabled).toBe(true);
		expect(discardButton().disabled).toBe(true);
		// locked: nothing on a card can change what is being written
		expect(funcSelect(0).disabled).toBe(true);
		expect(inputToggle(0, 1).disabled).toBe(true);
		expect(timeField('t1', 2).disabled).toBe(true);

		const labels: string[] = [];
		for (const progress of [{ kind: 'writing', index: 2 }, { kind: 'writing', index: 5 }, { kind: 'rebooting' }]) {
			shell.emit('module://write-progress', progress);
			await settle();
			labels.push(writeButton().textContent?.trim() ?? '');
		}
		shell.emit('module://write-progress', { kind: 'done' });
		call.resolve(null);
		await settle();
		labels.push(writeButton().textContent?.trim() ?? '');
		expect(labels).toEqual(['Writing channel 2…', 'Writing channel 5…', 'Rebooting…', 'Write & reboot']);

		expect(shell.callsOf('write_channels')).toHaveLength(1);
		expect(get(deviceChannels)).toEqual(get(editedChannels));
		expect(get(channelDirty).some(Boolean)).toBe(false);
		expect(card(2).dataset.dirty).toBe('false');
		expect(writeButton().disabled).toBe(true);
		expect(funcSelect(0).disabled).toBe(false);
		expect(get(lastError)).toBeNull();
	});

	it.each([
		[{ code: 'write_failed', message: 'write failed: gone', values: { detail: 'gone' } }, 'Write failed: gone'],
		['invalid args `channels` for command `write_channels`', 'invalid args `channels` for command `write_channels`']
	])('a rejection (%j) shows the banner, resets the label and keeps the channels dirty', async (rejection, banner) => {
		lastError.set('an older error');
		const call = pending<null>();
		shell.answer('write_channels', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();
		expect(get(lastError)).toBeNull(); // cleared at the start
		shell.emit('module://write-progress', { kind: 'writing', index: 2 });
		await settle();
		expect(writeButton().textContent?.trim()).toBe('Writing channel 2…');
		call.reject(rejection);
		await settle();

		expect(get(lastError)).toBe(banner);
		expect(get(writeProgress)).toBeNull();
		expect(writeButton().textContent?.trim()).toBe('Write & reboot');
		expect(get(deviceChannels)).toEqual(MODULE_CHANNELS);
		expect(get(channelDirty)).toEqual([false, false, true, false, false, true, false, false]);
		expect(writeButton().disabled).toBe(false);
		expect(funcSelect(2).disabled).toBe(false);
	});

	it('a page shown again while the write runs is locked, shows the progress and starts no second write', async () => {
		const call = pending<null>();
		shell.answer('write_channels', () => call.promise);
		await fireEvent.click(writeButton());
		shell.emit('module://write-progress', { kind: 'rebooting' });
		await settle();
		cleanup();
		await show();

		expect(writeButton().textContent?.trim()).toBe('Rebooting…');
		expect(writeButton().disabled).toBe(true);
		expect(discardButton().disabled).toBe(true);
		expect(funcSelect(3).disabled).toBe(true);
		expect(inputToggle(3, 0).disabled).toBe(true);
		await fireEvent.click(writeButton());
		await fireEvent.click(inputToggle(3, 0));
		await settle();
		expect(shell.callsOf('write_channels')).toHaveLength(1);
		expect(get(editedChannels)[3]).toEqual(MODULE_CHANNELS[3]);

		shell.emit('module://write-progress', { kind: 'done' });
		call.resolve(null);
		await settle();
		expect(get(channelDirty).some(Boolean)).toBe(false);
		expect(writeButton().textContent?.trim()).toBe('Write & reboot');
		expect(funcSelect(3).disabled).toBe(false);
	});

	it("a configuration loaded while the write runs stays dirty: only the sent channels, as sent, become the module's", async () => {
		const sent = get(editedChannels);
		const call = pending<null>();
		shell.answer('write_channels', () => call.promise);
		await fireEvent.click(writeButton());
		await settle();
		const loaded = Array.from({ length: 8 }, (_, index) => channelOf({ func: 'cross', inputs: 1 << index }));
		applyConfigToEditor({ version: 1, module_name: 'Loaded', channels: loaded, watchdog: MODULE_WATCHDOG });
		call.resolve(null);
		await settle();

		expect(get(deviceChannels)).toEqual(
			MODULE_CHANNELS.map((channel, index) => (index === 2 || index === 5 ? sent[index] : channel))
		);
		expect(get(editedChannels)).toEqual(loaded);
		expect(get(channelDirty)).toEqual(Array(8).fill(true));
		expect(card(0).dataset.dirty).toBe('true');
	});

	it('while a watchdog write runs, "Write & reboot" is disabled although channels are edited; Discard is not', async () => {
		const call = pending<null>();
		shell.answer('write_watchdog', () => call.promise);
		setEditedWatchdog({ timeout_tenths: 50, outputs: 0 });
		const running = writeWatchdogEdits();
		await settle();
		expect(writeButton().disabled).toBe(true);
		expect(writeButton().textContent?.trim()).toBe('Write & reboot');
		expect(discardButton().disabled).toBe(false);
		expect(funcSelect(2).disabled).toBe(false);
		await fireEvent.click(writeButton());
		expect(shell.callsOf('write_channels')).toEqual([]);

		call.resolve(null);
		await running;
		await settle();
		expect(writeButton().disabled).toBe(false);
		expect(get(channelDirty)).toEqual([false, false, true, false, false, true, false, false]);
	});

	it('the label is German in German', async () => {
		await loadLanguage('de');
		shell.answer('write_channels', () => new Promise(() => {}));
		await fireEvent.click(writeButton());
		shell.emit('module://write-progress', { kind: 'writing', index: 5 });
		await settle();
		expect(writeButton().textContent?.trim()).toBe('Schreibe Kanal 5…');
	});
});

describe('module values that arrive during edits', () => {
	it('keep an edited channel and compare it with the new value', async () => {
		shell = await connectedSession();
		await show();
		await chooseFunc(3, 'cross');
		shell.emit('module://channel', { index: 3, channel: channelOf({ func: 'cross', inputs: 1 << 3 }) });
		await settle();
		expect(funcSelect(3).value).toBe('cross');
		expect(card(3).dataset.dirty).toBe('false');
	});
});
