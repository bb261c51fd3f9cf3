// commands.h: secret_encode, secret_decode, secret_stage, secret_commit and
// secret_abort: the AI key crosses protected workspace files natively only.
#pragma once

#include <span>

#include "common/command.h"

namespace stowra::security {

std::span<const CommandEntry> secret_commands();

}  // namespace stowra::security
