// Finds the source texts that page code hands to the translation runtime, for the
// dictionary test. Only tests import this module (it pulls in the TypeScript parser).
//
// A text counts as handed to the runtime when it is the literal first argument of
// `t`, `msg`, `text`, `translate_current` or `measurement_text`, or the literal second
// argument of `translate`, whether called directly or as a member (`i18n.t('…')`).
// A template with substitutions or a concatenation in that place is reported as
// dynamic: its key cannot be checked, and its pieces would never be dictionary keys.
import ts from 'typescript'

const FIRST_ARGUMENT = new Set(['t', 'msg', 'text', 'translate_current', 'measurement_text'])
const SECOND_ARGUMENT = new Set(['translate'])

export interface FoundText {
  readonly text: string
  readonly line: number
}

export interface ScanResult {
  readonly texts: FoundText[]
  /** Lines where a recognised call gets a text built at run time. */
  readonly dynamic: FoundText[]
}

export function scan_source_texts(fileName: string, source: string): ScanResult {
  const kind = fileName.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS
  const file = ts.createSourceFile(fileName, source, ts.ScriptTarget.Latest, false, kind)
  const texts: FoundText[] = []
  const dynamic: FoundText[] = []
  const lineOf = (node: ts.Node) => file.getLineAndCharacterOfPosition(node.getStart(file)).line + 1

  const visit = (node: ts.Node): void => {
    if (ts.isCallExpression(node)) {
      const index = argument_index(node.expression)
      const argument = index === undefined ? undefined : node.arguments[index]
      if (argument) {
        if (ts.isStringLiteral(argument) || ts.isNoSubstitutionTemplateLiteral(argument)) {
          texts.push({ text: argument.text, line: lineOf(argument) })
        } else if (ts.isTemplateExpression(argument) || is_string_concatenation(argument)) {
          dynamic.push({ text: argument.getText(file), line: lineOf(argument) })
        }
      }
    }
    ts.forEachChild(node, visit)
  }
  visit(file)
  return { texts, dynamic }
}

function argument_index(callee: ts.Expression): number | undefined {
  const name = ts.isIdentifier(callee)
    ? callee.text
    : ts.isPropertyAccessExpression(callee)
      ? callee.name.text
      : undefined
  if (name === undefined) return undefined
  if (FIRST_ARGUMENT.has(name)) return 0
  if (SECOND_ARGUMENT.has(name)) return 1
  return undefined
}

function is_string_concatenation(node: ts.Expression): boolean {
  if (!ts.isBinaryExpression(node) || node.operatorToken.kind !== ts.SyntaxKind.PlusToken) return false
  const literal = (n: ts.Expression) =>
    ts.isStringLiteral(n) || ts.isNoSubstitutionTemplateLiteral(n) || ts.isTemplateExpression(n) || is_string_concatenation(n)
  return literal(node.left) || literal(node.right)
}
