// check_cloud_route: the page's own check of a cloud request against the route
// contract, so that a request the shell would refuse never crosses the bridge.
import { findCloudRoute, type CloudRouteRule } from '../../contract/cloudRoutes'
import { SharedLimits } from '../../../engine/limits/sharedLimits'

export interface CheckedRoute {
  rule: CloudRouteRule
  path: string
  query?: Record<string, string>
}

const CONTROL = /[\u0000-\u001f\u007f]/

export function check_cloud_route(path: unknown, method: string): CheckedRoute | null {
  if (typeof path !== 'string' || path.includes('#')) return null
  const mark = path.indexOf('?')
  const bare = mark < 0 ? path : path.slice(0, mark)
  const rule = findCloudRoute(method, bare)
  if (!rule) return null
  if (mark < 0) return { rule, path: bare }
  const query: Record<string, string> = {}
  for (const [key, value] of new URLSearchParams(path.slice(mark + 1))) {
    if (Object.hasOwn(query, key) || !rule.query.includes(key)) return null
    if (value.length > SharedLimits.cloudQueryValueMaxLength || CONTROL.test(value)) return null
    query[key] = value
  }
  return Object.keys(query).length > 0 ? { rule, path: bare, query } : { rule, path: bare }
}
