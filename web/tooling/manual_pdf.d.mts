// Types of manual_pdf.mjs for the tests.
export const LIBERATION_DIR: string
export interface ManualFonts {
  readonly latin: { regular: string; bold: string }
  readonly cjk: unknown
}
export function loadManualFonts(webDir: string, liberationDir?: string): ManualFonts
export function renderManualPdf(options: { source: string; language: string; fonts: ManualFonts; date?: Date }): Uint8Array
