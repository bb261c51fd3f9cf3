// The host contract this page speaks and the rule that decides which hosts it accepts.
import { HOST_CONTRACT } from '../../generated/identity'

// The page is built with the shell of its own build: both speak one contract.
export const PAGE_CONTRACT = HOST_CONTRACT

const VERSION_FORM = /^(\d+)\.(\d+)\.(\d+)$/

function parseContract(text: unknown): [number, number, number] | null {
  if (typeof text !== 'string') return null
  const match = VERSION_FORM.exec(text)
  if (!match) return null
  const parts = [Number(match[1]), Number(match[2]), Number(match[3])]
  if (!parts.every(Number.isSafeInteger)) return null
  return parts as [number, number, number]
}

// A host is accepted when it has the page's major version and offers at least
// the page's minor and patch: newer minors only add to the contract.
export function isContractCompatible(host: unknown, page: string = PAGE_CONTRACT): boolean {
  const h = parseContract(host)
  const p = parseContract(page)
  if (!h || !p) return false
  if (h[0] !== p[0]) return false
  return h[1] > p[1] || (h[1] === p[1] && h[2] >= p[2])
}
