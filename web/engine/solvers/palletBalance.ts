// The load of one pallet brought to the middle of its deck: the whole layout slides toward the deck centre,
// then boxes of equal placed size on one level may exchange places when that moves the centre of gravity
// closer to the middle. Both work on the items in place and leave the steps numbered bottom layer first.

import { oriented_mass_center } from '../core/geometry'
import { TOLERANCE as T } from '../core/limits'
import type { PalletItem, PalletRecord, PalletSpec } from '../core/model'
import { pallet_mass, pallet_record_valid } from '../core/pallet'

const MAX_ROUNDS = 2
const MAX_SWAPS = 8
const IMPROVEMENT = 1e-12

/** The point the layout is centred on: the boxes' mass-weighted centre when every mass is known, else the middle of their bounds. */
function centringPoint(items: readonly PalletItem[], bounds: { minX: number; maxX: number; minY: number; maxY: number }): { x: number; y: number } {
  let mass = 0
  let mx = 0
  let my = 0
  let known = true
  for (const item of items) {
    const w = item.cargo.weight
    if (w === null) {
      known = false
      break
    }
    const c = oriented_mass_center(item.cargo, item.placement)
    mass += w
    mx += w * c.x
    my += w * c.y
  }
  if (known && mass > 0) return { x: mx / mass, y: my / mass }
  return { x: (bounds.minX + bounds.maxX) / 2, y: (bounds.minY + bounds.maxY) / 2 }
}

/** Slides every item so that the load's centre comes over the deck centre without leaving the deck, then renumbers the steps by z, x, y and old step. */
export function center_on_pallet(spec: PalletSpec, items: PalletItem[]): void {
  if (items.length === 0) return
  const bounds = { minX: Infinity, maxX: -Infinity, minY: Infinity, maxY: -Infinity }
  for (const { placement: p } of items) {
    bounds.minX = Math.min(bounds.minX, p.x)
    bounds.maxX = Math.max(bounds.maxX, p.x + p.length)
    bounds.minY = Math.min(bounds.minY, p.y)
    bounds.maxY = Math.max(bounds.maxY, p.y + p.width)
  }
  const point = centringPoint(items, bounds)
  const clamp = (d: number, lo: number, hi: number) => Math.min(Math.max(d, lo), hi)
  const dx = clamp(spec.length / 2 - point.x, -bounds.minX, spec.length - bounds.maxX)
  const dy = clamp(spec.width / 2 - point.y, -bounds.minY, spec.width - bounds.maxY)
  for (const { placement: p } of items) {
    p.x += dx
    p.y += dy
  }
  items.sort((a, b) => a.placement.z - b.placement.z || a.placement.x - b.placement.x || a.placement.y - b.placement.y || a.placement.step - b.placement.step)
  items.forEach((item, i) => (item.placement.step = i + 1))
}

function score(spec: PalletSpec, x: number, y: number): number {
  return ((x - spec.length / 2) / spec.length) ** 2 + ((y - spec.width / 2) / spec.width) ** 2
}

/** The record the items would make, numbered 1, as the validity check reads it. */
function trialRecord(spec: PalletSpec, items: PalletItem[]): PalletRecord {
  const record: PalletRecord = { version: 1, number: 1, spec, items, knownWeight: 0, weight: null, massCenter: null }
  return { ...record, ...pallet_mass(record) }
}

/** Equal placed extents on one level, within the geometric tolerance. */
function sameSize(a: PalletItem, b: PalletItem): boolean {
  const p = a.placement
  const q = b.placement
  const near = (u: number, v: number) => Math.abs(u - v) <= T
  return near(p.z, q.z) && near(p.length, q.length) && near(p.width, q.width) && near(p.height, q.height)
}

interface Swap {
  i: number
  j: number
  predicted: number
}

/** The swaps worth trying, best predicted centre first. */
function promisingSwaps(spec: PalletSpec, items: readonly PalletItem[], centre: { x: number; y: number }, gross: number, present: number): Swap[] {
  const swaps: Swap[] = []
  for (let i = 0; i < items.length; i++) {
    for (let j = i + 1; j < items.length; j++) {
      const a = items[i]!
      const b = items[j]!
      if (!sameSize(a, b)) continue
      const shift = ((a.cargo.weight ?? 0) - (b.cargo.weight ?? 0)) / gross
      const x = centre.x + (b.placement.x - a.placement.x) * shift
      const y = centre.y + (b.placement.y - a.placement.y) * shift
      const predicted = score(spec, x, y)
      if (predicted < present - IMPROVEMENT) swaps.push({ i, j, predicted })
    }
  }
  swaps.sort((s, t) => s.predicted - t.predicted || s.i - t.i || s.j - t.j)
  return swaps.slice(0, MAX_SWAPS)
}

function swapped(items: readonly PalletItem[], i: number, j: number): PalletItem[] {
  const copy = items.map((item) => ({ ...item, placement: { ...item.placement } }))
  const a = copy[i]!.placement
  const b = copy[j]!.placement
  ;[a.x, b.x] = [b.x, a.x]
  ;[a.y, b.y] = [b.y, a.y]
  return copy
}

/**
 * Centres the items, then, when every box mass is known, tries in each of at most two rounds up to eight
 * exchanges of equal boxes on one level, keeping the first that leaves a valid pallet with its centre of
 * gravity closer to the deck middle. The list is replaced in place by the accepted layout.
 */
export function improve_pallet_balance(spec: PalletSpec, items: PalletItem[]): void {
  center_on_pallet(spec, items)
  if (items.some((item) => item.cargo.weight === null)) return
  let current = items
  for (let round = 0; round < MAX_ROUNDS; round++) {
    const mass = pallet_mass(trialRecord(spec, current))
    if (mass.massCenter === null || mass.weight === null || mass.weight <= 0) break
    const present = score(spec, mass.massCenter.x, mass.massCenter.y)
    let accepted: PalletItem[] | null = null
    for (const swap of promisingSwaps(spec, current, mass.massCenter, mass.weight, present)) {
      const trial = swapped(current, swap.i, swap.j)
      center_on_pallet(spec, trial)
      const record = trialRecord(spec, trial)
      if (record.massCenter === null || !pallet_record_valid(record)) continue
      if (score(spec, record.massCenter.x, record.massCenter.y) < present - IMPROVEMENT) {
        accepted = trial
        break
      }
    }
    if (!accepted) break
    current = accepted
  }
  if (current !== items) items.splice(0, items.length, ...current)
}
