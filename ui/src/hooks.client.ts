// The router's error hook: the error goes to the web view's console; the error page shows status and message.
import type { HandleClientError } from '@sveltejs/kit';

export const handleError: HandleClientError = ({ error }) => {
	console.error(error);
};
