// Modal notices, yes/no questions and text prompts over the window; each waits for the user's answer.
// The web view's own dialogs serve; pages call these so that tests can answer in their place.

/** A notice with one OK button. */
export function notice(text: string): void {
	window.alert(text);
}

/** A yes/no question: OK is yes. */
export function ask(text: string): boolean {
	return window.confirm(text);
}

/** A text prompt: the typed text on OK, null on Cancel. */
export function promptText(text: string, defaultAnswer = ''): string | null {
	return window.prompt(text, defaultAnswer);
}
