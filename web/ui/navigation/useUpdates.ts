// The update controller as React state: the current status, whether a finished check
// found nothing, the last install error and whether an install call runs.
import { useCallback, useEffect, useRef, useState } from 'react'
import type { UpdateButtonId } from '../../host/services/updatePanel'
import type { InstallResult, UpdateState, UpdateStatus, UpdatesController } from '../../host/services/updates'

export interface UpdatesView {
  status: UpdateStatus | null
  checked: boolean
  installError: string | null
  installing: boolean
  act(button: UpdateButtonId): Promise<void>
}

const CLEARS_CHECKED: readonly UpdateState[] = ['checking', 'downloading', 'ready', 'error']

function outcomeErrorCode(result: InstallResult): string | null {
  if (result.status !== 'error') return null
  return typeof result.code === 'string' ? result.code : 'internal'
}

export function useUpdates(controller: UpdatesController | null | undefined): UpdatesView {
  const [status, setStatus] = useState<UpdateStatus | null>(() => controller?.current() ?? null)
  const [checked, setChecked] = useState(false)
  const [installError, setInstallError] = useState<string | null>(null)
  const [installing, setInstalling] = useState(false)
  const previous = useRef<UpdateState | null>(status?.state ?? null)

  useEffect(() => {
    if (!controller) {
      setStatus(null)
      return
    }
    const take = (next: UpdateStatus) => {
      const before = previous.current
      previous.current = next.state
      setStatus(next)
      setInstallError(null)
      if (before === 'checking' && next.state === 'idle') setChecked(true)
      else if (CLEARS_CHECKED.includes(next.state)) setChecked(false)
    }
    take(controller.current())
    return controller.subscribe(take)
  }, [controller])

  const act = useCallback(
    async (button: UpdateButtonId) => {
      if (!controller) return
      setInstallError(null)
      if (button === 'check' || button === 'cancel') {
        await (button === 'check' ? controller.check() : controller.cancel()).catch(() => {})
        return
      }
      setInstalling(true)
      try {
        setInstallError(outcomeErrorCode(await controller.install()))
      } catch {
        setInstallError('internal')
      } finally {
        setInstalling(false)
      }
    },
    [controller],
  )

  return { status, checked, installError, installing, act }
}
