import { createAppState, type AppState } from './createAppState';
import { committedChannels } from './writes';
import { beforeEach, describe, expect, it } from 'vitest';
import { get, type Readable } from 'svelte/store';
import { bridgeOf, createFakeShell, type FakeShell } from '$lib/testing/fakeShell';
import type { Channel, StoredConfig, Watchdog } from '$lib/types';

const ch = (func: Channel['func'], inputs = 0, t1 = 0, t2 = 0, negate = 0): Channel => ({
	func,
	inputs,
	t1: { value: t1, base: 's' },
	t2: { value: t2, base: 'ms' },
	negate
});
const IDENTITY = { model: 'RM8', suffix: 'B', connector: 'S', firmware: '', serial: [0, 0, 0, 0, 0, 0], name: '' };
// The channels the module reports in the editing and writing cases.
const DEVICE = [
	ch('direct', 1),
	ch('direct', 2),
	ch('anzug', 4, 5),
	ch('null'),
	ch('null'),
	ch('null'),
	ch('null'),
	ch('cross', 128)
];

const STORE_NAMES = [
	'connection',
	'module',
	'inputs',
	'outputs',
	'lastError',
	'deviceChannels',
	'editedChannels',
	'deviceWatchdog',
	'editedWatchdog',
	'editedName',
	'writeProgress',
	'flashProgress',
	'channelDirty',
	'anyChannelDirty',
	'watchdogDirty',
	'nameDirty'
] as const;

function snapshot(state: AppState): Record<string, unknown> {
	return Object.fromEntries(STORE_NAMES.map((name) => [name, structuredClone(get(state[name] as Readable<unknown>))]));
}

let shell: FakeShell;
let state: AppState;

beforeEach(async () => {
	shell = createFakeShell();
	state = createAppState(bridgeOf(shell));
	await state.startModuleEvents();
});

describe('event table: each event changes exactly its stores', () => {
	const channel3 = ch('anzug', 3, 15);
	const at = <T>(index: number, value: T) => Array.from({ length: 8 }, (_, i) => (i === index ? value : null));
	const cases: { event: string; payload: unknown; changes: Record<string, unknown> }[] = [
		{ event: 'module://identity', payload: IDENTITY, changes: { module: IDENTITY } },
		{ event: 'module://version', payload: '2.1', changes: { module: { firmware: '2.1' } } },
		{ event: 'module://serial', payload: [7, 6, 5, 4, 3, 2], changes: { module: { serial: [7, 6, 5, 4, 3, 2] } } },
		{ event: 'module://name', payload: 'Pump', changes: { module: { name: 'Pump' }, editedName: 'Pump' } },
		{
			event: 'module://channel',
			payload: { index: 3, channel: channel3 },
			changes: { deviceChannels: at(3, channel3), editedChannels: at(3, channel3) }
		},
		{
			event: 'module://watchdog',
			payload: { timeout_tenths: 50, outputs: 129 },
			changes: {
				deviceWatchdog: { timeout_tenths: 50, outputs: 129 },
				editedWatchdog: { timeout_tenths: 50, outputs: 129 }
			}
		},
		{ event: 'module://inputs', payload: 33, changes: { inputs: 33 } },
		{ event: 'module://outputs', payload: 129, changes: { outputs: 129 } },
		{ event: 'module://alive', payload: null, changes: {} },
		{ event: 'module://parse-error', payload: 'hex decode failed', changes: { lastError: 'hex decode failed' } },
		{
			event: 'module://write-progress',
			payload: { kind: 'writing', index: 3 },
			changes: { writeProgress: { kind: 'writing', index: 3 } }
		},
		{
			event: 'flash://progress',
			payload: { current: 1, total: 3 },
			changes: { flashProgress: { current: 1, total: 3 } }
		},
		// Nothing to empty yet: the reset leaves the initial values as they are.
		{ event: 'serial://disconnected', payload: 'COM3', changes: {} }
	];

	it.each(cases)('$event', ({ event, payload, changes }) => {
		const before = snapshot(state);
		shell.emit(event, structuredClone(payload));
		expect(snapshot(state)).toEqual({ ...before, ...changes });
	});

	it('subscribes to the 13 events and to nothing else', () => {
		expect(cases.map((c) => shell.listenerCount(c.event))).toEqual(Array(13).fill(1));
		expect(shell.listenerCount()).toBe(13);
		expect(shell.listenerCount('serial://line')).toBe(0);
	});
});

