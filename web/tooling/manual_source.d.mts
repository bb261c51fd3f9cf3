// Types of manual_source.mjs for the tests.
export interface Span {
  text: string
  bold: boolean
}
export type Block =
  | { kind: 'heading'; level: 1 | 2 | 3; spans: Span[] }
  | { kind: 'paragraph'; spans: Span[] }
  | { kind: 'list'; ordered: boolean; items: Span[][] }
export function parseInline(text: string): Span[]
export function parseManual(source: string): Block[]
export function manualOutline(blocks: Block[]): string[]
export function spansText(spans: Span[]): string
