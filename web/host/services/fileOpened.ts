// Workspace files the host opened from outside (file manager, command line,
// second launch): each announced descriptor is handed to the page's opener.
import { fileDescriptorSchema, type FileDescriptor } from '../contract/hostTypes'
import type { NativePorts } from '../bridge/desktopBridge'

export type OpenSourceText = 'association' | 'drop' | 'second-instance'

export interface OpenedFile {
  descriptor: FileDescriptor
  source: OpenSourceText
}

export function parseOpenedFile(payload: unknown): OpenedFile | null {
  if (typeof payload !== 'object' || payload === null) return null
  const { descriptor, source } = payload as Record<string, unknown>
  const parsed = fileDescriptorSchema.safeParse(descriptor)
  if (!parsed.success) return null
  if (source !== 'association' && source !== 'drop' && source !== 'second-instance') return null
  return { descriptor: parsed.data, source }
}

/** A file handed over from outside that the host could not open: its name and the error code why. */
export interface RefusedFile {
  name: string
  code: string
  limitBytes?: number
}

export function parseRefusedFile(payload: unknown): RefusedFile | null {
  if (typeof payload !== 'object' || payload === null) return null
  const { refused } = payload as Record<string, unknown>
  if (typeof refused !== 'object' || refused === null) return null
  const { name, code, limitBytes } = refused as Record<string, unknown>
  if (typeof name !== 'string' || typeof code !== 'string') return null
  const file: RefusedFile = { name, code }
  if (typeof limitBytes === 'number' && Number.isSafeInteger(limitBytes)) file.limitBytes = limitBytes
  return file
}

/** Subscribes to the host's announcements; the source does not change how a file is opened. */
export function listenForOpenedFiles(
  ports: Pick<NativePorts, 'subscribeFileOpened'>,
  open: (descriptor: FileDescriptor) => void,
  refused: (file: RefusedFile) => void = () => undefined,
): () => void {
  return ports.subscribeFileOpened((payload) => {
    const opened = parseOpenedFile(payload)
    if (opened) {
      open(opened.descriptor)
      return
    }
    const failed = parseRefusedFile(payload)
    if (failed) refused(failed)
  })
}
