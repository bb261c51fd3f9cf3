// The fixed colours, opacities and insets of the 3D scene, in one place so the batches and the
// one-by-one meshes draw the same thing (the 2D plan's tokens repeat the colours it shares with them).

export const SCENE_COLOURS = Object.freeze({
  background: '#f1f3ef',
  ground: '#f1f3ef',
  gridMajor: '#d9ded6',
  gridMinor: '#e4e8df',
  floor: '#d2c4a7',
  floorEditor: '#dce6d4',
  floorOutline: '#a8aa98',
  floorStrip: '#b5ad96',
  editorGridMajor: '#537760',
  editorGridMinor: '#8fa995',
  bodyOutline: '#879b92',
  closedEndWall: '#b4c1b8',
  sideWall: '#c6d0c5',
  ceiling: '#dbe1d8',
  selectedUnit: '#f4b85e',
  palletDeck: '#b58c5a',
  ghostValid: '#48b386',
  ghostInvalid: '#e46d60',
  edgeSelected: '#173d35',
  edgeGhostValid: '#16724b',
  edgeGhostInvalid: '#a8322b',
  measureValid: '#267751',
  measureInvalid: '#ba4c41',
  gapLine: '#6c8792',
  edge: '#5d655f',
  palletContentEdgeSelected: '#173d35',
  palletContentEdge: '#667969',
  labelChosenBackground: '#244d3d',
  labelBackground: '#fffff2',
  labelChosenText: '#ffffff',
  labelText: '#586f44',
})

export const OPACITY = Object.freeze({
  unit: 0.97,
  unitInBatch: 1,
  muted: 0.18,
  palletShell: 0.045,
  palletDeck: 0.98,
  palletDeckInBatch: 1,
  ghost: 0.72,
  footprint: 0.13,
  gapLine: 0.75,
})

/** Drawn smaller than placed (cm, across each direction), so neighbours stay visibly apart. */
export const INSET_CM = Object.freeze({
  box: 1.2,
  cylinder: 0.6,
  palletPart: 0.6,
  /** Smallest drawn size. */
  minimum: 0.01,
  minimumPalletPart: 0.1,
})

export const EDGE_ANGLE_DEGREES = 24
