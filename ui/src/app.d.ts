// Type declarations the router expects; the app adds nothing of its own here.
declare global {
	namespace App {}
}
export {};