describe('module record', () => {
	it('gets single fields before the identity, which then replaces the record whole', () => {
		shell.emit('module://version', '2.1');
		shell.emit('module://serial', [1, 2, 3, 4, 5, 6]);
		shell.emit('module://name', 'Pump');
		expect(get(state.module)).toEqual({ firmware: '2.1', serial: [1, 2, 3, 4, 5, 6], name: 'Pump' });
		shell.emit('module://identity', IDENTITY);
		expect(get(state.module)).toEqual(IDENTITY);
	});

	it('merges fields that come after the identity into it', () => {
		shell.emit('module://identity', IDENTITY);
		shell.emit('module://version', '2.1');
		shell.emit('module://name', 'Pump');
		expect(get(state.module)).toEqual({ ...IDENTITY, firmware: '2.1', name: 'Pump' });
	});

	it('keeps a copy: changing the payload afterwards changes nothing', () => {
		const payload = structuredClone(IDENTITY);
		shell.emit('module://identity', payload);
		payload.serial[0] = 99;
		payload.model = 'XX';
		expect(get(state.module)).toEqual(IDENTITY);
	});
});

describe('merge rules protect the user edits', () => {
	it.each([
		{ typed: '', incoming: 'Pump', edited: 'Pump', dirty: false },
		{ typed: 'Pump', incoming: 'Pump', edited: 'Pump', dirty: false },
		{ typed: 'Mine', incoming: 'Pump', edited: 'Mine', dirty: true }
	])('name: typed "$typed", module sends "$incoming"', ({ typed, incoming, edited, dirty }) => {
		state.editedName.set(typed);
		shell.emit('module://name', incoming);
		expect(get(state.editedName)).toBe(edited);
		expect(get(state.nameDirty)).toBe(dirty);
	});

	it('channel: an edited copy that differs stays, and dirty compares it with the new module value', () => {
		shell.emit('module://channel', { index: 2, channel: ch('direct', 1) });
		const edit = ch('blink', 1, 3, 4);
		state.setEditedChannel(2, edit);
		shell.emit('module://channel', { index: 2, channel: ch('puls', 2, 1) });
		expect(get(state.editedChannels)[2]).toEqual(edit);
		expect(get(state.deviceChannels)[2]).toEqual(ch('puls', 2, 1));
		expect(get(state.channelDirty)[2]).toBe(true);
		// The module now reports what the user typed: clean again, edit untouched.
		shell.emit('module://channel', { index: 2, channel: ch('blink', 1, 3, 4) });
		expect(get(state.channelDirty)).toEqual(Array(8).fill(false));
		expect(get(state.anyChannelDirty)).toBe(false);
	});

	it('channel: other entries are left alone', () => {
		shell.emit('module://channel', { index: 0, channel: ch('direct', 1) });
		shell.emit('module://channel', { index: 7, channel: ch('cross', 128) });
		const device = get(state.deviceChannels);
		expect(device.map((c) => c?.func ?? null)).toEqual(['direct', null, null, null, null, null, null, 'cross']);
	});

	it('watchdog: an edited copy that differs stays; an equal or empty one is filled', () => {
		shell.emit('module://watchdog', { timeout_tenths: 10, outputs: 1 });
		state.setEditedWatchdog({ timeout_tenths: 35, outputs: 1 });
		shell.emit('module://watchdog', { timeout_tenths: 20, outputs: 1 });
		expect(get(state.editedWatchdog)).toEqual({ timeout_tenths: 35, outputs: 1 });
		expect(get(state.watchdogDirty)).toBe(true);
		shell.emit('module://watchdog', { timeout_tenths: 35, outputs: 1 });
		expect(get(state.watchdogDirty)).toBe(false);
	});

	it('device and edited copies never share an object', () => {
		shell.emit('module://channel', { index: 1, channel: ch('direct', 1) });
		shell.emit('module://watchdog', { timeout_tenths: 10, outputs: 1 });
		(get(state.editedChannels)[1] as Channel).t1.value = 77;
		(get(state.editedWatchdog) as Watchdog).outputs = 255;
		expect(get(state.deviceChannels)[1]?.t1.value).toBe(0);
		expect(get(state.deviceWatchdog)?.outputs).toBe(1);
	});
});

