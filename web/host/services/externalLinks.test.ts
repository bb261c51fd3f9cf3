import { describe, expect, it } from 'vitest'
import { isExternalUrlAllowed, manualUrl } from './externalLinks'

describe('isExternalUrlAllowed', () => {
  it.each([
    { url: 'https://stowra.app', allowed: true, why: 'the product host' },
    { url: 'https://www.stowra.app/help/manual?lang=de#top', allowed: true, why: 'the web sub-domain with path, query and fragment' },
    { url: 'https://openrouter.ai/keys', allowed: true, why: 'the AI service host' },
    { url: 'https://STOWRA.app/pricing', allowed: true, why: 'host names are case-insensitive' },
    { url: 'https://stowra.app:443/', allowed: true, why: 'the default port' },
    { url: 'http://stowra.app/help', allowed: false, why: 'not https' },
    { url: 'https://user@stowra.app/', allowed: false, why: 'a user name' },
    { url: 'https://:secret@stowra.app/', allowed: false, why: 'a password' },
    { url: 'https://evil.example/', allowed: false, why: 'a host not listed' },
    { url: 'https://stowra.app.evil.example/', allowed: false, why: 'the listed name as a prefix' },
    { url: 'https://evilstowra.app/', allowed: false, why: 'the listed name as a suffix' },
    { url: 'https://docs.stowra.app/', allowed: false, why: 'another sub-domain' },
    { url: 'https://openrouter.ai.', allowed: false, why: 'a trailing dot names another host' },
    { url: 'file:///etc/passwd', allowed: false, why: 'a local file' },
    { url: 'javascript:alert(1)', allowed: false, why: 'a script' },
    { url: '/help', allowed: false, why: 'a relative link' },
    { url: 'not a url', allowed: false, why: 'unparsable' },
    { url: '', allowed: false, why: 'empty' },
    { url: 'https://evil.example\\@stowra.app/', allowed: false, why: 'a backslash ends the host before the "@"' },
    { url: 'https://stowra.app\\@evil.example/', allowed: true, why: 'after an allowed host a backslash starts the path' },
    { url: '  https://stowra.app/a b\t\n', allowed: true, why: 'surrounding blanks and line breaks are dropped by the parser' },
    { url: 'https://[::1]/', allowed: false, why: 'an IPv6 address' },
    { url: 'https://stowra.app:99999/', allowed: false, why: 'a port out of range' },
  ])('$url: $why', ({ url, allowed }) => {
    expect(isExternalUrlAllowed(url)).toBe(allowed)
  })

  it('allows exactly 2,048 characters and refuses one more', () => {
    const base = 'https://stowra.app/?q='
    expect(isExternalUrlAllowed(base + 'a'.repeat(2_048 - base.length))).toBe(true)
    expect(isExternalUrlAllowed(base + 'a'.repeat(2_049 - base.length))).toBe(false)
  })

  it('refuses anything that is not a text', () => {
    expect(isExternalUrlAllowed(undefined)).toBe(false)
    expect(isExternalUrlAllowed(new URL('https://stowra.app/'))).toBe(false)
  })
})

describe('manualUrl', () => {
  it('puts the manual under the product origin and its name in one path segment', () => {
    expect(manualUrl('guide-de')).toBe('https://stowra.app/manuals/guide-de.html')
    expect(isExternalUrlAllowed(manualUrl('guide-zh-CN'))).toBe(true)
    expect(manualUrl('../x')).toBe('https://stowra.app/manuals/..%2Fx.html')
  })
})
