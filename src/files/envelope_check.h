// envelope_check.h: the shell's check of a workspace file envelope before it is
// written to a workspace file or a recovery copy.
#pragma once

#include <string_view>

#include "common/result.h"
#include "files/file_error.h"

namespace stowra::files {

struct EnvelopeShape {
  bool encrypted = false;
  bool includes_secrets = false;
};

// Checks the outer shape without decrypting or validating the snapshot:
// too_large above 75 MiB, bad_record for anything that is neither a plain
// envelope without secrets nor a password-protected one. A plain envelope
// whose snapshot has data.personalAI.settings.apiKey as anything but the empty
// text is refused too, so the key is never stored in the clear.
Result<EnvelopeShape, FileErrorKind> check_workspace_envelope(std::string_view bytes);

}  // namespace stowra::files