describe('progress', () => {
	it('write progress: writing, then rebooting replaces it, done clears it', () => {
		shell.emit('module://write-progress', { kind: 'writing', index: 3 });
		expect(get(state.writeProgress)).toEqual({ kind: 'writing', index: 3 });
		shell.emit('module://write-progress', { kind: 'rebooting' });
		expect(get(state.writeProgress)).toEqual({ kind: 'rebooting' });
		shell.emit('module://write-progress', { kind: 'done' });
		expect(get(state.writeProgress)).toBeNull();
	});
});

describe('reset on "serial://disconnected"', () => {
	it('empties everything but lastError', () => {
		const initial = snapshot(state);
		state.connection.set({ status: 'connected', port: 'COM3' });
		shell.emit('module://identity', { ...IDENTITY, name: 'Pump' });
		shell.emit('module://name', 'Pump');
		shell.emit('module://inputs', 5);
		shell.emit('module://outputs', 6);
		for (let index = 0; index < 8; index++) shell.emit('module://channel', { index, channel: ch('direct', 1) });
		state.setEditedChannel(4, ch('blink', 2, 1, 1));
		shell.emit('module://watchdog', { timeout_tenths: 10, outputs: 1 });
		shell.emit('module://write-progress', { kind: 'rebooting' });
		shell.emit('flash://progress', { current: 2, total: 9 });
		shell.emit('module://parse-error', 'bad line');
		state.editedName.set('typed');

		shell.emit('serial://disconnected', 'COM3');

		expect(snapshot(state)).toEqual({ ...initial, lastError: 'bad line' });
	});
});

