// The workspace file codec as one value, for the places that take a codec (the workspace controller,
// plan sharing, tests): the page's own, or the desktop's, which hands files that carry the AI key to the
// host so that the key never reaches the page.
import { decode_workspace_file, encode_workspace_file, probe_workspace_envelope, type DecodedWorkspace, type EncodeOptions, type EnvelopeHead } from './envelope'
import type { WorkspaceSnapshot } from './snapshot'

/** What became of a key that came with a file, once the workspace was restored. */
export interface KeySettlement {
  credentialImported: boolean
  credential: { storage: string } | null
  /** The code of a keep that failed; the workspace stays open. */
  credentialError?: string
}

/** A key the host holds back until the workspace it came with has been restored: kept once, or dropped. */
export interface StagedKey {
  commit(): Promise<KeySettlement>
  abort(): Promise<void>
}

export interface DecodedWorkspaceFile extends DecodedWorkspace {
  credentialImported?: boolean
  credential?: { storage: string } | null
  staged?: StagedKey
}

export interface WorkspaceCodec {
  encode(snapshot: WorkspaceSnapshot, options?: EncodeOptions): Promise<string>
  decode(text: string, password?: string): Promise<DecodedWorkspaceFile>
  probe(text: string): EnvelopeHead
  /** The codec can put the AI key into a protected file (through the host). */
  readonly carriesKey?: boolean
}

export const pageWorkspaceCodec: WorkspaceCodec = Object.freeze({
  encode: encode_workspace_file,
  decode: decode_workspace_file,
  probe: probe_workspace_envelope,
})
