// files_leftover_test.cpp: temporary files of killed writers are removed on a
// later save into their folder, or once a file of that folder is opened;
// everything else there stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "files/durable_writer.h"
#include "files/leftover_sweep.h"
#include "files/operations.h"
#include "files/unique_fd.h"
#include "files_fixture.h"
#include "platform/headless/scripted_dialogs.h"

namespace stowra::files {
namespace {

using testing::read_file;
using testing::TempDir;
using testing::write_file;

constexpr const char* kLeftover = ".qvx-00112233445566aa.tmp";

// Makes a file look untouched for an hour, longer than the sweep waits for a
// writer that holds no lock.
void backdate(const std::filesystem::path& path) {
  const time_t then = ::time(nullptr) - 3600;
  const timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

void write_leftover(const std::filesystem::path& path) {
  write_file(path, std::string(4096, 'x'), 0600);
  backdate(path);
}

std::vector<std::string> temporaries_in(const TempDir& dir) {
  std::vector<std::string> found;
  for (const auto& name : dir.entries())
    if (is_temporary_file_name(name)) found.push_back(name);
  return found;
}

// A child process that locks `path` as a writer does and keeps the lock
// until it is killed.
class LockingChild {
 public:
  explicit LockingChild(const std::filesystem::path& path) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      int fd = ::open(path.c_str(), O_RDONLY);
      char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
      (void)::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = '0';
    (void)::read(ready[0], &ok, 1);
    ::close(ready[0]);
    if (ok != '1') throw std::runtime_error("the child could not lock " + path.string());
  }
  ~LockingChild() { end(); }
  LockingChild(const LockingChild&) = delete;
  LockingChild& operator=(const LockingChild&) = delete;

  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(LeftoverSweep, TheNextSaveRemovesTheTemporaryFileOfAKilledWriter) {
  TempDir dir;
  write_file(dir / "plan.stowra", "old content");
  // A writer killed between its flush and its rename, the widest window.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    set_before_rename_hook([](const std::filesystem::path&) { ::raise(SIGKILL); });
    (void)write_durably(dir / "plan.stowra", std::string(1 << 20, 'y'), std::nullopt);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  auto left = temporaries_in(dir);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(read_file(dir / "plan.stowra"), "old content");

  // Freshly left, it is kept: a writer that takes no lock may still own it.
  ASSERT_TRUE(write_durably(dir / "plan.stowra", "second", std::nullopt));
  EXPECT_EQ(temporaries_in(dir), left);

  backdate(dir / left[0]);
  ASSERT_TRUE(write_durably(dir / "plan.stowra", "third", std::nullopt));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"plan.stowra"});
  EXPECT_EQ(read_file(dir / "plan.stowra"), "third");
}

TEST(LeftoverSweep, KeepsEverythingButTheFilesOfDeadWriters) {
  TempDir dir;
  write_file(dir / "plan.stowra", "target");
  write_leftover(dir / kLeftover);  // the one file to remove
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
  };
  std::optional<LockingChild> child;
  UniqueFd held;
  const Case cases[] = {
      {".qvx-0123456789ABCDEF.tmp", write_leftover},  // upper-case hex
      {".qvx-0123456789abcdef.tmp.bak", write_leftover},
      {".qvx-0123456789abcde.tmp", write_leftover},
      {".qvx-1111111111111111.tmp",  // the save's own target
       write_leftover},
      {".qvx-2222222222222222.tmp",  // a symbolic link to a file of ours
       [&](const std::filesystem::path& p) {
         write_leftover(dir / "linked.txt");
         std::filesystem::create_symlink(dir / "linked.txt", p);
         backdate(p);
       }},
      {".qvx-3333333333333333.tmp",  // a directory
       [](const std::filesystem::path& p) {
         std::filesystem::create_directory(p);
         backdate(p);
       }},
      {".qvx-4444444444444444.tmp",  // a named pipe: looking must not block
       [](const std::filesystem::path& p) {
         ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0);
         backdate(p);
       }},
      {".qvx-5555555555555555.tmp",  // changed a moment ago, no lock
       [](const std::filesystem::path& p) { write_file(p, "young", 0600); }},
      {".qvx-6666666666666666.tmp",  // locked through another open file of this process
       [&](const std::filesystem::path& p) {
         write_leftover(p);
         held = UniqueFd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
         ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
       }},
      {".qvx-7777777777777777.tmp",  // locked by a live child process
       [&](const std::filesystem::path& p) {
         write_leftover(p);
         child.emplace(p);
       }},
      {".qvx-8888888888888888.tmp",  // another user's
       [](const std::filesystem::path& p) {
         if (::geteuid() != 0) return;  // only root can give a file away
         write_leftover(p);
         ::chmod(p.c_str(), 0666);
         ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(dir / c.name);
  }
  std::vector<std::string> kept = dir.entries();
  std::erase(kept, kLeftover);

  EXPECT_EQ(remove_dead_temporaries(dir.path(), ".qvx-1111111111111111.tmp"), 1u);
  EXPECT_EQ(dir.entries(), kept);
  EXPECT_EQ(read_file(dir / "plan.stowra"), "target");
  EXPECT_EQ(read_file(dir / "linked.txt"), std::string(4096, 'x'));

  // Once the lock holders are gone, their files are leftovers too.
  held.reset();
  child->end();
  EXPECT_EQ(remove_dead_temporaries(dir.path(), ".qvx-1111111111111111.tmp"), 2u);
  EXPECT_FALSE(std::filesystem::exists(dir / ".qvx-6666666666666666.tmp"));
  EXPECT_FALSE(std::filesystem::exists(dir / ".qvx-7777777777777777.tmp"));
}

std::atomic<std::size_t> removed_during_write{0};

TEST(LeftoverSweep, AWriteInProgressKeepsItsTemporaryFileThroughASweep) {
  TempDir dir;
  write_file(dir / "plan.stowra", "old");
  // A sweep that does not wait for age: only the writer's lock protects it.
  set_before_rename_hook([](const std::filesystem::path& target) {
    removed_during_write = remove_dead_temporaries(target.parent_path(), "", {4096, std::chrono::seconds(0)});
  });
  auto written = write_durably(dir / "plan.stowra", "new", std::nullopt);
  set_before_rename_hook(nullptr);
  ASSERT_TRUE(written) << static_cast<int>(written.error());
  EXPECT_EQ(removed_during_write.load(), 0u);
  EXPECT_EQ(read_file(dir / "plan.stowra"), "new");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"plan.stowra"});
}