describe('edit operations and derived flags', () => {
	const fill = () => {
		DEVICE.forEach((channel, index) => shell.emit('module://channel', { index, channel }));
		shell.emit('module://watchdog', { timeout_tenths: 0, outputs: 0 });
	};

	it('applyConfigToEditor marks exactly the channels and the watchdog that differ', () => {
		fill();
		const config: StoredConfig = {
			version: 1,
			module_name: 'ignored',
			channels: DEVICE.map((c, i) => (i === 2 ? ch('anzug', 4, 6) : i === 6 ? ch('direct', 64) : c)),
			watchdog: { timeout_tenths: 5, outputs: 0 }
		};
		state.applyConfigToEditor(config);
		expect(get(state.channelDirty)).toEqual([false, false, true, false, false, false, true, false]);
		expect(get(state.watchdogDirty)).toBe(true);
		expect(get(state.module)).toBeNull(); // the name and version of a configuration are not used
		expect(get(state.deviceChannels)).toEqual(DEVICE);
		config.channels[2].t1.value = 99; // the editor holds copies
		expect(get(state.editedChannels)[2]?.t1.value).toBe(6);
	});

	it('a configuration waits in the editor before the module values arrive', () => {
		state.applyConfigToEditor({
			version: 1,
			module_name: '',
			channels: DEVICE,
			watchdog: { timeout_tenths: 5, outputs: 1 }
		});
		expect(get(state.channelDirty)).toEqual(Array(8).fill(true));
		fill();
		// Equal channels are taken over; the differing watchdog stays and is dirty.
		expect(get(state.anyChannelDirty)).toBe(false);
		expect(get(state.editedWatchdog)).toEqual({ timeout_tenths: 5, outputs: 1 });
		expect(get(state.watchdogDirty)).toBe(true);
	});

	it('discard and commit copy between the two sides', () => {
		state.discardChannelEdits();
		expect(get(state.editedChannels)).toEqual(Array(8).fill(null));
		fill();
		state.setEditedChannel(0, ch('blink', 1, 1, 1));
		state.discardChannelEdits();
		expect(get(state.anyChannelDirty)).toBe(false);
		state.setEditedChannel(5, ch('puls', 1, 2));
		state.commitChannelEdits(get(state.editedChannels), get(state.channelDirty));
		expect(get(state.deviceChannels)[5]).toEqual(ch('puls', 1, 2));
		expect(get(state.anyChannelDirty)).toBe(false);

		state.setEditedWatchdog({ timeout_tenths: 200, outputs: 3 });
		state.discardWatchdogEdits();
		expect(get(state.editedWatchdog)).toEqual({ timeout_tenths: 0, outputs: 0 });
		state.setEditedWatchdog({ timeout_tenths: 200, outputs: 3 });
		state.commitWatchdogEdits({ timeout_tenths: 200, outputs: 3 });
		expect(get(state.deviceWatchdog)).toEqual({ timeout_tenths: 200, outputs: 3 });
		expect(get(state.watchdogDirty)).toBe(false);
	});

	it('discardWatchdogEdits with no module watchdog empties the editor', () => {
		state.setEditedWatchdog({ timeout_tenths: 5, outputs: 0 });
		expect(get(state.watchdogDirty)).toBe(true);
		state.discardWatchdogEdits();
		expect(get(state.editedWatchdog)).toBeNull();
		expect(get(state.watchdogDirty)).toBe(false);
	});

	it('name: dirty against an empty name without a module; commitName needs a module', () => {
		expect(get(state.nameDirty)).toBe(false);
		state.editedName.set(' Pump ');
		expect(get(state.nameDirty)).toBe(true);
		state.commitName();
		expect(get(state.module)).toBeNull();
		shell.emit('module://identity', IDENTITY);
		state.commitName();
		expect(get(state.module)?.name).toBe(' Pump ');
		expect(get(state.nameDirty)).toBe(false);
		state.editedName.set('pump ');
		state.discardNameEdit();
		expect(get(state.editedName)).toBe(' Pump ');
	});
});

