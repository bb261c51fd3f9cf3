// Whether the save panel offers to put the AI key into the file. The key may only travel inside an
// encrypted file, and only through the vault-aware codec, which hands it to the host's secret encoder
// without the page ever holding it; a page codec that cannot do so never offers the choice.
export interface KeyChoiceContext {
  encrypt: boolean
  /** A key is set for this app (the credential status says configured). */
  keyConfigured: boolean
  /** The open workspace's file already carries its key. */
  fileCarriesKey: boolean
  /** The workspace codec encodes with the key through the host. */
  codecCarriesKey: boolean
}

export function key_choice_offered(context: KeyChoiceContext): boolean {
  return context.codecCarriesKey && context.encrypt && (context.keyConfigured || context.fileCarriesKey)
}