TEST(LeftoverSweep, LooksAtABoundedNumberOfEntriesPerSave) {
  TempDir dir;
  for (int i = 0; i < 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, ".qvx-%016x.tmp", static_cast<unsigned>(i));
    write_leftover(dir / name);
  }
  const SweepLimits limits{10, std::chrono::minutes(10)};
  EXPECT_EQ(remove_dead_temporaries(dir.path(), "", limits), 10u);
  EXPECT_EQ(temporaries_in(dir).size(), 20u);
  // Each later save takes the next share.
  EXPECT_EQ(remove_dead_temporaries(dir.path(), "", limits), 10u);
  EXPECT_EQ(temporaries_in(dir).size(), 10u);
}

TEST(LeftoverSweep, OpeningAFileSweepsItsFolderInTheBackground) {
  TempDir dir;
  std::filesystem::create_directory(dir / "plans");
  std::filesystem::create_directory(dir / "elsewhere");
  std::filesystem::create_directory(dir / "refused");
  const std::filesystem::path plans = dir / "plans";
  write_file(plans / "plan.stowra", "{}");
  write_leftover(plans / kLeftover);                                           // a killed save's: goes
  write_file(plans / ".qvx-5555555555555555.tmp", "young", 0600);              // may be a live writer's
  write_leftover(plans / "linked.txt");
  std::filesystem::create_symlink(plans / "linked.txt", plans / ".qvx-2222222222222222.tmp");
  write_leftover(dir / "elsewhere" / kLeftover);  // another folder is not this open's business
  write_file(dir / "refused" / "notes.txt", "text");
  write_leftover(dir / "refused" / kLeftover);  // nor the folder of a file that was not opened

  platform::ScriptedDialogs dialogs;
  FileService service(dialogs);
  const std::vector<std::string> workspace{"stowra"};
  ASSERT_TRUE(open_path_handle(service, plans / "plan.stowra", workspace, kWorkspaceFileLimit, HandleClass::workspace));
  EXPECT_FALSE(open_path_handle(service, dir / "refused" / "notes.txt", workspace, kWorkspaceFileLimit,
                                HandleClass::workspace));
  wait_for_background_sweeps();

  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(plans)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{".qvx-2222222222222222.tmp", ".qvx-5555555555555555.tmp", "linked.txt", "plan.stowra"}));
  EXPECT_TRUE(std::filesystem::exists(dir / "elsewhere" / kLeftover));
  EXPECT_TRUE(std::filesystem::exists(dir / "refused" / kLeftover));
  EXPECT_EQ(read_file(plans / "linked.txt"), std::string(4096, 'x'));
}

}  // namespace
}  // namespace stowra::files
