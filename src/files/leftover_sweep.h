// leftover_sweep.h: how the durable writer's temporary files tell a live
// writer from a dead one, and the removal of the dead ones' files.
//
// A writer holds an exclusive flock on its temporary file from the moment it
// creates it until the file is renamed into place or removed. The lock
// belongs to the open file and dies with the process, so a temporary file
// nobody holds a lock on was left by a writer that was killed (or by an
// earlier release, which took no lock). A sweep removes such a file only
// when it can take that lock itself without waiting.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace stowra::files {

enum class WriterLock : unsigned char {
  held,         // this writer owns the file until it closes it
  lost,         // a sweep took the file first; it is not this writer's any more
  unsupported,  // the file system takes no lock; a sweep cannot lock it either
};

// Takes the writer's lock on the freshly created temporary file `fd` at
// `path`, and makes sure `path` still names that file.
WriterLock lock_as_writer(int fd, const std::filesystem::path& path);

struct SweepLimits {
  // Directory entries looked at per sweep, so a save into a folder of a
  // hundred thousand files stays quick. The rest waits for later saves.
  std::size_t max_entries = 4096;
  // Files changed more recently are kept even without a lock holder: a writer
  // of an earlier release, or one on a network share whose locks do not
  // reach this machine, may still be writing them.
  std::chrono::seconds min_age = std::chrono::minutes(10);
};

// Removes from `dir` the temporary files of dead writers: names of the
// writer's exact pattern other than `keep_name`, each a regular file (never
// through a symbolic link) owned by this user, unchanged for
// `limits.min_age`, whose lock this sweep takes without waiting, and whose
// name still refers to the locked file just before it is removed. Every
// failure only skips an entry. Returns how many files were removed.
std::size_t remove_dead_temporaries(const std::filesystem::path& dir, std::string_view keep_name,
                                    const SweepLimits& limits = {});

// Removes the one entry `name` of the folder `dir_fd` under the same rules
// as the sweep, other than the name pattern: true when it was removed.
bool remove_dead_temporary(int dir_fd, const char* name, std::chrono::seconds min_age);

// Takes the writer's lock on a temporary file that has no name yet: no sweep
// can take a file before it is named, so nothing can be lost.
void lock_unnamed_as_writer(int fd);

// Sweeps `dir` as above on the blocking pool, nobody waiting for it: the
// folder of a file the program opened, which may never be saved into again
// and would keep a killed save's leftovers for good. A request for a folder
// whose sweep has not started yet joins that one.
void sweep_folder_in_background(const std::filesystem::path& dir);

// Waits until every sweep asked for so far has ended (for tests).
void wait_for_background_sweeps();

}  // namespace stowra::files
