// The page's side of the packing worker: a fresh module worker for every run.

/** Starts a packing worker; the caller posts one request and terminates it after the final reply. */
export function create_packing_worker(): Worker {
  return new Worker(new URL('./packing.worker.ts', import.meta.url), { type: 'module', name: 'packing.worker' })
}
