// The workspace a recovery copy holds, read from the copy's text (its plain file envelope).

/** The workspace of the envelope `text`. */
export const workspaceOf = (text) => JSON.parse(text).data.workspace
