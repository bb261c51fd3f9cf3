// The workspace file duties of the page in one mount: the unsaved-changes question, the guarded open the menu's "Open…" runs, the question before unloading where the
// host has no close handshake, and the workspace file actions other screens call through
// `useWorkspaceFileActions` (project files and exports are the kit's `useProjectFiles`). The save, unlock
// and file panels are the dialog host's; they read what the host says of keys through `useFileKeyHost`.
import { createContext, useCallback, useContext, useEffect, useMemo, type ReactNode } from 'react'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { FileDescriptorLike, FlowOutcome } from '../../session/files/fileFlows'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { UnsavedChangesDialog } from './UnsavedChangesDialog'
import type { LeaveReason } from '../../session/files/unsavedChanges'
import { useUnsavedChangesGuard, type GuardAnswer } from './useUnsavedChangesGuard'


export interface WorkspaceFileActions {
  /** Asks about unsaved changes, then picks a workspace file through the host's dialog. */
  open(): Promise<FlowOutcome>
  save(): void
  saveAs(): void
  /** The unsaved-changes question; "proceed" once saved, discarded or when nothing is unsaved. */
  guard(reason: LeaveReason, target?: string | null): Promise<'proceed' | 'cancel'>
  /** The full answer of the question, for callers that tell a save from a discard (the close handshake). */
  confirmLeave(reason: LeaveReason, target?: string | null): Promise<GuardAnswer>
  /** Opens a file the host described (files handed over from outside); the caller asked the guard. */
  openDescriptor(descriptor: FileDescriptorLike): Promise<FlowOutcome>
  saveForLeave(): Promise<FlowOutcome>
}

const Context = createContext<WorkspaceFileActions | null>(null)

export function useWorkspaceFileActions(): WorkspaceFileActions {
  const actions = useContext(Context)
  if (!actions) throw new Error('useWorkspaceFileActions needs WorkspaceFiles.')
  return actions
}

/** What the host says of keys, for the save panel's key choice. */
export interface FileKeyHost {
  keyConfigured: boolean
  codecCarriesKey: boolean
}

const KeyHostContext = createContext<FileKeyHost>({ keyConfigured: false, codecCarriesKey: false })

export function useFileKeyHost(): FileKeyHost {
  return useContext(KeyHostContext)
}

export interface WorkspaceFilesProps {
  /** The host asks the page before closing: no page-level question before unloading then. */
  hostClose: boolean
  keyConfigured?: boolean
  codecCarriesKey?: boolean
  children?: ReactNode
}

function leaveOutcome(outcome: FlowOutcome): OperationOutcome {
  if (outcome.status === 'saved') return { status: 'ok', delivery: 'durable' }
  if (outcome.status === 'cancelled') return { status: 'cancelled' }
  return { status: 'error', code: outcome.status === 'error' ? outcome.code : 'internal' }
}

export function WorkspaceFiles({ hostClose, keyConfigured = false, codecCarriesKey = false, children }: WorkspaceFilesProps) {
  const store = usePlannerStore()
  const controller = store.controller
  const recovery = usePlanner((s) => s.recovery)

  const guardHook = useUnsavedChangesGuard({
    dirty: () => !controller.clean(),
    save: async () => leaveOutcome(await controller.saveForLeave()),
  })
  const { confirm } = guardHook

  const guard = useCallback(async (reason: LeaveReason, target?: string | null) => ((await confirm(reason, target ?? null)).decision === 'proceed' ? 'proceed' : 'cancel'), [confirm])

  const open = useCallback(async (): Promise<FlowOutcome> => {
    if (controller.getState().busy) return { status: 'cancelled' }
    if ((await confirm('open')).decision !== 'proceed') return { status: 'cancelled' }
    return controller.open(true)
  }, [confirm, controller])

  const actions = useMemo<WorkspaceFileActions>(
    () => ({
      open,
      save: () => controller.requestSave(false),
      saveAs: () => controller.requestSave(true),
      guard,
      confirmLeave: (reason, target) => confirm(reason, target ?? null),
      openDescriptor: (descriptor) => controller.openDescriptor(descriptor),
      saveForLeave: () => controller.saveForLeave(),
    }),
    [open, guard, confirm, controller],
  )

  // The menu's "Open…" and its shortcut ask about unsaved changes through this open.
  useEffect(() => store.provide_workspace_open(() => void open()), [store, open])

  useEffect(() => {
    if (hostClose) return
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (!controller.blocksUnload()) return
      event.preventDefault()
      event.returnValue = ''
    }
    window.addEventListener('beforeunload', beforeUnload)
    return () => window.removeEventListener('beforeunload', beforeUnload)
  }, [controller, hostClose])

  const keyHost = useMemo(() => ({ keyConfigured, codecCarriesKey }), [keyConfigured, codecCarriesKey])
  return (
    <Context.Provider value={actions}>
      <KeyHostContext.Provider value={keyHost}>{children}</KeyHostContext.Provider>
      <UnsavedChangesDialog state={guardHook.state} fileName={controller.hasFile() ? recovery.fileName : null} onSave={() => void guardHook.save()} onDiscard={guardHook.discard} onCancel={guardHook.cancel} />
    </Context.Provider>
  )
}
