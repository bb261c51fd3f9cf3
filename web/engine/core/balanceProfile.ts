// The container balance profile record of a body, its built-in reference and the messages validation reports for it.

import { is_sea_container } from './catalogue'
import { CTU_PROFILE_SEA_ONLY, INVALID_BALANCE_PROFILE, TARE_CENTER_OUTSIDE } from './messages'
import { isStorableText } from './textRules'
import { z } from './zodSetup'

const coordinate = z.number().min(0).max(1000000).nullable()
const percent = (min: number, max: number) => z.number().min(min).max(max).nullable()

const common = {
  version: z.literal(1),
  tareWeight: z.number().min(0).max(1000000).nullable(),
  tareCenter: z.strictObject({ x: coordinate, y: coordinate, z: coordinate }),
}

export const BalanceLimitsSchema = z.strictObject({
  longitudinalOffsetPercent: percent(0, 50),
  transverseOffsetPercent: percent(0, 50),
  verticalCenterPercent: percent(0, 100),
  halfMassPercent: percent(50, 100),
})

export const ContainerBalanceProfileSchema = z.discriminatedUnion('profile', [
  z.strictObject({ ...common, profile: z.literal('ctu-2014') }),
  z.strictObject({
    ...common,
    profile: z.literal('custom'),
    reference: z.string().max(500).refine(isStorableText),
    limits: BalanceLimitsSchema,
  }),
])

export type BalanceLimits = z.infer<typeof BalanceLimitsSchema>
export type ContainerBalanceProfile = z.infer<typeof ContainerBalanceProfileSchema>
export type BalanceProfileKind = ContainerBalanceProfile['profile']

/** The built-in CTU Code 2014 reference: cargo only, never a lifting approval. */
export const CTU_2014_PROFILE = Object.freeze({
  reference: 'CTU Code 2014 · Annex 7 §3.1.4',
  sourceUrl: 'https://unece.org/fileadmin/DAM/trans/doc/2014/wp24/CTU_Code_January_2014.pdf',
  scope: 'cargo-only-reference-not-lifting-approval',
  limits: Object.freeze({
    longitudinalOffsetPercent: 5,
    transverseOffsetPercent: null,
    verticalCenterPercent: null,
    halfMassPercent: 60,
  }) as BalanceLimits,
})

type BodyDimensions = { preset?: unknown; length?: unknown; width?: unknown; height?: unknown }

/** At most one message: none for a valid profile on that body. */
export function balance_profile_messages(profile: unknown, body?: BodyDimensions): string[] {
  const parsed = ContainerBalanceProfileSchema.safeParse(profile)
  if (!parsed.success) return [INVALID_BALANCE_PROFILE]
  if (!body) return []
  if (parsed.data.profile === 'ctu-2014' && !is_sea_container(body)) return [CTU_PROFILE_SEA_ONLY]
  const center = parsed.data.tareCenter
  const pairs: [number | null, unknown][] = [
    [center.x, body.length],
    [center.y, body.width],
    [center.z, body.height],
  ]
  for (const [value, dimension] of pairs) {
    if (typeof dimension !== 'number' || !Number.isFinite(dimension)) return [TARE_CENTER_OUTSIDE]
    if (value !== null && value > dimension) return [TARE_CENTER_OUTSIDE]
  }
  return []
}

export function default_balance_profile(profile: BalanceProfileKind = 'ctu-2014'): ContainerBalanceProfile {
  const base = { version: 1 as const, tareWeight: null, tareCenter: { x: null, y: null, z: null } }
  if (profile === 'ctu-2014') return { ...base, profile }
  return {
    ...base,
    profile,
    reference: '',
    limits: { longitudinalOffsetPercent: null, transverseOffsetPercent: null, verticalCenterPercent: null, halfMassPercent: null },
  }
}
