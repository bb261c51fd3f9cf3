// Types of manuals.mjs for the Vite configuration and the tests.
import type { Plugin } from 'vite'
export function manualAssetPath(language: string): string
export function manualSources(webDir: string): { language: string; file: string }[]
export function buildManuals(webDir: string): { language: string; fileName: string; bytes: Uint8Array }[]
export function bundledManuals(webDir: string): Plugin
