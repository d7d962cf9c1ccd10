// The router's hooks. The error hook: the error goes to the web view's console; the error page shows status and
// message. The start hook: the first message table starts loading as the application starts, before the router
// has loaded the layout, so that it is usually there by the layout's first render (the layout's own call then
// finds it started). Nothing waits for it here.
import type { ClientInit, HandleClientError } from '@sveltejs/kit';
import { setupI18n } from '$lib/i18n';

export const init: ClientInit = () => {
	setupI18n();
};

export const handleError: HandleClientError = ({ error }) => {
	console.error(error);
};
