// The page's lint: the layers the code is built in, and the rules of React
// hooks. Layers, lowest first; a module may import its own layer and those
// below it, never one above:
//   constants   the generated identity values and shared limits (no imports)
//   i18n        the translation runtime (no DOM: the page attaches its host)
//   core        planner records, checks and geometry
//   solvers     packing, optimisation and axle balancing
//   workspace   workspace records, history, snapshot and file envelope
//   contract    the host's records, command map and event names
//   uikit       the shared dialog frame, controls, desktop UI context and link checks
//   features    workers, the planner app, the 3D scene, the cloud client
//   glue        the platform layer and the page's entry: bridge, install, boot
// Tests and test helpers may import anything; product code never imports them.
import boundaries from 'eslint-plugin-boundaries'
import reactHooks from 'eslint-plugin-react-hooks'
import tseslint from 'typescript-eslint'

const layers = ['constants', 'i18n', 'core', 'solvers', 'workspace', 'contract', 'uikit', 'features', 'glue']

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['**/*.ts', '**/*.tsx'],
    languageOptions: { parser: tseslint.parser, parserOptions: { ecmaFeatures: { jsx: true } } },
    plugins: { boundaries, 'react-hooks': reactHooks },
    settings: {
      'import/resolver': { node: { extensions: ['.ts', '.tsx', '.js', '.mjs', '.json'] } },
      'boundaries/include': ['**/*.ts', '**/*.tsx', '**/*.js', '**/*.mjs'],
      'boundaries/elements': [
        // Files first: a test, a constant table or a contract module is one even inside a folder of another layer.
        { type: 'test', mode: 'full', pattern: 'tests/**' },
        { type: 'test', mode: 'file', pattern: ['*.test.ts', '*.test.tsx'] },
        { type: 'constants', mode: 'file', pattern: ['generated/identity.ts', 'platform/shared_limits.ts'] },
        { type: 'contract', mode: 'file', pattern: ['platform/host_types.ts', 'platform/commandMap.ts', 'platform/desktop_events.ts', 'platform/file_types.ts'] },
        { type: 'glue', mode: 'file', pattern: ['App.tsx', 'main.tsx', 'platform/desktop_ui/DesktopUiProvider.tsx'] },
        // The autosave controller, its protocol and its file flows speak to the host through the contract's records.
        { type: 'features', mode: 'file', pattern: ['workspace/recoveryController.ts', 'workspace/recoveryProtocol.ts', 'workspace/recoveryPort.ts', 'workspace/fileFlows.ts'] },
        { type: 'uikit', mode: 'file', pattern: ['platform/external_links.ts'] },
        { type: 'uikit', pattern: ['platform/ui', 'platform/desktop_ui'] },
        { type: 'i18n', pattern: 'planner/i18n' },
        { type: 'core', pattern: 'planner/core' },
        { type: 'solvers', pattern: 'planner/solvers' },
        { type: 'workspace', pattern: 'workspace' },
        { type: 'features', pattern: ['planner/workers', 'planner/app', 'planner/scene', 'cloud'] },
        { type: 'glue', pattern: 'platform' },
      ],
    },
    rules: {
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          message: 'A {{ from.element.type }} module may not import from {{ to.element.type }}: layers import only downwards.',
          policies: [
            ...layers.map((layer, at) => ({
              from: { element: { type: layer } },
              allow: { to: { element: { types: layers.slice(0, at + 1) } } },
            })),
            { from: { element: { type: 'test' } }, allow: { to: { element: { types: [...layers, 'test'] } } } },
          ],
        },
      ],
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
    },
  },
)
