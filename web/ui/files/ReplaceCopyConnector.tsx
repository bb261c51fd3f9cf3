// The question before an opened file replaces the recovery copy that waits for its password: "Cancel" keeps
// the copy waiting, the other choice lets the file take its place. Cancel holds the focus, since saying no
// loses nothing.
import { Dialog } from '../kit/Dialog'
import { Button } from '../kit/Button'
import { displayFileName } from '../../host/services/displayFileName'
import { t } from '../../engine/i18n'
import { msg } from '../../engine/i18n/messages'
import { open_dialog_of } from '../../session/store/dialogs'
import { usePlanner, usePlannerStore } from '../kit/usePlanner'
import './files.css'

const TITLE = msg('Открыть другой файл?')
const QUESTION = msg('Начать новый локальный сеанс? Прежняя копия восстановления будет заменена. Скачанные файлы останутся на компьютере.')
const CANCEL = msg('Отмена')
// The recovery notice's own answer to its start-anew question, which this is too.
const REPLACE = msg('Да, начать новый сеанс')

export function ReplaceCopyConnector() {
  const store = usePlannerStore()
  const question = usePlanner((s) => open_dialog_of(s.view, 'replace-copy'))
  if (!question) return null
  const answer = store.leave.answer_replace_copy
  const footer = (
    <>
      <Button onClick={() => answer(false)} data-autofocus>
        {t(CANCEL)}
      </Button>
      <Button variant="danger" onClick={() => answer(true)}>
        {t(REPLACE)}
      </Button>
    </>
  )
  return (
    <Dialog title={t(TITLE)} alert onClose={() => answer(false)} footer={footer}>
      <p>{t(QUESTION)}</p>
      <dl className="files-facts">
        <dt>{t('Будет открыт')}</dt>
        <dd>{displayFileName(question.target) ?? t('Без названия')}</dd>
      </dl>
    </Dialog>
  )
}
