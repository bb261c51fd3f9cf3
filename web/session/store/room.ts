// The one shape of a store room: the key it goes by, its first state and how it is made over the store.
// A room writes in its own core type what it reads and asks of the store, since no room imports the store;
// the store hands every room the one core that has all of it (roomCore.ts) and makes the rooms in one
// ordered list (store.ts), which checks each room against this shape.

/** A member of the store's state, as its room reads it afresh and replaces it as a whole. */
export interface Slice<S> {
  readonly state: () => S
  readonly publish: (value: S) => void
}

/** A room; one without state of its own has a key that names only its api. */
export interface Room<K extends string, Core, Api> {
  readonly key: K
  readonly create: (core: Core) => Api
}

/** A room that owns the state's member of its key, which starts as `initial`. */
export interface StateRoom<K extends string, S, Core, Api> extends Room<K, Core, Api> {
  readonly initial: S
}

type AnyRoom = Room<string, never, unknown>

/** The api of every room of a list, by its key. */
export type RoomApis<L extends readonly AnyRoom[]> = { [R in L[number] as R['key']]: ReturnType<R['create']> }

/** The first state of every room of a list that owns one, by its key. */
export type RoomStates<L extends readonly AnyRoom[]> = { [R in Extract<L[number], { initial: unknown }> as R['key']]: R['initial'] }

/** The state members the rooms of a list start with. */
export function room_states<L extends readonly AnyRoom[]>(rooms: L): RoomStates<L> {
  const owned = rooms.filter((room): room is StateRoom<string, unknown, never, unknown> & L[number] => 'initial' in room)
  return Object.fromEntries(owned.map((room) => [room.key, room.initial])) as RoomStates<L>
}

/** The rooms of a list made so far, and the accessor through which the core and the rooms reach them by key. */
export function room_register<L extends readonly AnyRoom[]>() {
  const made: Record<PropertyKey, unknown> = {}
  return {
    /** The room of a key, or undefined while it is not made yet. */
    made: <K extends keyof RoomApis<L>>(key: K) => made[key] as RoomApis<L>[K] | undefined,
    /** The room of a key; a room made later is reached only from a callback that runs once it is made. */
    room<K extends keyof RoomApis<L>>(key: K): RoomApis<L>[K] {
      if (!(key in made)) throw new Error(`The ${String(key)} room is used before it is made.`)
      return made[key] as RoomApis<L>[K]
    },
    /** Makes the rooms in their order, each over the one core. */
    fold<Core>(rooms: L & readonly Room<string, Core, unknown>[], core: Core): RoomApis<L> {
      for (const each of rooms) made[each.key] = each.create(core)
      return made as RoomApis<L>
    },
  }
}
