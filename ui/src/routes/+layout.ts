// Every route is a prerendered, client-rendered shell: the program serves static files only.
export const ssr = false;
export const prerender = true;
export const trailingSlash = 'never';
