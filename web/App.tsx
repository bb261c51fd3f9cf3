// Placeholder root shown until the planner page lands.
export function App() {
  return <main data-testid="app-root">Stowra</main>
}
