// leftover_sweep.cpp: the writer's lock on its temporary file and the sweep
// of temporary files nobody holds.
#include "files/leftover_sweep.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "common/runtime.h"

#include "files/durable_writer.h"
#include "files/unique_fd.h"

namespace stowra::files {
namespace {

// 0, or the errno of the failed flock.
int flock_now(int fd) {
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool changed_within(const struct stat& status, std::chrono::seconds age) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return true;
  // A time ahead of the clock counts as recent: it says nothing about the writer.
  return now.tv_sec - status.st_mtim.tv_sec < age.count();
}

}  // namespace

// Whether the entry `name` of `dir_fd` is a dead writer's file, checked in an
// order that never opens anything but a regular file of ours, and removed
// while this sweep holds its lock.
bool remove_dead_temporary(int dir_fd, const char* name, std::chrono::seconds min_age) {
  struct stat listed {};
  if (::fstatat(dir_fd, name, &listed, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(listed.st_mode) || listed.st_uid != ::geteuid()) return false;
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return false;
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
      !same_file(opened, listed))
    return false;
  if (changed_within(opened, min_age)) return false;
  if (flock_now(fd.get()) != 0) return false;  // a live writer, or a file system without locks
  // The name must still lead to the file locked here; the lock is released
  // only after the unlink, so no writer can claim the file in between.
  struct stat again {};
  if (::fstatat(dir_fd, name, &again, AT_SYMLINK_NOFOLLOW) != 0 || !same_file(again, opened)) return false;
  return ::unlinkat(dir_fd, name, 0) == 0;
}

namespace {

struct CloseDir {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// The folders whose background sweep is asked for but not started, and how
// many sweeps are asked for or running.
struct BackgroundSweeps {
  std::mutex lock;
  std::condition_variable idle;
  std::set<std::filesystem::path> waiting;
  std::size_t unfinished = 0;
};

BackgroundSweeps& background_sweeps() {
  static BackgroundSweeps* sweeps = new BackgroundSweeps;  // outlives every pool thread
  return *sweeps;
}

}  // namespace

WriterLock lock_as_writer(int fd, const std::filesystem::path& path) {
  int error = flock_now(fd);
  if (error == EWOULDBLOCK) return WriterLock::lost;
  if (error != 0) return WriterLock::unsupported;
  // A sweep may have locked and removed the file between its creation and
  // this lock; then the name is gone, or belongs to someone else now.
  struct stat mine {};
  struct stat named {};
  if (::fstat(fd, &mine) != 0 || ::lstat(path.c_str(), &named) != 0 || !same_file(mine, named))
    return WriterLock::lost;
  return WriterLock::held;
}

void lock_unnamed_as_writer(int fd) { (void)flock_now(fd); }

std::size_t remove_dead_temporaries(const std::filesystem::path& dir, std::string_view keep_name,
                                    const SweepLimits& limits) {
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return 0;
  std::unique_ptr<DIR, CloseDir> stream(::fdopendir(dir_fd));
  if (!stream) {
    ::close(dir_fd);
    return 0;
  }
  std::size_t inspected = 0;
  std::size_t removed = 0;
  while (inspected < limits.max_entries) {
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;  // the end, or a failed read: the next save tries again
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++inspected;
    if (!is_temporary_file_name(name) || name == keep_name) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
    if (remove_dead_temporary(::dirfd(stream.get()), entry->d_name, limits.min_age)) ++removed;
  }
  return removed;
}

void sweep_folder_in_background(const std::filesystem::path& dir) {
  std::filesystem::path folder = dir.empty() ? std::filesystem::path(".") : dir.lexically_normal();
  BackgroundSweeps& sweeps = background_sweeps();
  {
    std::lock_guard guard(sweeps.lock);
    if (!sweeps.waiting.insert(folder).second) return;
    ++sweeps.unfinished;
  }
  shared_runtime().spawn_blocking([folder, &sweeps] {
    {
      std::lock_guard guard(sweeps.lock);
      sweeps.waiting.erase(folder);
    }
    remove_dead_temporaries(folder, "");
    std::lock_guard guard(sweeps.lock);
    if (--sweeps.unfinished == 0) sweeps.idle.notify_all();
    return Unit{};
  });
}

void wait_for_background_sweeps() {
  BackgroundSweeps& sweeps = background_sweeps();
  std::unique_lock guard(sweeps.lock);
  sweeps.idle.wait(guard, [&] { return sweeps.unfinished == 0; });
}

}  // namespace stowra::files
