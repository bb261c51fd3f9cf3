// Types of page_constants.mjs for the page's Vite config.
export function writePageConstants(out?: string, menuOut?: string): void
