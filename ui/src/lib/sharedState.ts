// The page's one shared state (`appState`) over the program's bridge, and its members by name, so that
// pages write `import { connection, listPorts } from '$lib/sharedState'`.

import { shellBridge } from '$lib/bridge';
import { createAppState } from '$lib/state/createAppState';

export const appState = createAppState(shellBridge);

export const {
	connection,
	module,
	inputs,
	outputs,
	lastError,
	deviceChannels,
	editedChannels,
	deviceWatchdog,
	editedWatchdog,
	editedName,
	writeProgress,
	flashProgress,
	channelDirty,
	anyChannelDirty,
	watchdogDirty,
	nameDirty,
	connectionKnown,
	whenConnectionKnown,
	channelWriting,
	watchdogWriting,
	nameWriting,
	moduleWriting,
	writeChannelEdits,
	writeWatchdogEdits,
	writeNameEdit,
	startModuleEvents,
	setEditedChannel,
	discardChannelEdits,
	commitChannelEdits,
	setEditedWatchdog,
	discardWatchdogEdits,
	commitWatchdogEdits,
	discardNameEdit,
	commitName,
	applyConfigToEditor,
	listPorts,
	connect,
	disconnect,
	connectedPort,
	writeChannels,
	writeWatchdog,
	writeName,
	listConfigs,
	saveConfig,
	loadConfig,
	deleteConfig,
	exportConfig,
	importConfig,
	importLegacyConfig,
	listPresets,
	loadPreset,
	findMatchingConfigs,
	flashFirmware,
	cancelFlash
} = appState;

export { CHANNEL_COUNT } from '$lib/types';
export { channelsEqual, watchdogsEqual, isCommandError } from '$lib/state/records';
