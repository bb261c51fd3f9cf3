// The one mount of the page's dialogs: each open dialog of the register is drawn by the connector its
// kind names in the table. Every layer keeps one place in the page, so a dialog left beneath another is
// never moved: a dialog element moved in the page would leave the top layer it was shown in.
import { memo, Suspense } from 'react'
import { dialog_layer, open_dialogs, type PlannerDialog } from '../session/store/dialogs'
import { ProjectUnitSystem } from '../ui/kit/measurements'
import { useLanguage } from '../ui/kit/useLanguage'
import { usePlanner } from '../ui/kit/usePlanner'
import { DIALOG_TABLE } from './dialogTable'

const LAYERS = ['page', 'fleet', 'workspace-file', 'unsaved-changes', 'replace-copy'] as const

function HostedDialog({ dialog }: { dialog: PlannerDialog }) {
  const entry = DIALOG_TABLE[dialog.kind]
  if (entry === 'inPlace') return null
  const Connector = entry.connector
  return <Suspense fallback={null}>{entry.projectUnits ? <ProjectUnitSystem><Connector /></ProjectUnitSystem> : <Connector />}</Suspense>
}

// The dialogs draw again when the register or what they read changes, not with the frame around them.
export const DialogHost = memo(function DialogHost() {
  useLanguage()
  const front = usePlanner((s) => s.view.dialog)
  const beneath = usePlanner((s) => s.view.dialogsBeneath)
  const open = open_dialogs({ dialog: front, dialogsBeneath: beneath })
  return (
    <>
      {LAYERS.map((layer) => {
        const dialog = open.find((d) => dialog_layer(d.kind) === layer)
        return dialog ? <HostedDialog key={layer} dialog={dialog} /> : null
      })}
    </>
  )
})
