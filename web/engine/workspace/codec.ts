// The page's own workspace file codec as one value, for the places that take a codec (the desktop shell
// until its vault-aware codec exists, plan sharing, tests).
import { decode_workspace_file, encode_workspace_file, probe_workspace_envelope } from './envelope'

export const pageWorkspaceCodec = Object.freeze({
  encode: encode_workspace_file,
  decode: decode_workspace_file,
  probe: probe_workspace_envelope,
})

export type WorkspaceCodec = typeof pageWorkspaceCodec
