// The configurations page's flows over the shared state: the page start, Save, Load of a stored
// configuration or a preset, Delete, Export, Import and Convert .cfg, with the busy flag that lets one
// flow run at a time. Dialogs, texts and navigation come in as dependencies.

import { get, writable, type Readable, type Writable } from 'svelte/store';
import type { AppState } from '$lib/state/createAppState';
import type { Channel, ConfigInfo, PresetInfo, StoredConfig, Watchdog } from '$lib/types';
import { canSave, defaultSaveName, legacyConfigName } from './texts';

export interface ConfigsDeps {
	formatError(value: unknown): string;
	/** The text of a message key filled with values. */
	text(key: string, values?: Record<string, string>): string;
	ask(text: string): boolean;
	notice(text: string): void;
	promptText(text: string, defaultAnswer?: string): string | null;
	/** Opens the channel editor after a load. */
	openChannels(): void;
}

export interface ConfigsPage {
	stored: Readable<ConfigInfo[]>;
	presets: Readable<PresetInfo[]>;
	saveName: Writable<string>;
	busy: Readable<boolean>;
	/** Lists and default name; call once when the page is created. */
	start(): Promise<void>;
	save(): Promise<void>;
	load(name: string): Promise<void>;
	loadPreset(name: string): Promise<void>;
	remove(name: string): Promise<void>;
	exportConfig(name: string): Promise<void>;
	importConfig(): Promise<void>;
	convertLegacy(): Promise<void>;
}

export function createConfigsPage(state: AppState, deps: ConfigsDeps): ConfigsPage {
	const stored = writable<ConfigInfo[]>([]);
	const presets = writable<PresetInfo[]>([]);
	const saveName = writable('');
	const busy = writable(false);

	async function refreshStored() {
		try {
			stored.set(await state.listConfigs());
		} catch (rejection) {
			state.lastError.set(deps.formatError(rejection));
		}
	}

	/** Runs one flow: busy while it runs, `lastError` cleared at its start and set by its failure. */
	async function run(flow: () => Promise<void>) {
		if (get(busy)) return;
		busy.set(true);
		state.lastError.set(null);
		try {
			await flow();
		} catch (rejection) {
			state.lastError.set(deps.formatError(rejection));
		} finally {
			busy.set(false);
		}
	}

	/** Stores an imported or converted configuration under a name not yet listed. */
	async function storeNew(name: string, config: StoredConfig) {
		if (get(stored).some((entry) => entry.name === name)) {
			deps.notice(deps.text('configs.import_name_exists', { name }));
			return;
		}
		await state.saveConfig(name, config);
		await refreshStored();
	}

	async function apply(config: StoredConfig) {
		state.applyConfigToEditor(config);
		deps.openChannels();
	}

	return {
		stored,
		presets,
		saveName,
		busy,

		async start() {
			saveName.set(defaultSaveName(get(state.module)));
			await refreshStored();
			try {
				presets.set(await state.listPresets());
			} catch (rejection) {
				state.lastError.set(deps.formatError(rejection));
			}
		},

		async save() {
			const channels = get(state.deviceChannels);
			const watchdog = get(state.deviceWatchdog);
			if (get(busy) || !canSave(get(state.connection), channels, watchdog, get(saveName))) return;
			const config: StoredConfig = {
				version: 1,
				module_name: get(state.module)?.name ?? '',
				channels: channels as Channel[],
				watchdog: watchdog as Watchdog
			};
			await run(async () => {
				await state.saveConfig(get(saveName).trim(), config);
				await refreshStored();
			});
		},

		load: (name) => run(async () => apply(await state.loadConfig(name))),
		loadPreset: (name) => run(async () => apply(await state.loadPreset(name))),

		async remove(name) {
			if (get(busy) || !deps.ask(deps.text('configs.delete_confirm', { name }))) return;
			await run(async () => {
				await state.deleteConfig(name);
				await refreshStored();
			});
		},

		exportConfig: (name) =>
			run(async () => {
				await state.exportConfig(name);
			}),

		importConfig: () =>
			run(async () => {
				const config = await state.importConfig();
				if (config === null) return;
				const answer = deps.promptText(deps.text('configs.import_name_prompt'), '');
				const name = answer?.trim() ?? '';
				if (name === '') return;
				await storeNew(name, config);
			}),

		convertLegacy: () =>
			run(async () => {
				const config = await state.importLegacyConfig();
				if (config === null) return;
				await storeNew(legacyConfigName(config.module_name ?? ''), config);
			})
	};
}
