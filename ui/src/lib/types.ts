// The records that cross the bridge, in the JSON form the back end reads and writes.
// Types only: no values, no conversions.

export const CHANNEL_COUNT = 8;

export type Func = 'null' | 'direct' | 'anzug' | 'abfall' | 'blink' | 'period' | 'puls' | 'puls0' | 'cross';
export type TimeBase = 'ms' | 's' | 'min' | 'h';

export interface Time {
	value: number;
	base: TimeBase;
}

export interface Channel {
	func: Func;
	/** Bit i set: input i drives the channel. */
	inputs: number;
	t1: Time;
	t2: Time;
	/** Bit i set: input i is inverted. */
	negate: number;
}

export interface Watchdog {
	/** Tenths of a second; 0 switches the watchdog off. */
	timeout_tenths: number;
	/** Bit i set: output i is switched on when the timeout runs out. */
	outputs: number;
}

export interface StoredConfig {
	version: number;
	module_name: string;
	channels: Channel[];
	watchdog: Watchdog;
}

/** Payload of "module://identity"; the store may hold only some of the fields. */
export interface ModuleIdentity {
	model: string;
	suffix: string;
	connector: string;
	firmware: string;
	/** Six bytes. */
	serial: number[];
	name: string;
}

export interface PortInfo {
	name: string;
	description: string | null;
}

export interface PresetInfo {
	name: string;
	label: string;
}

export interface ConfigInfo {
	name: string;
	saved_at_ms: number | null;
}

/** Payload of "module://channel". */
export interface ChannelEvent {
	index: number;
	channel: Channel;
}

/** Payload of "module://write-progress". */
export type WriteProgress = { kind: 'writing'; index: number } | { kind: 'rebooting' } | { kind: 'done' };

/** Payload of "flash://progress": the last line acknowledged and the number of lines. */
export interface FlashProgress {
	current: number;
	total: number;
}

/** A command's rejection when the back end itself refuses; the shell refuses bad arguments with plain text. */
export interface ErrorPayload {
	code: string;
	message: string;
	values?: Record<string, string>;
}

export type ConnectionStatus = 'disconnected' | 'connecting' | 'connected' | 'error';

export type ConnectionState =
	| { status: 'disconnected' }
	| { status: 'connecting' | 'connected'; port: string }
	| { status: 'error'; port: string; message: string };
