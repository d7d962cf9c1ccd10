import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [tailwindcss(), sveltekit(), svelteTesting()],
	// The development server's port is fixed: a second server fails instead of moving to another port.
	server: { port: 1420, strictPort: true },
	build: {
		reportCompressedSize: false,
		// The page compiler's last step runs long by design; its timing notice is noise in every build log.
		rolldownOptions: { checks: { bundlerTimings: false } }
	},
	test: {
		environment: 'jsdom',
		include: ['src/**/*.test.ts'],
		// A page's first render in a file takes about a second alone; on a busy or small machine, with every
		// file in parallel, it takes several times that. A hung test still fails.
		testTimeout: 20_000,
		restoreMocks: true
	}
});
