// The logo upload: any PNG, JPEG or WebP file within the limits becomes a stored PNG logo,
// re-rasterised by the page so no original bytes (metadata, other chunks) reach the workspace.
import { msg } from '../../engine/i18n/messages'
import { image_dimensions, MAX_LOGO_BYTES, stored_logo_size } from '../../engine/workspace/companyProfile'
import { COMPANY_PROFILE_INVALID, WorkspaceError } from '../../engine/workspace/messages'

export const LOGO_TOO_LARGE = msg('Логотип должен быть не больше 256 КБ.')
export const LOGO_WRONG_TYPE = msg('Выберите логотип PNG, JPEG или WebP. SVG не поддерживается.')
export const LOGO_BAD_DIMENSIONS = msg('Неверный логотип или размеры больше 2048 × 2048 пикселей.')
export const LOGO_PROCESSED_TOO_LARGE = msg('Обработанный логотип должен быть не больше 256 КБ.')

const LOGO_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp'])

export interface LogoFile {
  name: string
  type: string
  size: number
  arrayBuffer(): Promise<ArrayBuffer>
}

/** Decodes the image and draws it unscaled as a PNG data URL; the browser provides it. */
export interface LogoRasteriser {
  rasterise(file: LogoFile, width: number, height: number): Promise<string>
}

/** A stored logo from the file, or a WorkspaceError with the user's message. */
export async function prepare_logo(file: LogoFile, rasteriser: LogoRasteriser): Promise<string> {
  if (file.size < 1 || file.size > MAX_LOGO_BYTES) throw new WorkspaceError(LOGO_TOO_LARGE)
  if (!LOGO_TYPES.has(file.type) || /\.svgz?$/i.test(file.name)) throw new WorkspaceError(LOGO_WRONG_TYPE)
  const bytes = new Uint8Array(await file.arrayBuffer())
  // The size is read again from the bytes: the file may have changed since it was chosen.
  if (bytes.length < 1 || bytes.length > MAX_LOGO_BYTES) throw new WorkspaceError(LOGO_TOO_LARGE)
  const size = image_dimensions(bytes, file.type)
  if (!size) throw new WorkspaceError(LOGO_BAD_DIMENSIONS)
  const url = await rasteriser.rasterise(file, size.width, size.height)
  if (stored_logo_size(url) === null) throw new WorkspaceError(LOGO_PROCESSED_TOO_LARGE)
  return url
}

/** The browser's rasteriser: the decoded image must have the header's size, then it is drawn 1:1. */
export const canvasLogoRasteriser: LogoRasteriser = {
  async rasterise(file, width, height) {
    const bytes = await file.arrayBuffer()
    let bitmap: ImageBitmap
    try {
      bitmap = await createImageBitmap(new Blob([bytes], { type: file.type }))
    } catch {
      throw new WorkspaceError(COMPANY_PROFILE_INVALID)
    }
    try {
      if (bitmap.width !== width || bitmap.height !== height) throw new WorkspaceError(COMPANY_PROFILE_INVALID)
      const canvas = document.createElement('canvas')
      canvas.width = width
      canvas.height = height
      const context = canvas.getContext('2d')
      if (!context) throw new WorkspaceError(COMPANY_PROFILE_INVALID)
      context.drawImage(bitmap, 0, 0)
      return canvas.toDataURL('image/png')
    } finally {
      bitmap.close()
    }
  },
}

/**
 * Only the latest logo choice may set the logo: each choice (or removal) takes a new ticket, and
 * a preparation still running for an older ticket is discarded when it ends.
 */
export class LatestChoice {
  private ticket = 0
  begin(): number {
    return ++this.ticket
  }
  /** Discards every choice still running, as removing the logo does. */
  cancel(): void {
    this.ticket++
  }
  isCurrent(ticket: number): boolean {
    return ticket === this.ticket
  }
}
