// The page's lint: the layers the code is built in, and the rules of React
// hooks. Each folder below is one layer, lowest first; a module may import its
// own layer and those below it, never one above:
//   constants   generated/ (identity values) and engine/limits (shared limits)
//   i18n        engine/i18n: the translation runtime (no DOM: the page attaches its host)
//   core        engine/core: planner records, checks and geometry
//   solvers     engine/solvers: packing, optimisation and axle balancing
//   records     engine/workspace: workspace records, history, snapshot and file envelope
//   io          engine/io: cargo tables and project files
//   contract    host/contract: the host's records, command map, event names, cloud routes
//   host        host/bridge and host/services: the bridge, its install, and the services over it
//   session     session/: the store and the rooms it assembles (see `rooms` below)
//   kit         ui/kit: the UI kit and the React access to the store
//   ui          ui/<room>: the panels and dialogs, one room per feature; a room imports only itself and the kit
//   frame       frame/: the root, the page composition and the desktop wiring
//   boot        boot/: the page's entry
// tooling/ holds the build's plugins. A file in any other folder is an error. Tests and test helpers may import
// anything; product code never imports them.
//
// Inside session/ each folder is a room, and a room imports only itself and the rooms its row names, which
// must all stand in rows above it: so the rooms can never import each other in a circle. The store assembles
// them; workers and shared (the rooms' common port types) import no room, and the command table, last, runs
// on the assembled store.
import boundaries from 'eslint-plugin-boundaries'
import reactHooks from 'eslint-plugin-react-hooks'
import tseslint from 'typescript-eslint'

const folders = [
  ['constants', ['generated', 'engine/limits']],
  ['i18n', ['engine/i18n']],
  ['core', ['engine/core']],
  ['solvers', ['engine/solvers']],
  ['records', ['engine/workspace']],
  ['io', ['engine/io']],
  ['contract', ['host/contract']],
  ['host', ['host/bridge', 'host/services']],
  ['session', ['session']],
  ['kit', ['ui/kit']],
  ['ui', ['ui/*']],
  ['frame', ['frame']],
  ['boot', ['boot']],
]
const layers = folders.map(([layer]) => layer)

