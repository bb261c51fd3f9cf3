// commands.h: the recovery commands recovery_read, recovery_commit,
// recovery_clear and recovery_export_original.
#pragma once

#include <span>

#include "common/command.h"

namespace stowra::recovery {

// Each command needs the managed state RecoveryStore; the export also needs
// FileService for its save dialog.
std::span<const CommandEntry> recovery_commands();

}  // namespace stowra::recovery
