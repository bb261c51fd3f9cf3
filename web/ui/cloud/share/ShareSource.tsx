// What the plan links dialog publishes from: the open project, or a project read from a workspace or
// project file on this device (a protected one asks for its password first).
import { useRef, useState } from 'react'
import { t } from '../../../engine/i18n'
import type { WorkspaceCodec } from '../../../engine/workspace/codec'
import { Button } from '../../kit/Button'
import { usePlanner, usePlannerStore } from '../../kit/usePlanner'
import { SHARE } from './shareDialogTexts'
import { Checkbox } from '../../kit/Checkbox'

export type ShareSourceKind = 'current' | 'file'

export interface ShareSourceProps {
  source: ShareSourceKind
  onSource(source: ShareSourceKind): void
  codec: Pick<WorkspaceCodec, 'decode' | 'probe'>
}

export function ShareSource({ source, onSource, codec }: ShareSourceProps) {
  const store = usePlannerStore()
  const dialog = store.cloud.links
  const { busy, fromFile, locked } = usePlanner((s) => s.cloud.links)
  const [filePassword, setFilePassword] = useState('')
  const fileInput = useRef<HTMLInputElement>(null)

  const readFile = async (file: Parameters<typeof dialog.read_file>[0], given: string | undefined) => {
    await dialog.read_file(file, given, codec)
    // The file's password is dropped once it opened the file; a wrong one stays to be corrected.
    if (store.getState().cloud.links.fromFile) setFilePassword('')
  }

  return (
    <>
      <fieldset className="share-plan__source">
        <Checkbox type="radio" label={t(SHARE.currentProject)} name="share-source" checked={source === 'current'} onChange={() => onSource('current')} />
        <Checkbox type="radio" label={t(SHARE.fromFile)} name="share-source" checked={source === 'file'} onChange={() => onSource('file')} />
      </fieldset>
      {source === 'file' ? (
        <div className="share-plan__row">
          <Button size="sm" disabled={busy} onClick={() => fileInput.current?.click()}>
            {t(SHARE.chooseFile)}
          </Button>
          <input
            ref={fileInput}
            type="file"
            accept=".json"
            hidden
            data-testid="share-file"
            onChange={(e) => {
              const file = e.currentTarget.files?.[0]
              e.currentTarget.value = ''
              if (file) void readFile(file, undefined)
            }}
          />
          {fromFile ? <strong data-testid="share-file-project">{fromFile.project.name}</strong> : null}
        </div>
      ) : null}
      {source === 'file' && locked ? (
        <div className="share-plan__row">
          <input className="input" type="password" autoComplete="off" aria-label={t(SHARE.filePassword)} value={filePassword} onChange={(e) => setFilePassword(e.target.value)} />
          <Button size="sm" disabled={busy || filePassword === ''} onClick={() => void readFile(locked, filePassword)}>
            {t(SHARE.open)}
          </Button>
        </div>
      ) : null}
    </>
  )
}