describe('running writes and what they commit', () => {
	const moduleWatchdog = { timeout_tenths: 35, outputs: 1 };
	const loaded: StoredConfig = {
		version: 1,
		module_name: 'Loaded',
		channels: Array.from({ length: 8 }, (_, index) => ch('blink', 1 << index, 1, 1)),
		watchdog: { timeout_tenths: 0, outputs: 0 }
	};
	type Held = { resolve(value: null): void; reject(reason: unknown): void };
	let held: Held[];

	beforeEach(() => {
		state.connection.set({ status: 'connected', port: 'COM3' });
		DEVICE.forEach((channel, index) => shell.emit('module://channel', { index, channel }));
		shell.emit('module://watchdog', moduleWatchdog);
		shell.emit('module://identity', { ...IDENTITY, name: 'Pump' });
		held = [];
		for (const command of ['write_channels', 'write_watchdog', 'write_name']) {
			shell.answer(command, () => new Promise<null>((resolve, reject) => held.push({ resolve, reject })));
		}
	});

	const settled = () => new Promise((resolve) => setTimeout(resolve, 0));

	it.each([
		['only the sent entries take the written value', [true, false, true, false, false, false, false, false], [0, 2]],
		['nothing sent leaves the module copy', Array(8).fill(false), []],
		['all sent', Array(8).fill(true), [0, 1, 2, 3, 4, 5, 6, 7]]
	])('committedChannels: %s', (_, sent, taken) => {
		const written = DEVICE.map((channel, index) => ch('period', index, 3, 4));
		const committed = committedChannels(DEVICE, written, sent);
		expect(committed).toEqual(DEVICE.map((channel, index) => (taken.includes(index) ? written[index] : channel)));
		written[0].inputs = 99; // the module copy holds copies
		expect(committed[0]?.inputs ?? 0).not.toBe(99);
	});

	it("a channel write sends the click's snapshot; a load meanwhile stays dirty against the sent channels", async () => {
		state.setEditedChannel(2, ch('blink', 4, 2, 2));
		const running = state.writeChannelEdits();
		expect(running).not.toBeNull();
		expect(get(state.channelWriting)).toBe(true);
		const sent = DEVICE.map((channel, index) => (index === 2 ? ch('blink', 4, 2, 2) : channel));
		expect(shell.callsOf('write_channels')).toEqual([
			{ channels: sent, dirty: [false, false, true, false, false, false, false, false] }
		]);

		state.applyConfigToEditor(loaded);
		expect(state.writeChannelEdits()).toBeNull(); // one write at a time
		held[0].resolve(null);
		await running;

		expect(get(state.channelWriting)).toBe(false);
		expect(get(state.deviceChannels)).toEqual(sent);
		expect(get(state.editedChannels)).toEqual(loaded.channels);
		expect(get(state.channelDirty)).toEqual(Array(8).fill(true));
		expect(shell.callsOf('write_channels')).toHaveLength(1);
	});

	it('a channel write that fails commits nothing, clears the progress and passes the rejection on', async () => {
		state.setEditedChannel(2, ch('blink', 4, 2, 2));
		const running = state.writeChannelEdits();
		shell.emit('module://write-progress', { kind: 'writing', index: 2 });
		const rejection = { code: 'not_connected', message: 'not connected' };
		held[0].reject(rejection);
		await expect(running).rejects.toBe(rejection);
		expect(get(state.writeProgress)).toBeNull();
		expect(get(state.deviceChannels)).toEqual(DEVICE);
		expect(get(state.channelDirty)).toEqual([false, false, true, false, false, false, false, false]);
		expect(get(state.channelWriting)).toBe(false);
		expect(state.writeChannelEdits()).not.toBeNull(); // and the next write may start
	});

	// The three writes to the module: how each is edited and started, and what the module's copy holds of it.
	const OTHER_MODULE = {
		identity: { ...IDENTITY, model: 'RM4', name: 'Kessel' },
		channels: DEVICE.map((_, index) => ch('puls', 1 << index, 7)),
		watchdog: { timeout_tenths: 200, outputs: 0x80 }
	};
	const WRITES = [
		{
			kind: 'channels',
			command: 'write_channels',
			edit: () => state.setEditedChannel(2, ch('blink', 4, 2, 2)),
			start: () => state.writeChannelEdits(),
			held: () => get(state.deviceChannels)[2],
			edited: () => get(state.editedChannels)[2],
			dirty: () => get(state.channelDirty)[2],
			sent: ch('blink', 4, 2, 2),
			empty: null,
			other: OTHER_MODULE.channels[2]
		},
		{
			kind: 'watchdog',
			command: 'write_watchdog',
			edit: () => state.setEditedWatchdog({ timeout_tenths: 125, outputs: 3 }),
			start: () => state.writeWatchdogEdits(),
			held: () => get(state.deviceWatchdog),
			edited: () => get(state.editedWatchdog),
			dirty: () => get(state.watchdogDirty),
			sent: { timeout_tenths: 125, outputs: 3 },
			empty: null,
			other: OTHER_MODULE.watchdog
		},
		{
			kind: 'name',
			command: 'write_name',
			edit: () => state.editedName.set('Tank 2'),
			start: () => state.writeNameEdit(),
			held: () => get(state.module)?.name,
			edited: () => get(state.editedName),
			dirty: () => get(state.nameDirty),
			sent: 'Tank 2',
			empty: undefined,
			other: OTHER_MODULE.identity.name
		}
	] as const;

	// What the module sends once connected: its identity, name, channels and watchdog.
	function sendOtherModule() {
		shell.emit('module://identity', OTHER_MODULE.identity);
		shell.emit('module://name', OTHER_MODULE.identity.name);
		OTHER_MODULE.channels.forEach((channel, index) => shell.emit('module://channel', { index, channel }));
		shell.emit('module://watchdog', OTHER_MODULE.watchdog);
	}

	// Connects as the dashboard does; `meanwhile` runs while the connect call is outstanding.
	async function connectOther(meanwhile: () => void = () => {}) {
		let answer!: (value: null) => void;
		shell.answer('connect', () => new Promise<null>((resolve) => (answer = resolve)));
		state.connection.set({ status: 'connecting', port: 'COM4' });
		const connecting = state.connect('COM4');
		meanwhile();
		answer(null);
		await connecting;
		state.connection.set({ status: 'connected', port: 'COM4' });
		sendOtherModule();
	}

	// How the link stands when the write's call ends, and what the module's copy then holds.
	const ENDINGS = [
		['on the link it started on', async () => {}, 'sent'],
		['after a disconnect', async () => shell.emit('serial://disconnected', 'COM3'), 'empty'],
		[
			'after a disconnect and a connect to another module',
			async () => {
				state.connection.set({ status: 'disconnected' }); // the layout's Disconnect
				shell.emit('serial://disconnected', 'COM3');
				await connectOther();
			},
			'other'
		],
		[
			'after a connect to another module that the old link\'s "serial://disconnected" overtakes',
			async () => {
				state.connection.set({ status: 'disconnected' });
				await connectOther(() => shell.emit('serial://disconnected', 'COM3'));
			},
			'other'
		]
	] as const;

	describe.each(WRITES)('a $kind write commits only onto the link it started on', (write) => {
		it.each(ENDINGS)('ending %s', async (_, end, holds) => {
			write.edit();
			const running = write.start();
			expect(running).not.toBeNull();
			await end();
			held[0].resolve(null);
			await expect(running).resolves.toBe(holds === 'sent');
			expect(write.held()).toEqual(write[holds]);
			// A module read anew shows its own values, clean; the editor holds nothing of the old link's write.
			if (holds === 'other') {
				expect(write.edited()).toEqual(write.other);
				expect(write.dirty()).toBe(false);
			}
			expect(get(state.moduleWriting)).toBe(false);
		});

		it('an edit made on the new link before the old write ends stays dirty against the new module', async () => {
			write.edit();
			const running = write.start();
			state.connection.set({ status: 'disconnected' });
			shell.emit('serial://disconnected', 'COM3');
			await connectOther();
			write.edit(); // typed anew, or loaded, for the new module
			held[0].resolve(null);
			await running;
			expect(write.held()).toEqual(write.other);
			expect(write.edited()).toEqual(write.sent);
			expect(write.dirty()).toBe(true);
		});
	});

	describe.each(WRITES)('while a $kind write runs', (running) => {
		it('no other write to the module starts; each can once it has ended', async () => {
			for (const write of WRITES) write.edit();
			const call = running.start();
			expect(get(state.moduleWriting)).toBe(true);
			for (const write of WRITES) expect(write.start()).toBeNull();
			expect(shell.calls.filter((c) => c.command.startsWith('write_')).map((c) => c.command)).toEqual([
				running.command
			]);

			held[0].resolve(null);
			await call;
			expect(get(state.moduleWriting)).toBe(false);
			const others = WRITES.filter((write) => write !== running);
			const next = others[0].start();
			expect(next).not.toBeNull();
			expect(get(state.moduleWriting)).toBe(true);
			expect(others[1].start()).toBeNull();
			held[1].resolve(null);
			await next;
			// Both edits that waited are still dirty or written, none lost.
			expect(others[0].held()).toEqual(others[0].sent);
			expect(others[1].dirty()).toBe(true);
		});

		it('a failed write ends the running state too', async () => {
			running.edit();
			const call = running.start();
			held[0].reject({ code: 'write_failed', message: 'gone' });
			await expect(call).rejects.toEqual({ code: 'write_failed', message: 'gone' });
			expect(get(state.moduleWriting)).toBe(false);
			expect(running.dirty()).toBe(true);
		});
	});

	it('no channel write while a channel is unread', () => {
		shell.emit('serial://disconnected', 'COM3');
		state.connection.set({ status: 'connected', port: 'COM3' });
		DEVICE.slice(0, 7).forEach((channel, index) => shell.emit('module://channel', { index, channel }));
		expect(state.writeChannelEdits()).toBeNull();
		expect(get(state.channelWriting)).toBe(false);
		expect(shell.callsOf('write_channels')).toEqual([]);
	});

	it('a watchdog write commits the value sent; a load meanwhile stays dirty; one at a time', async () => {
		state.setEditedWatchdog({ timeout_tenths: 125, outputs: 3 });
		const running = state.writeWatchdogEdits();
		expect(get(state.watchdogWriting)).toBe(true);
		expect(get(state.channelWriting)).toBe(false);
		state.applyConfigToEditor(loaded);
		expect(state.writeWatchdogEdits()).toBeNull();
		held[0].resolve(null);
		await running;
		expect(shell.callsOf('write_watchdog')).toEqual([{ watchdog: { timeout_tenths: 125, outputs: 3 } }]);
		expect(get(state.deviceWatchdog)).toEqual({ timeout_tenths: 125, outputs: 3 });
		expect(get(state.editedWatchdog)).toEqual(loaded.watchdog);
		expect(get(state.watchdogDirty)).toBe(true);
		expect(get(state.watchdogWriting)).toBe(false);
	});

	it('a watchdog write that fails commits nothing', async () => {
		state.setEditedWatchdog({ timeout_tenths: 125, outputs: 3 });
		const running = state.writeWatchdogEdits();
		held[0].reject('invalid args `watchdog` for command `write_watchdog`');
		await expect(running).rejects.toBe('invalid args `watchdog` for command `write_watchdog`');
		await settled();
		expect(get(state.deviceWatchdog)).toEqual(moduleWatchdog);
		expect(get(state.watchdogDirty)).toBe(true);
		expect(get(state.watchdogWriting)).toBe(false);
	});
});

