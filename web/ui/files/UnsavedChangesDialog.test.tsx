import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import type { LeaveReason } from '../../session/files/unsavedChanges'
import { UnsavedChangesDialog } from './UnsavedChangesDialog'

function shown(reason: LeaveReason, target: string | null, fileName: string | null): string {
  const html = renderToStaticMarkup(
    <UnsavedChangesDialog state={{ phase: 'asking', reason, target }} fileName={fileName} onSave={() => {}} onDiscard={() => {}} onCancel={() => {}} />,
  )
  // The dialog's words in reading order, without markup.
  return html
    .replace(/<[^>]+>/g, '\n')
    .split('\n')
    .map((s) => s.trim())
    .filter(Boolean)
    .join(' | ')
}

describe('the unsaved-changes question', () => {
  it.each([
    {
      why: 'the latest cloud copy',
      reason: 'cloud-copy',
      target: null,
      file: null,
      want: ['Open the cloud copy?', 'The cloud copy will replace the current workspace, and it has changes that are not in your file.', 'File | Untitled | Will be opened | Cloud copy'],
    },
    {
      why: 'a cloud history version',
      reason: 'cloud-copy',
      target: '3',
      file: '/home/ann/Harbour.stowra',
      want: ['Open the cloud copy?', 'File | Harbour.stowra | Will be opened | Cloud version 3'],
    },
    {
      why: 'another file',
      reason: 'open',
      target: 'Other.stowra',
      file: null,
      want: ['Open another file?', 'Opening a file will replace the current workspace, and it has changes that are not in your file.', 'File | Untitled | Will be opened | Other.stowra'],
    },
  ] as const)('for $why names what will replace the workspace', ({ reason, target, file, want }) => {
    const text = shown(reason, target, file)
    for (const part of want) expect(text).toContain(part)
    if (reason === 'cloud-copy') expect(text).not.toMatch(/Open another file|Opening a file/)
    expect(text).toContain('Do not save and open')
  })
})
