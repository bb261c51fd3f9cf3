// The store's rooms in one ordered list, and the store's state and rooms as that list types them. The list
// stands apart from the store so that the store's own modules can name the state without importing the store.
import { calculationRoom } from '../calculation/calculationRoom'
import { aiKeyRoom } from '../aiKey/aiKeyRoom'
import { aiSettingsRoom } from '../assistant/aiSettingsRoom'
import { assistantRoom } from '../assistant/assistantRoom'
import { cargoRoom } from '../cargo/cargoRoom'
import { tableImportRoom } from '../cargoImport/tableImportRoom'
import { cloudRoom } from '../cloud/cloudRoom'
import { sharedVersionsRoom } from '../cloudShare/sharedVersionsRoom'
import { desktopRoom } from '../desktop/desktopRoom'
import { documentImportRoom } from '../documentImport/documentImportRoom'
import { editorRoom } from '../editor/editorRoom'
import { exportsRoom } from '../exports/exportsRoom'
import { leaveRoom } from '../files/leaveRoom'
import { recoveryRoom } from '../recovery/recoveryRoom'
import { fleetRoom } from '../fleet/fleetRoom'
import { historyRoom } from '../history/historyRoom'
import { palletsRoom } from '../pallets/palletsRoom'
import { securingRoom } from '../securing/securingRoom'
import { transportRoom } from '../transport/transportRoom'
import { updatesRoom } from '../updates/updatesRoom'
import { usageRoom } from '../usage/usageRoom'
import type { StoreState } from './plannerState'
import type { RoomApis, RoomStates } from './room'

// The rooms in the order they are made, each after the rooms it reads while it is made: the controller's face
// and the packing runs first, the AI settings before the assistant, the usage tracker before the exports and
// the cargo commands, the AI key before the assistant and the document import (the key reaches the assistant
// only once a key is removed). The rooms that follow the state (the cloud, the pallet and fleet runs, the
// assistant, the document import, the usage tracker) hear each change in this order.
export const ROOMS = [
  recoveryRoom,
  calculationRoom,
  historyRoom,
  sharedVersionsRoom,
  aiSettingsRoom,
  cloudRoom,
  palletsRoom,
  fleetRoom,
  transportRoom,
  securingRoom,
  editorRoom,
  tableImportRoom,
  aiKeyRoom,
  assistantRoom,
  documentImportRoom,
  leaveRoom,
  usageRoom,
  exportsRoom,
  updatesRoom,
  cargoRoom,
  // Last: the shell's events reach every room, and the room hears nothing before the start-up installs it.
  desktopRoom,
] as const

/** Every room's api, by its key. */
export type PlannerRooms = RoomApis<typeof ROOMS>

/** The store's state: its own members and each room's, typed by the room's first state. */
export type PlannerState = StoreState & RoomStates<typeof ROOMS>