describe('whenConnectionKnown', () => {
	it('decides once, when the status becomes known, with the status then', () => {
		const seen: string[] = [];
		state.whenConnectionKnown((link) => seen.push(link.status));
		expect(seen).toEqual([]);
		state.connection.set({ status: 'connected', port: 'COM3' });
		state.connectionKnown.set(true);
		state.connection.set({ status: 'disconnected' });
		state.connectionKnown.set(false);
		state.connectionKnown.set(true);
		expect(seen).toEqual(['connected']);
	});

	it('decides at once when the status is known already, and not at all once cancelled', () => {
		const seen: string[] = [];
		const cancel = state.whenConnectionKnown((link) => seen.push(`first ${link.status}`));
		cancel();
		state.connectionKnown.set(true);
		state.whenConnectionKnown((link) => seen.push(`second ${link.status}`));
		expect(seen).toEqual(['second disconnected']);
	});
});

describe('startModuleEvents', () => {
	it('is idempotent while subscribed and subscribes again after stop', async () => {
		const stop = await state.startModuleEvents();
		expect(await state.startModuleEvents()).toBe(stop);
		expect(shell.listenerCount()).toBe(13);
		stop();
		expect(shell.listenerCount()).toBe(0);
		shell.emit('module://inputs', 9);
		expect(get(state.inputs)).toBeNull();
		const again = await state.startModuleEvents();
		expect(again).not.toBe(stop);
		expect(shell.listenerCount()).toBe(13);
		stop(); // a stale stop function ends nothing of the new subscription
		expect(shell.listenerCount()).toBe(13);
	});

	it('calls made at the same time share one subscription', async () => {
		const fresh = createFakeShell();
		const other = createAppState(bridgeOf(fresh));
		const [a, b] = await Promise.all([other.startModuleEvents(), other.startModuleEvents()]);
		expect(a).toBe(b);
		expect(fresh.listenerCount()).toBe(13);
	});

	it('fails when the shell refuses one subscription, keeping the others', async () => {
		const fresh = createFakeShell();
		fresh.refuseListen('flash://progress');
		const other = createAppState(bridgeOf(fresh));
		await expect(other.startModuleEvents()).rejects.toBe('listen refused: flash://progress');
		expect(fresh.listenerCount()).toBe(12);
	});
});

