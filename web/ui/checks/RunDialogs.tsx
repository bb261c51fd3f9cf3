// The dialogs the runs open: the optimisation and axle-balancing reviews, wired to the store. Their layout
// previews draw the top view the page hands in.
import type { ComponentType } from 'react'
import { stored_plan_status } from '../../session/calculation'
import { useActivePlan, useActiveProject, useCanEdit } from '../kit/selectors'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { LayoutPreview, type TopViewProps } from './LayoutPreview'
import { AxleBalanceReview, OptimisationReview } from './ReviewDialogs'

export function RunDialogs({ topView }: { topView: ComponentType<TopViewProps> }) {
  const store = usePlannerStore()
  const project = useActiveProject()
  const plan = useActivePlan()
  const canEdit = useCanEdit()
  const runs = usePlanner((s) => s.runs)
  const current = stored_plan_status(project, plan) === 'current' ? plan : undefined
  return (
    <>
      {runs.optimisation ? (
        <OptimisationReview
          project={project}
          plan={current}
          reply={runs.optimisation.reply}
          attempts={runs.attempts}
          searching={runs.optimising}
          canEdit={canEdit}
          onAccept={(id) => void store.calculation.accept_improvement({ id })}
          onReject={() => store.calculation.clear_results()}
          onStop={() => store.calculation.stop_search()}
          preview={(candidatePlan) => <LayoutPreview project={project} plan={candidatePlan} topView={topView} />}
        />
      ) : null}
      {runs.axleBalance ? (
        <AxleBalanceReview
          reply={runs.axleBalance.reply}
          unitSystem={project.unitSystem}
          attempts={runs.attempts}
          searching={runs.axleSearching}
          canEdit={canEdit}
          onAccept={() => {
            const candidate = runs.axleBalance?.reply.candidates[0]
            if (candidate) void store.calculation.accept_axle_balance(candidate)
          }}
          onReject={() => store.calculation.clear_results()}
          onStop={() => store.calculation.stop_search()}
          preview={(candidatePlan) => <LayoutPreview project={project} plan={candidatePlan} topView={topView} />}
        />
      ) : null}
    </>
  )
}