const rooms = [
  ['workers', []],
  ['shared', []],
  ['usage', []],
  ['files', []],
  ['recovery', ['files', 'shared']],
  ['calculation', ['shared', 'workers']],
  ['cargo', []],
  ['history', ['shared']],
  ['plan', []],
  ['transport', ['shared']],
  ['pallets', ['shared', 'workers']],
  ['securing', ['shared']],
  ['editor', ['recovery', 'shared']],
  ['fleet', ['recovery', 'shared', 'workers']],
  ['cargoImport', ['workers']],
  ['aiKey', ['workers']],
  ['assistant', ['aiKey', 'recovery', 'shared', 'workers']],
  ['documentImport', ['aiKey', 'assistant', 'shared']],
  ['cloudSync', []],
  ['cloudShare', []],
  ['cloudCopies', ['cloudSync']],
  ['cloud', ['cloudCopies', 'cloudShare', 'cloudSync', 'recovery', 'shared']],
  ['exports', ['files', 'shared', 'usage']],
  ['updates', []],
  ['desktop', ['files']],
]
rooms.push(['store', rooms.map(([room]) => room)])
// The command table runs its commands on the assembled store, so it stands above it.
rooms.push(['commands', ['cloud', 'exports', 'recovery', 'shared', 'store']])
rooms.forEach(([room, below], at) => {
  const above = below.filter((name) => !rooms.slice(0, at).some(([earlier]) => earlier === name))
  if (above.length > 0) throw new Error(`session/${room} may import only rooms listed before it, not ${above.join(', ')}`)
})

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'vite.config.ts', 'eslint.config.js'] },
  {
    files: ['**/*.ts', '**/*.tsx'],
    languageOptions: { parser: tseslint.parser, parserOptions: { ecmaFeatures: { jsx: true } } },
    plugins: { boundaries, 'react-hooks': reactHooks },
    settings: {
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] } },
      'boundaries/include': ['**/*.ts', '**/*.tsx', '**/*.js', '**/*.mjs'],
      'boundaries/elements': [
        { type: 'test', mode: 'full', pattern: ['tests/**', 'types/**'] },
        { type: 'test', mode: 'file', pattern: ['*.test.ts', '*.test.tsx'] },
        // The build's own plugins (fonts, manuals): only the build and tests use them.
        { type: 'tooling', pattern: 'tooling' },
        // A ui room is the first folder under ui/, a session room the first under session/: a room may import
        // itself and what its layer's rule allows, no other room.
        ...folders.flatMap(([type, patterns]) =>
          patterns.map((pattern) =>
            type === 'ui' ? { type, pattern, capture: ['room'] } : type === 'session' ? { type, pattern: 'session/*', capture: ['room'] } : { type, pattern },
          ),
        ),
      ],
    },
    rules: {
      'boundaries/no-unknown-files': 'error',
      'boundaries/no-unknown-dependencies': 'error',
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          message:
            '{{ from.element.type }}{{#if from.element.captured.room}}/{{ from.element.captured.room }}{{/if}} may not import from {{ to.element.type }}{{#if to.element.captured.room}}/{{ to.element.captured.room }}{{/if}}: layers import only downwards, a ui room (ui/<room>/) imports only itself and the kit, and a session room (session/<room>/) only itself and the rooms its row names.',
          policies: [
            ...layers.map((layer, at) => ({
              from: { element: { type: layer } },
              allow: { to: { element: { types: layer === 'ui' || layer === 'session' ? layers.slice(0, at) : layers.slice(0, at + 1) } } },
            })),
            ...rooms.map(([room, below]) => ({
              from: { element: { type: 'session', captured: { room } } },
              allow: { to: { element: { type: 'session', captured: { room: [room, ...below] } } } },
            })),
            { from: { element: { type: 'ui' } }, allow: { to: { element: { type: 'ui', captured: { room: '{{ from.element.captured.room }}' } } } } },
            { from: { element: { type: 'test' } }, allow: { to: { element: { types: [...layers, 'test', 'tooling'] } } } },
            { from: { element: { type: 'tooling' } }, allow: { to: { element: { types: ['tooling'] } } } },
          ],
        },
      ],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
  // The engine is pure planner logic that also runs in workers and under Node: no React, no three.js.
  {
    files: ['engine/**/*.ts', 'engine/**/*.tsx'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { group: ['react', 'react/*', 'react-dom', 'react-dom/*'], message: 'The engine renders nothing: React hooks and components live in ui/.' },
            { group: ['three', 'three/*', '@react-three/*'], message: 'The engine computes without three.js: the scene lives in ui/.' },
          ],
        },
      ],
    },
  },
  // The panels and the frame reach the cloud and the host only through the store's slices and their intents.
  {
    files: ['ui/**/*.ts', 'ui/**/*.tsx', 'frame/**/*.ts', 'frame/**/*.tsx'],
    ignores: ['**/*.test.ts', '**/*.test.tsx'],
    rules: {
      'no-restricted-imports': [
        'error',
        {
          patterns: [
            { group: ['**/host/services/cloud/*'], message: 'Panels reach the cloud through the store (session/cloud), not the cloud services.' },
            { group: ['**/host/bridge/*', '**/host/bridge'], message: 'Panels and the frame reach the host through the store (session/), not the bridge.' },
          ],
        },
      ],
    },
  },
  // The panels, the frame and the entry reach the workspace controller and the packing runs through their rooms
  // (`store.recovery`, `store.calculation`), whose questions are answered from the state: the controller's own
  // methods read memory outside it, which a selector would not see change.
  {
    files: ['ui/**/*.ts', 'ui/**/*.tsx', 'frame/**/*.ts', 'frame/**/*.tsx', 'boot/**/*.ts', 'boot/**/*.tsx'],
    ignores: ['**/*.test.ts', '**/*.test.tsx'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: 'MemberExpression[property.name=/^(controller|calculations)$/], ObjectPattern > Property[key.name=/^(controller|calculations)$/]',
          message: 'Reach the workspace controller through store.recovery and the packing runs through store.calculation.',
        },
      ],
    },
  },
  // The store hands the panels its intents and slices, never the host's services: a session file that
  // re-exported one would let a panel reach the host past the rule above, unseen.
  {
    files: ['session/**/*.ts', 'session/**/*.tsx'],
    rules: {
      'no-restricted-syntax': [
        'error',
        {
          selector: 'ExportNamedDeclaration[source.value=/host\\/(services|bridge)(\\/|$)/], ExportAllDeclaration[source.value=/host\\/(services|bridge)(\\/|$)/]',
          message: 'A session file does not re-export a host service: give the panels an intent or a slice of the store instead.',
        },
      ],
    },
  },
  // A component holds one concern: past 250 lines a file wants a hook or a child component split off.
  {
    files: ['ui/**/*.tsx', 'frame/**/*.tsx'],
    rules: {
      'max-lines': ['error', { max: 250 }],
    },
  },
)
