// The planner page's exports: the reports, the file exports and the document languages, one at a time.
import { useCallback, useEffect, useState } from 'react'
import { plan_is_current } from '../../engine/core/fingerprint'
import { LANGUAGES } from '../../engine/i18n'
import { export_cargo_csv } from '../../engine/io/cargoCsv'
import { report_branding } from '../../engine/workspace/companyProfile'
import type { UsageTracker } from '../../session/usageTracker'
import { useProjectFiles } from '../files/useProjectFiles'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import { run_file_export, run_report_export, type ExportPorts, type ExportProgress, type ReportKind } from './exports'
import { document_language_patch } from './figures'
import { getDesktopBridge } from '../../host/bridge/install'
import type { OperationOutcome } from '../../host/services/outcomes'
import { export_pdf_document, type ExportResult } from '../../session/files/fileOperations'

/** The report modules load with the first report; the document is saved through the host's save dialog. */
async function load_report(kind: ReportKind) {
  const [{ report_renderer }, { download_pdf }] = await Promise.all([import('../reports/reports'), import('../reports/pdfDownload')])
  const bridge = getDesktopBridge()
  return report_renderer(kind, (document, name) => (bridge ? export_pdf_document(bridge, document, name).then(export_outcome) : download_pdf(document, name)))
}

function export_outcome(result: ExportResult): OperationOutcome {
  if (result.status === 'saved') return { status: 'ok', delivery: 'durable' }
  if (result.status === 'cancelled') return { status: 'cancelled' }
  return { status: 'error', code: result.error.code }
}

/** The export state of the shown planner layout: one export or language save at a time. `loadReport` stands in for the report modules. */
export function useExports(tracker: UsageTracker | null, loadReport: ExportPorts['loadReport'] = load_report) {
  const store = usePlannerStore()
  const files = useProjectFiles()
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
        { project, currentPlan, uiLanguage: store.getState().preferences.language, branding: report_branding(store.getWorkspace().branding), exporting: store.getState().reportExporting, languageSaving },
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

