// Types of fonts.mjs for the Vite configuration.
import type { Plugin } from 'vite'
export function writeFonts(webDir: string): void
export function bundledFonts(webDir: string): Plugin