describe('command wrappers', () => {
	const channels = Array.from({ length: 8 }, () => ch('direct', 1));
	const dirty = [true, false, false, false, false, false, false, true];
	const watchdog = { timeout_tenths: 5, outputs: 2 };
	const config: StoredConfig = { version: 1, module_name: 'm', channels, watchdog };
	const cases: [string, (s: AppState) => Promise<unknown>, string, Record<string, unknown>][] = [
		['listPorts', (s) => s.listPorts(), 'list_ports', {}],
		['connect', (s) => s.connect('COM3'), 'connect', { port: 'COM3' }],
		['disconnect', (s) => s.disconnect(), 'disconnect', {}],
		['connectedPort', (s) => s.connectedPort(), 'connected_port', {}],
		['writeChannels', (s) => s.writeChannels(channels, dirty), 'write_channels', { channels, dirty }],
		['writeWatchdog', (s) => s.writeWatchdog(watchdog), 'write_watchdog', { watchdog }],
		['writeName', (s) => s.writeName(' a '), 'write_name', { name: ' a ' }],
		['listConfigs', (s) => s.listConfigs(), 'list_configs', {}],
		['saveConfig', (s) => s.saveConfig('x', config), 'save_config', { name: 'x', config }],
		['loadConfig', (s) => s.loadConfig('x'), 'load_config', { name: 'x' }],
		['deleteConfig', (s) => s.deleteConfig('x'), 'delete_config', { name: 'x' }],
		['exportConfig', (s) => s.exportConfig('x'), 'export_config', { name: 'x' }],
		['importConfig', (s) => s.importConfig(), 'import_config', {}],
		['importLegacyConfig', (s) => s.importLegacyConfig(), 'import_legacy_config', {}],
		['listPresets', (s) => s.listPresets(), 'list_presets', {}],
		['loadPreset', (s) => s.loadPreset('p'), 'load_preset', { name: 'p' }],
		[
			'findMatchingConfigs',
			(s) => s.findMatchingConfigs(channels, watchdog),
			'find_matching_configs',
			{ channels, watchdog }
		],
		['flashFirmware', (s) => s.flashFirmware(), 'flash_firmware', {}],
		['cancelFlash', (s) => s.cancelFlash(), 'cancel_flash', {}]
	];

	it.each(cases)('%s calls %s with exactly its keys and passes the answer through', async (_, call, command, args) => {
		const answer = { any: ['answer'] };
		shell.answer(command, answer);
		await expect(call(state)).resolves.toBe(answer);
		expect(shell.calls).toEqual([{ command, args }]);
		expect(Object.keys(shell.calls[0].args).sort()).toEqual(Object.keys(args).sort());
	});

	it('covers the 19 commands of the interface and none of the module-only ones', () => {
		const names = cases.map((c) => c[2]);
		expect(new Set(names).size).toBe(19);
		for (const absent of ['ping', 'query', 'read_inputs', 'read_outputs']) expect(names).not.toContain(absent);
	});

	it.each([
		['an error payload', { code: 'not_connected', message: 'not connected' }],
		['a plain text', 'invalid args `port` for command `connect`']
	])('a rejection with %s reaches the caller unchanged', async (_, rejection) => {
		shell.reject('connect', rejection);
		await expect(state.connect('COM1')).rejects.toBe(rejection);
	});
});
