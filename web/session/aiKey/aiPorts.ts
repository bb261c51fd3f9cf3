// What the AI features of the store are built on: the page's AI transport, the credential port of the AI
// key, and, where a test runs without module workers or a canvas, the proposal run and the document reader.
import type { ProposalInput } from '../../engine/solvers/applyProposal'
import type { ImportDocument } from '../../engine/io/importDocument'
import type { DocumentFile } from '../../engine/io/readImportDocument'
import type { CommandOutcome, CredentialStatus } from '../../host/contract/hostTypes'
import type { AiTransport } from '../../host/services/aiTransport'
import type { ProposalReply } from '../workers/personalAiProtocol'

/** The credential port's part the store uses: the status, its changes, and the two key actions. */
export interface AiKeyPort {
  credential(): CredentialStatus
  subscribe(callback: (status: CredentialStatus) => void): () => void
  setCredential(secret: string, remember: boolean): Promise<CommandOutcome<CredentialStatus>>
  removeCredential(): Promise<CommandOutcome<CredentialStatus>>
}

export interface AiPorts {
  /** The installed transport, read at each request: none before the credential port installs it. */
  transport(): AiTransport | null
  key: AiKeyPort | null
  runProposal?: (input: ProposalInput, signal: AbortSignal) => Promise<ProposalReply>
  readDocument?: (file: DocumentFile, signal: AbortSignal) => Promise<ImportDocument>
  randomUUID?: () => string
}
