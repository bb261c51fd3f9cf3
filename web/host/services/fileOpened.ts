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

/** Subscribes to the host's announcements; the source does not change how a file is opened. */
export function listenForOpenedFiles(
  ports: Pick<NativePorts, 'subscribeFileOpened'>,
  open: (descriptor: FileDescriptor) => void,
): () => void {
  return ports.subscribeFileOpened((payload) => {
    const opened = parseOpenedFile(payload)
    if (opened) open(opened.descriptor)
  })
}
