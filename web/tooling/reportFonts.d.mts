// Types of reportFonts.mjs for the Vite configuration and the tests.
import type { Plugin } from 'vite'
export const REPORT_FONT_FILES: readonly string[]
export function mergeSlices(slices: { font: Uint8Array; ranges: [number, number][] }[]): Uint8Array
export const DEJAVU_DIR: string
export function reportFonts(webDir: string, liberationDir?: string, dejavuDir?: string): Map<string, Uint8Array>
export function bundledReportFonts(webDir: string): Plugin
