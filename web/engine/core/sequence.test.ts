import { describe, expect, it } from 'vitest'
import { at, body, project, row } from '../../tests/planner/fixtures'
import { rowsById } from './geometry'
import type { Placement } from './model'
import { build_loading_sequence, build_straight_sequence } from './sequence'

const order = (list: Placement[]) => list.map((p) => `${p.unitId}@${p.step}`)

describe('build_loading_sequence', () => {
  it('loads a column before the next floor unit', () => {
    const a = row('a', { quantity: 3 })
    const p = project([a])
    const list = [at(a, 3, 100, 0, 0, 1), at(a, 2, 0, 0, 40, 2), at(a, 1, 0, 0, 0, 3)]
    build_loading_sequence(list, rowsById(p.cargo), p, 0)
    expect(order(list)).toEqual(['a:1@1', 'a:2@2', 'a:3@3'])
  })

  it('loads a cradled roll after both rolls under it', () => {
    const roll = row('r', { shape: 'cylinder', length: 50, width: 50, height: 200, cylinderKind: 'roll', quantity: 3 })
    const lying = (i: number, y: number, z: number) => at(roll, i, 0, y, z, 1, { length: 200, width: 50, height: 50, cylinderAxis: 'x' })
    const p = project([roll])
    const list = [lying(3, 25, 25 * Math.sqrt(3)), lying(2, 50, 0), lying(1, 0, 0)]
    build_loading_sequence(list, rowsById(p.cargo), p, 0)
    expect(order(list)).toEqual(['r:1@1', 'r:2@2', 'r:3@3'])
  })

  it('raises when a unit has no support', () => {
    const a = row('a')
    const p = project([a])
    expect(() => build_loading_sequence([at(a, 1, 0, 0, 10, 1)], rowsById(p.cargo), p, 0)).toThrow('Не удалось построить последовательность загрузки: нет опоры')
  })

  it('numbers containers independently', () => {
    const a = row('a', { quantity: 2 })
    const p = project([a], { equipment: body({ count: 2 }) })
    const first = [at(a, 1, 0, 0, 0, 7)]
    const second = [at(a, 2, 0, 0, 0, 9, { container: 1 })]
    build_loading_sequence(first, rowsById(p.cargo), p, 0)
    build_loading_sequence(second, rowsById(p.cargo), p, 1)
    expect([first[0]!.step, second[0]!.step]).toEqual([1, 1])
  })

  it('keeps the stored order of a large layout and refuses one that puts a unit before its supporter', () => {
    const a = row('a', { length: 20, width: 20, height: 20, quantity: 502 })
    const p = project([a], { equipment: body({ length: 2000 }) })
    const make = () => {
      const list: Placement[] = []
      for (let i = 0; i < 501; i++) list.push(at(a, i + 1, Math.floor(i / 12) * 20, (i % 12) * 20, 0, 501 - i))
      list.push(at(a, 502, 0, 0, 20, 502))
      return list
    }
    const list = make()
    build_loading_sequence(list, rowsById(p.cargo), p, 0)
    expect(list[0]!.unitId).toBe('a:501')
    expect(list.map((q) => q.step)).toEqual(Array.from({ length: 502 }, (_, i) => i + 1))
    const broken = make()
    broken[501]!.step = 0
    expect(() => build_loading_sequence(broken, rowsById(p.cargo), p, 0)).toThrow('Это изменение требует нового порядка опоры для большой раскладки.')
  })
})

describe('build_straight_sequence', () => {
  it('loads a short unit deep in the body before the tall unit nearer the door', () => {
    const short = row('s', { height: 40 })
    const tall = row('t', { height: 200 })
    const p = project([short, tall], { loadingMode: 'straight' })
    const list = build_straight_sequence([at(tall, 1, 200, 0, 0, 1), at(short, 1, 0, 0, 0, 2)], rowsById(p.cargo), p.equipment, p)
    expect(order(list)).toEqual(['s:1@1', 't:1@2'])
  })

  it('loads a unit above another only when its lane passes over the units in front', () => {
    const a = row('a', { quantity: 3 })
    const p = project([a], { loadingMode: 'straight' })
    const list = build_straight_sequence([at(a, 1, 0, 0, 0, 1), at(a, 2, 0, 0, 40, 2), at(a, 3, 100, 0, 0, 3)], rowsById(p.cargo), p.equipment, p)
    expect(order(list)).toEqual(['a:1@1', 'a:2@2', 'a:3@3'])
  })

  it('raises for a unit outside the door band', () => {
    const a = row('a')
    const p = project([a], { loadingMode: 'straight', equipment: body({ doorWidth: 100 }) })
    expect(() => build_straight_sequence([at(a, 1, 0, 0, 0, 1)], rowsById(p.cargo), p.equipment, p)).toThrow('Последовательность прямой подачи через дверь не найдена.')
  })

  it('is what build_loading_sequence runs in straight mode', () => {
    const short = row('s', { height: 40 })
    const tall = row('t', { height: 200 })
    const p = project([short, tall], { loadingMode: 'straight' })
    const list = [at(tall, 1, 200, 0, 0, 1), at(short, 1, 0, 0, 0, 2)]
    build_loading_sequence(list, rowsById(p.cargo), p, 0)
    expect(order(list)).toEqual(['s:1@1', 't:1@2'])
  })
})
