// The second factors of a cloud session as the panel reads them, which of them may be removed, and the
// line a failed second-factor call shows.
import { msg } from '../../engine/i18n/messages'
import { CloudError } from '../../host/contract/cloudError'
import type { CloudSessionValue } from '../../host/contract/cloudSessionValue'

export interface Factor {
  id: string
  factorType: string
  status: string
  friendlyName?: string
}

export function mfaOf(session: CloudSessionValue): { required: boolean; factors: Factor[] } {
  const mfa = session.mfa as { required?: unknown; currentLevel?: unknown; factors?: unknown } | undefined
  const factors = Array.isArray(mfa?.factors) ? (mfa.factors as Factor[]).filter((f) => typeof f?.id === 'string') : []
  // A session already at the second level has answered the requirement.
  return { required: mfa?.required === true && mfa.currentLevel !== 'aal2', factors }
}

const isVerifiedTotp = (factor: Factor) => factor.factorType === 'totp' && factor.status === 'verified'

/** The verified authenticators, the ones a code can be checked against. */
export function verifiedTotpOf(factors: readonly Factor[]): Factor[] {
  return factors.filter(isVerifiedTotp)
}

/** The only authenticator stays while factors of other kinds are enabled: this interface could not manage them. */
export function removable(factor: Factor, factors: readonly Factor[]): boolean {
  const verified = factors.filter((f) => f.status === 'verified')
  return !(isVerifiedTotp(factor) && verifiedTotpOf(factors).length === 1 && verified.length > 1)
}

export function secondFactorFailure(error: unknown, verifying: boolean): string {
  if (error instanceof CloudError) {
    if (error.code === 'mfa_unsupported_factor') return msg('Сначала настройте другой TOTP-аутентификатор: другие включённые факторы этот интерфейс не поддерживает.')
    if (error.code === 'mfa_invalid_code' || (verifying && error.status === 400)) return msg('Не удалось проверить код. Проверьте код и время на устройстве.')
  }
  return msg('Не удалось изменить двухфакторную защиту. Попробуйте позже.')
}
