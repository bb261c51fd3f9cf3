// The plan links dialog as store state and intents: the links listed so far, where the next page starts,
// the project read from a file on this device, the operation under way, the link just made and the message
// line. The publication and its prepared request live exactly as long as the dialog is open; an opening
// counter makes every reply of an earlier opening (or of a closed dialog) land nowhere.
import type { Plan, Project } from '../../engine/core'
import type { CompanyProfile } from '../../engine/workspace'
import { base64url } from '../../engine/workspace/base64'
import type { WorkspaceCodec } from '../../engine/workspace/codec'
import type { ProjectFileSource } from '../../engine/io/projectFile'
import type { LinkPublication } from './linkPublication'
import { read_local_plan_file } from './localPlanFile'
import type { PlanLinks } from './planLinks'
import { build_shared_plan } from './sharedPlan'
import { linkPageOf, mergeLinks, type ShareLink } from './shareLinks'
import { check_share_password, share_password_proof } from './sharePasswordProof'

export type PlanLinksLine = { kind: 'created' } | { kind: 'noAddress' } | { kind: 'extended' } | { kind: 'revoked' } | { kind: 'failed'; error: unknown }

export interface PlanLinksState {
  /** The organization the dialog is open for; null while it is closed. */
  organization: string | null
  links: ShareLink[]
  nextBefore: { createdAt: string; id: string } | null
  /** The first page of links arrived: only then may a link be made. */
  loaded: boolean
  busy: boolean
  line: PlanLinksLine | null
  /** The link just made, with the password it was protected by (shown once, never stored elsewhere). */
  created: { url: string | null; password: string | null } | null
  /** A request was sent whose outcome is not known: closing now asks first. */
  pending: boolean
  /** The project read from a file on this device, and a protected file waiting for its password. */
  fromFile: { project: Project; plan: Plan } | null
  locked: ProjectFileSource | null
}

export const CLOSED_PLAN_LINKS: PlanLinksState = {
  organization: null,
  links: [],
  nextBefore: null,
  loaded: false,
  busy: false,
  line: null,
  created: null,
  pending: false,
  fromFile: null,
  locked: null,
}

/** What to publish, as the dialog's options chose it. */
export interface LinkRequest {
  actorId: string
  project: Project
  plan: Plan
  branding: CompanyProfile | undefined
  includeNotes: boolean
  /** The interface language: the shared plan's language when the project names none. */
  language: string
  /** The link's password, or null for an unprotected link. */
  password: string | null
  expiryDays: number
}

export interface PlanLinksDialogDeps {
  links: PlanLinks
  state(): PlanLinksState
  set(patch: Partial<PlanLinksState>): void
  randomUUID(): string
  now(): number
}

export function createPlanLinksDialog(deps: PlanLinksDialogDeps) {
  const { links, state } = deps
  let opening = 0
  let publication: LinkPublication | null = null

  // Runs one operation of the current opening; its failure goes to the message line.
  async function act(work: (live: () => boolean) => Promise<void>): Promise<void> {
    const at = opening
    const live = () => at === opening
    deps.set({ busy: true, line: null })
    try {
      await work(live)
    } catch (error) {
      if (live()) deps.set({ line: { kind: 'failed', error } })
    } finally {
      if (live()) deps.set({ busy: false })
    }
  }

  async function reload(live: () => boolean): Promise<void> {
    const organization = state().organization
    if (organization === null) return
    const page = linkPageOf(await links.list(organization))
    if (live()) deps.set({ links: page.links, nextBefore: page.nextBefore, loaded: true })
  }

  return {
    /** Opens the dialog for an organization (again when it changes): a fresh publication, then the newest links. */
    open(organization: string, origin: string): Promise<void> {
      opening += 1
      publication = links.publication(organization, origin)
      deps.set({ ...CLOSED_PLAN_LINKS, organization })
      return act(reload)
    },
    /** Closing forgets the prepared request and everything shown. */
    close(): void {
      opening += 1
      publication = null
      deps.set(CLOSED_PLAN_LINKS)
    },
    /** An option changed: the message of the last operation no longer speaks of what the dialog shows. */
    dismiss_line(): void {
      if (state().line !== null && !state().busy) deps.set({ line: null })
    },
    show_earlier: () =>
      act(async (live) => {
        const { organization, nextBefore } = state()
        if (organization === null || !nextBefore) return
        const page = linkPageOf(await links.list(organization, nextBefore))
        if (live()) deps.set({ links: mergeLinks(state().links, page.links), nextBefore: page.nextBefore })
      }),
    /** Reads the project to publish from a file; a protected file waits for its password. */
    read_file: (file: ProjectFileSource, password: string | undefined, codec: Pick<WorkspaceCodec, 'decode' | 'probe'>) =>
      act(async (live) => {
        deps.set({ fromFile: null })
        const read = await read_local_plan_file(file, password, { codec, randomUUID: deps.randomUUID, now: deps.now })
        if (!live()) return
        deps.set({ locked: read.kind === 'password' ? file : null, ...(read.kind === 'plan' ? { fromFile: { project: read.project, plan: read.plan } } : {}) })
      }),
    /** Publishes a view link; a retry after an unknown outcome resends the very request prepared first. */
    create: (request: LinkRequest) =>
      act(async (live) => {
        const current = publication
        if (!current) return
        const { project, plan, password } = request
        try {
          const result = await current.publish(async () => {
            // Checked before anything is derived or sent.
            if (password !== null) check_share_password(password)
            const snapshot = build_shared_plan(
              { ...project, documentLanguage: project.documentLanguage ?? (request.language as Project['documentLanguage']) },
              plan,
              request.branding,
              { includeNotes: request.includeNotes },
            )
            return {
              expectedActorId: request.actorId,
              clientKey: deps.randomUUID(),
              token: base64url(globalThis.crypto.getRandomValues(new Uint8Array(32))),
              snapshot,
              expiryDays: request.expiryDays,
              ...(password !== null ? { password: await share_password_proof(password) } : {}),
            }
          })
          if (live()) deps.set({ created: { url: result.url, password }, line: { kind: result.url === null ? 'noAddress' : 'created' } })
        } finally {
          if (live()) deps.set({ pending: current.pending })
          if (!current.pending) await reload(live).catch(() => {})
        }
      }),
    extend: (id: string, actorId: string, expiryDays: number) =>
      act(async (live) => {
        const organization = state().organization
        if (organization === null) return
        await links.extend(organization, id, actorId, expiryDays)
        if (live()) deps.set({ line: { kind: 'extended' } })
        await reload(live)
      }),
    revoke: (id: string, actorId: string) =>
      act(async (live) => {
        const organization = state().organization
        if (organization === null) return
        await links.revoke(organization, id, actorId)
        if (live()) deps.set({ line: { kind: 'revoked' } })
        await reload(live)
      }),
  }
}
