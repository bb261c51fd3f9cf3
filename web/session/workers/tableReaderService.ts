// What the table reader worker does with one message: the workbook's rows, or the refusal's text.
import { read_xlsx_rows } from '../../engine/io/xlsxRows'
import { TABLE_READ_FAILED } from '../../engine/io/messages'

export type WorkbookReply = { rows: string[][] } | { error: string }

export async function read_workbook_message(data: unknown): Promise<WorkbookReply> {
  if (!(data instanceof Uint8Array)) return { error: TABLE_READ_FAILED }
  try {
    return { rows: await read_xlsx_rows(data) }
  } catch (error) {
    // Only the engine's own refusals carry a text for the user; anything else is a failed read.
    return { error: error instanceof Error && error.name === 'PlannerError' && error.message ? error.message : TABLE_READ_FAILED }
  }
}
