/// <reference types="vitest/config" />
import { defineConfig } from 'vite'
import react from '@vitejs/plugin-react'
import { bundledFonts } from './tooling/fonts.mjs'
import { bundledManuals } from './tooling/manuals.mjs'
import { bundledReportFonts } from './tooling/reportFonts.mjs'
import { writePageConstants } from '../context/generator/page_constants.mjs'

// web/generated/identity.ts: the identity values from the shell's context,
// written before any page build or test run reads them.
writePageConstants()

// The unit tests' settings, shared by the two projects below. Worker threads start faster than child
// processes, and the suites need nothing of a process of their own.
const unitTests = {
  exclude: ['node_modules/**', 'dist/**', 'tests/browser/**'],
  environment: 'node' as const,
  pool: 'threads' as const,
  // Solver and cipher tests run seconds each; a loaded CI machine must not turn them into timeouts.
  testTimeout: 30_000,
}

const ownModuleGraph = ['host/services/cloud/cloudCall.test.ts']

// The built page is embedded into the executable; relative asset paths keep it
// independent of the custom scheme's origin.
export default defineConfig({
  plugins: [react(), bundledFonts(import.meta.dirname), bundledManuals(import.meta.dirname), bundledReportFonts(import.meta.dirname)],
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  worker: { format: 'es' },
  test: {
    projects: [
      // The files of a worker share one module graph instead of loading it again for each file; each
      // test sets up the page-wide state it reads. The cloud's call queue is a page-wide singleton that
      // a file leaves as its last test had it, so its own tests get a graph of their own.
      { test: { ...unitTests, name: 'page', include: ['**/*.test.ts', '**/*.test.tsx'], exclude: [...unitTests.exclude, ...ownModuleGraph], isolate: false } },
      { test: { ...unitTests, name: 'cloud calls', include: ownModuleGraph } },
    ],
  },
})
