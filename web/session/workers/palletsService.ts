// The pallet worker's one message handler, apart from the worker global so that tests can drive it: it
// switches the translations to the request's language (without storing the choice), builds the pallets
// and ends every request with exactly one reply. The project is the builder's to check: validation
// refuses a malformed one.

import type { Project } from '../../engine/core/model'
import { i18n } from '../../engine/i18n'
import { build_pallets } from '../../engine/solvers/palletBuild'
import { PALLET_NAME } from '../../engine/solvers/palletTexts'
import { parse_pallets_request, PALLETS_FAILED, type PalletsReply } from './palletsProtocol'

async function answer(data: unknown): Promise<PalletsReply> {
  let request
  try {
    request = parse_pallets_request(data)
  } catch {
    // A malformed message is the page's fault; its schema text means nothing to the user.
    return { error: PALLETS_FAILED }
  }
  if (request.language !== undefined) await i18n.set_language(request.language, false, false)
  const palletName = (n: number) => i18n.translate_current(PALLET_NAME, { p0: n })
  return { result: build_pallets(request.project as Project, request.options, { palletName }) }
}

/** Handles one posted message; `post` receives the one reply. */
export async function handle_pallets_message(data: unknown, post: (reply: PalletsReply) => void): Promise<void> {
  let reply: PalletsReply
  try {
    reply = await answer(data)
  } catch (error) {
    reply = { error: error instanceof Error && error.message !== '' ? error.message : PALLETS_FAILED }
  }
  post(reply)
}
