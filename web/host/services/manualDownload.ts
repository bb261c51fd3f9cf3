// Saves one of the user manuals carried inside the program: the page reads the
// embedded PDF of that language and hands its bytes to the shell's save dialog.
import { isLanguageCode } from '../../engine/i18n/languages'
import type { DesktopBridge } from '../bridge/desktopBridge'
import { toOperationOutcome, type OperationOutcome } from './outcomes'

/** Where the build puts a language's manual, relative to the page. */
export const manualAssetUrl = (language: string) => `./manuals/Vessora-manual-${language}.pdf`
/** The name proposed in the save dialog. */
export const manualFileName = (language: string) => `Stowra-manual-${language}.pdf`

type FetchAsset = (url: string) => Promise<Pick<Response, 'ok' | 'arrayBuffer'>>

async function readAsset(url: string, fetchAsset: FetchAsset): Promise<Uint8Array<ArrayBuffer> | null> {
  try {
    const response = await fetchAsset(url)
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null
  } catch {
    return null
  }
}

export async function saveManual(
  bridge: Pick<DesktopBridge, 'invoke'>,
  language: string,
  fetchAsset: FetchAsset = (url) => fetch(url),
): Promise<OperationOutcome> {
  if (!isLanguageCode(language)) return { status: 'error', code: 'invalid_request' }
  const bytes = await readAsset(manualAssetUrl(language), fetchAsset)
  if (!bytes) return { status: 'error', code: 'not_found' }
  try {
    const reply = await bridge.invoke('file_export', {
      suggestedName: manualFileName(language),
      content: { kind: 'bytes', mediaType: 'application/pdf', bytes },
    })
    return toOperationOutcome(reply)
  } catch {
    // The help page shows outcomes, not exceptions: a bridge that failed outright is an error outcome too.
    return { status: 'error', code: 'internal' }
  }
}
