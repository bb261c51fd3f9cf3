// The row and column bound of a workbook's sheets, read from the sheet XML itself before the
// spreadsheet library sees the file. The library builds every row of every sheet before anything can
// be counted: a sheet of two million one-cell rows fits the archive guard yet takes gigabytes and
// half a minute to build. Scanning the inflated XML for row and cell references stops at the first
// one past the limit, having built nothing.
import { PlannerError } from '../core/messages'
import { XLSX_TOO_LARGE } from './messages'

/** A sheet part of the workbook archive; every one is loaded by the library, so every one is bounded. */
export function is_sheet_part(name: string): boolean {
  return /^xl\/worksheets\/[^/]+\.xml$/i.test(name)
}

/** Column letters ("A", "CW") as a 1-based number. */
function columnNumber(letters: string): number {
  let n = 0
  for (const ch of letters.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64)
  return n
}

// A row or cell start tag, with the reference attribute when it has one.
const TAG = /<(?:\w+:)?(row|c)\b([^>]*)>?/g
const REFERENCE = /\br="([A-Za-z]*)(\d*)"/
/** Longer than any row or cell tag; an unclosed '<' further back is not waited for. */
const MAX_TAG = 4_096

/** Feeds the sheet XML in pieces; throws "Table too large" at the first row or column past the bounds. */
export class SheetBoundScanner {
  private pending = ''
  private row = 0
  private column = 0

  constructor(
    private readonly maxRows: number,
    private readonly maxColumns: number,
    private readonly tooLarge: string = XLSX_TOO_LARGE,
  ) {}

  push(text: string): void {
    const data = this.pending + text
    // A tag cut by the end of this piece is kept for the next one.
    const open = data.lastIndexOf('<')
    const cut = open !== -1 && data.indexOf('>', open) === -1 && data.length - open <= MAX_TAG ? open : data.length
    this.scan(data.slice(0, cut))
    this.pending = data.slice(cut)
  }

  finish(): void {
    this.scan(this.pending)
    this.pending = ''
  }

  private scan(text: string): void {
    TAG.lastIndex = 0
    for (let match = TAG.exec(text); match; match = TAG.exec(text)) {
      const reference = REFERENCE.exec(match[2] ?? '')
      if (match[1] === 'row') {
        const number = reference?.[2] ? Number(reference[2]) : this.row + 1
        this.row = number
        this.column = 0
        if (number > this.maxRows) throw new PlannerError(this.tooLarge)
      } else {
        const number = reference?.[1] ? columnNumber(reference[1]) : this.column + 1
        this.column = number
        if (number > this.maxColumns) throw new PlannerError(this.tooLarge)
      }
    }
  }
}
