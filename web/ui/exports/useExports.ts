// The planner page's exports: the reports, the file exports and the document languages, one at a time.
import { useCallback, useEffect, useState } from 'react'
import { plan_is_current } from '../../engine/core/fingerprint'
import { LANGUAGES } from '../../engine/i18n'
import { export_cargo_csv } from '../../engine/io/cargoCsv'
import { report_branding } from '../../engine/workspace/companyProfile'
import type { UsageTracker } from '../../session/usageTracker'
import { useProjectFiles } from '../kit/useProjectFiles'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { run_file_export, run_report_export, type ExportPorts, type ExportProgress, type ReportKind } from './exports'
import { document_language_patch } from './documentLabel'
import type { OperationOutcome } from '../../host/services/outcomes'
import type { PdfDocument } from '../../session/files/fileOperations'
import type { ProjectFiles } from '../kit/useProjectFiles'

/**
 * A finished document goes through the workspace's file port, the host's save dialog given to the store at
 * start-up. A page without a host file port (the browser fixtures) has no save dialog: it downloads instead.
 */
async function deliver_pdf(files: ProjectFiles, document: PdfDocument, name: string): Promise<OperationOutcome> {
  const outcome = await files.exportFile({ fileName: name, mediaType: 'application/pdf', data: new Uint8Array(document.output('arraybuffer')) })
  if (outcome.status !== 'error' || outcome.code !== 'unsupported') return outcome
  const { download_pdf } = await import('../reports/pdfDownload')
  return download_pdf(document, name)
}

/** The report modules load with the first report. */
async function load_report(kind: ReportKind, files: ProjectFiles) {
  const { report_renderer } = await import('../reports/reports')
  return report_renderer(kind, (document, name) => deliver_pdf(files, document, name))
}

/** The export state of the shown planner layout: one export or language save at a time. `loadReport` stands in for the report modules. */
export function useExports(tracker: UsageTracker | null, givenLoadReport?: ExportPorts['loadReport']) {
  const store = usePlannerStore()
  const files = useProjectFiles()
  const loadReport = useCallback<ExportPorts['loadReport']>((kind) => (givenLoadReport ? givenLoadReport(kind) : load_report(kind, files)), [givenLoadReport, files])
  // Kept in the store, so the native menu's "Export PDF" follows a running report.
  const exporting = usePlanner((s) => s.reportExporting)
  const [progress, setProgress] = useState<ExportProgress | null>(null)
  const [languageSaving, setLanguageSaving] = useState(false)

  const exportReport = useCallback(
    (kind: ReportKind) => {
      const project = store.getActiveProject()
      const plan = store.getWorkspace().plans[project.id]
      const currentPlan = plan_is_current(project, plan) ? plan : undefined
      void run_report_export(
        kind,
        { project, currentPlan, uiLanguage: store.getState().preferences.language, branding: report_branding(store.getWorkspace().branding), exporting: store.getState().reportExporting, languageSaving, plannerBusy: store.getState().runs.busy },
        {
          loadReport,
          notify: (text, params) => store.notify(text, params),
          usage: (name) => tracker?.emit(name),
          pdfSucceeded: () => tracker?.handleFor(project.id)?.pdfSucceeded(),
          setExporting: store.set_report_exporting,
          setProgress,
        },
      )
    },
    [store, tracker, languageSaving, loadReport],
  )

  const saveDocumentLanguage = useCallback(
    async (which: 'primary' | 'secondary', value: string) => {
      if (languageSaving || !store.can_edit()) return
      const project = store.getActiveProject()
      const patch = document_language_patch(project, which, value, LANGUAGES.map((l) => l.code), new Date(store.now()))
      if (!patch) return
      setLanguageSaving(true)
      try {
        // A member the patch sets to undefined is removed, as the stored JSON would drop it.
        await store.persist_project(JSON.parse(JSON.stringify({ ...project, ...patch })) as typeof project)
      } finally {
        setLanguageSaving(false)
      }
    },
    [store, languageSaving],
  )

  const fileActions = {
    onShare: () => store.cloud.share_plan(),
    onCompanyProfile: () => store.open_dialog({ kind: 'company-profile' }),
    onProjectJson: () => files.downloadProject(store.getActiveProject()),
    onCargoCsv: () => void run_file_export(() => files.exportFile(export_cargo_csv(store.getActiveProject().cargo)), (text) => store.notify(text)),
  }
  // The native menu's "Export PDF" runs the instructions export of the shown page.
  useEffect(() => store.provide_instructions_export(() => exportReport('instructions')), [store, exportReport])
  return { exporting, progress, languageSaving, exportReport, saveDocumentLanguage, fileActions }
}

