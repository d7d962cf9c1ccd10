// Wrappers of the 19 back-end commands that the interface calls: exact names, exact argument keys,
// answers and rejections passed through unchanged. The interface never calls `ping`, `query`,
// `read_inputs` or `read_outputs`.

import type { Bridge } from '$lib/bridge';
import type { Channel, ConfigInfo, PortInfo, PresetInfo, StoredConfig, Watchdog } from '$lib/types';

export interface Commands {
	listPorts(): Promise<PortInfo[]>;
	connect(port: string): Promise<null>;
	disconnect(): Promise<null>;
	connectedPort(): Promise<string | null>;
	writeChannels(channels: Channel[], dirty: boolean[]): Promise<null>;
	writeWatchdog(watchdog: Watchdog): Promise<null>;
	writeName(name: string): Promise<null>;
	listConfigs(): Promise<ConfigInfo[]>;
	saveConfig(name: string, config: StoredConfig): Promise<null>;
	loadConfig(name: string): Promise<StoredConfig>;
	deleteConfig(name: string): Promise<null>;
	exportConfig(name: string): Promise<null>;
	/** null when the user cancels the file dialog. */
	importConfig(): Promise<StoredConfig | null>;
	/** null when the user cancels the file dialog. */
	importLegacyConfig(): Promise<StoredConfig | null>;
	listPresets(): Promise<PresetInfo[]>;
	loadPreset(name: string): Promise<StoredConfig>;
	findMatchingConfigs(channels: Channel[], watchdog: Watchdog): Promise<string[]>;
	/** false when the user closes the file dialog without a file. */
	flashFirmware(): Promise<boolean>;
	cancelFlash(): Promise<null>;
}

export function createCommands(bridge: Bridge): Commands {
	const call = <T>(command: string, args: Record<string, unknown> = {}) => bridge.invoke<T>(command, args);
	return {
		listPorts: () => call('list_ports'),
		connect: (port) => call('connect', { port }),
		disconnect: () => call('disconnect'),
		connectedPort: () => call('connected_port'),
		writeChannels: (channels, dirty) => call('write_channels', { channels, dirty }),
		writeWatchdog: (watchdog) => call('write_watchdog', { watchdog }),
		writeName: (name) => call('write_name', { name }),
		listConfigs: () => call('list_configs'),
		saveConfig: (name, config) => call('save_config', { name, config }),
		loadConfig: (name) => call('load_config', { name }),
		deleteConfig: (name) => call('delete_config', { name }),
		exportConfig: (name) => call('export_config', { name }),
		importConfig: () => call('import_config'),
		importLegacyConfig: () => call('import_legacy_config'),
		listPresets: () => call('list_presets'),
		loadPreset: (name) => call('load_preset', { name }),
		findMatchingConfigs: (channels, watchdog) => call('find_matching_configs', { channels, watchdog }),
		flashFirmware: () => call('flash_firmware'),
		cancelFlash: () => call('cancel_flash')
	};
}
