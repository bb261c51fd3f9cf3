// commands.h: the file commands file_open, file_read, file_save and file_export.
#pragma once

#include <span>

#include "common/command.h"

namespace stowra::files {

// The table the command table routes the four names through. Each command
// needs the managed state FileService.
std::span<const CommandEntry> file_commands();

}  // namespace stowra::files
