// Hands the chosen fleet candidate to the shell once at a time: while it checks and commits, the dialog
// cannot close; a refusal or a failure is kept as the dialog's message, a success closes it.
import { useRef, useState } from 'react'
import type { FleetCandidate, FleetSearchResult } from '../../engine/solvers/fleetOptions'
import { FLEET } from './fleetTexts'

export function useFleetApply(onApply: (candidate: FleetCandidate, result: FleetSearchResult) => Promise<boolean>, onClose: () => void) {
  const [applying, setApplying] = useState(false)
  const [message, setMessage] = useState<string | null>(null)
  const applyingNow = useRef(false)

  const apply = async (candidate: FleetCandidate, result: FleetSearchResult) => {
    if (applyingNow.current) return
    applyingNow.current = true
    setApplying(true)
    setMessage(null)
    let applied = false
    try {
      applied = await onApply(candidate, result)
      if (!applied) setMessage(FLEET.notApplied)
    } catch (error) {
      setMessage(error instanceof Error && error.message !== '' ? error.message : FLEET.applyFailed)
    } finally {
      applyingNow.current = false
      setApplying(false)
    }
    if (applied) onClose()
  }

  return { applying, message, apply, clearMessage: () => setMessage(null), isApplying: () => applyingNow.current }
}
