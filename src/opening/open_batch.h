// open_batch.h: opening, describing and announcing a batch of handed-over
// workspace files.
#pragma once

#include "common/bridge.h"
#include "common/runtime.h"
#include "files/service.h"
#include "opening/open_queue.h"

namespace stowra::opening {

// The largest workspace file opened from outside: 75 MiB.
inline constexpr std::uint64_t kMaxOpenedFileBytes = 78'643'200;

// Each path opened as a workspace handle and announced as "desktop:file-opened"
// with its descriptor; a path that cannot be opened is announced there too, as
// {"refused":{"name","code"[,"limitBytes"]},"source"}, so that the user learns
// which file was not opened and why. The files of a second launch that did
// open are then listed once more in "desktop:second-instance".
void open_batch_blocking(files::FileService& service, EventEmitter& events, const OpenBatch& batch);

// The queue's dispatch: each non-empty batch opened on the blocking pool,
// nobody waiting for it. The service and the emitter outlive every batch.
OpenQueue::Dispatch blocking_batch_opener(Runtime& runtime, files::FileService& service, EventEmitter& events);

}  // namespace stowra::opening
