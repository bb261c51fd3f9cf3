// The securing evaluation of the project and its stored plan, computed asynchronously. A result is kept
// only for the very project and plan it was computed from, so an answer of an older state never shows.
import { useEffect, useState } from 'react'
import type { Plan, Project } from '../../engine/core/model'
import { securing_results, type SecuringResult } from '../../engine/core/securing'

interface Evaluated {
  project: Project
  plan: Plan | undefined
  results: SecuringResult[] | null
}

export interface SecuringEvaluation {
  results: SecuringResult[] | null
  running: boolean
  failed: boolean
}

export function useSecuringResults(project: Project, plan: Plan | undefined): SecuringEvaluation {
  const [evaluated, setEvaluated] = useState<Evaluated | null>(null)
  useEffect(() => {
    let live = true
    securing_results(project, plan).then(
      (results) => live && setEvaluated({ project, plan, results }),
      () => live && setEvaluated({ project, plan, results: null }),
    )
    return () => {
      live = false
    }
  }, [project, plan])
  const mine = evaluated !== null && evaluated.project === project && evaluated.plan === plan
  return { results: mine ? evaluated.results : null, running: !mine, failed: mine && evaluated.results === null }
}
