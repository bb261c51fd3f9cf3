// files_leftover_test.cpp: temporary files of killed writers are removed on a
// later save into their folder, or once a file of that folder is opened;
// everything else there stays.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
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
#include "files/write_journal.h"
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

// How a killed writer is stopped: part-way through writing its content (the
// file-size limit raises SIGXFSZ inside write(), whose handler kills the
// process), or in the moment before the file is put in place.
enum class KillPoint { inside_write, before_rename };

void kill_self(int) { ::raise(SIGKILL); }

// Runs write_durably of `bytes` onto `target` in a child process with the
// journal `journal`, and kills the child at `point`.
void write_and_get_killed(const std::filesystem::path& journal, const std::filesystem::path& target,
                          std::string_view bytes, bool unnamed, KillPoint point) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    attach_write_journal(journal);
    set_unnamed_temporaries(unnamed);
    if (point == KillPoint::inside_write) {
      ::signal(SIGXFSZ, kill_self);
      rlimit limit{64 << 10, 64 << 10};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    } else {
      set_before_rename_hook([](const std::filesystem::path&) { ::raise(SIGKILL); });
    }
    (void)write_durably(target, bytes, std::nullopt);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed";
}

// What the next start does with the journal, as setup runs it.
std::size_t next_start(const std::filesystem::path& journal) {
  attach_write_journal(journal);
  std::size_t removed = remove_recorded_leftovers(list_write_records());
  attach_write_journal({});
  return removed;
}

// The names in `dir`, sorted; none when it does not exist (a journal no write needed).
std::vector<std::string> names_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> temporaries_in_folder(const std::filesystem::path& dir) {
  auto names = names_in(dir);
  std::erase_if(names, [](const std::string& name) { return !is_temporary_file_name(name); });
  return names;
}

TEST(WriteJournal, AWriterKilledPartWayLeavesNothingAfterTheNextStart) {
  struct Case {
    const char* name;
    bool unnamed;
    bool target_exists;
    KillPoint point;
    std::size_t left_before_start;  // temporary files in the user's folder right after the kill
  };
  const Case cases[] = {
      {"unnamed, killed while writing over a file", true, true, KillPoint::inside_write, 0},
      {"unnamed, killed while writing a new file", true, false, KillPoint::inside_write, 0},
      {"unnamed, killed between its link and the rename", true, true, KillPoint::before_rename, 1},
      {"unnamed, killed before a new file is linked in", true, false, KillPoint::before_rename, 0},
      {"named, killed while writing over a file", false, true, KillPoint::inside_write, 1},
      {"named, killed before the rename", false, true, KillPoint::before_rename, 1},
      {"named, killed before a new file is moved in", false, false, KillPoint::before_rename, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::filesystem::path folder = dir / "plans";
    const std::filesystem::path journal = dir / "data" / "pending-writes";
    std::filesystem::create_directory(folder);
    const std::filesystem::path target = folder / "plan.stowra";
    if (c.target_exists) write_file(target, "old content");
    write_and_get_killed(journal, target, std::string(1 << 20, 'y'), c.unnamed, c.point);
    EXPECT_EQ(temporaries_in_folder(folder).size(), c.left_before_start);

    EXPECT_EQ(next_start(journal), c.left_before_start);
    EXPECT_EQ(names_in(folder), c.target_exists ? std::vector<std::string>{"plan.stowra"} : std::vector<std::string>{});
    if (c.target_exists) {
      EXPECT_EQ(read_file(target), "old content");
    }
    EXPECT_EQ(names_in(journal), std::vector<std::string>{}) << "the records outlived the clean-up";
  }
}

// A record as a writer killed with it would leave: made in a child that ends
// without dropping it.
void leave_record(const std::filesystem::path& journal, const std::filesystem::path& folder, std::string_view temp_name,
                  std::string_view target_name) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    attach_write_journal(journal);
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto record = fd ? WriteRecord::make(fd.get(), folder, temp_name, target_name) : std::nullopt;
    ::_exit(record ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no record for " << temp_name;
}

TEST(WriteJournal, TheCleanUpRemovesOnlyTheFilesTheProgramCreated) {
  TempDir dir;
  const std::filesystem::path journal = dir / "data" / "pending-writes";
  const std::filesystem::path plans = dir / "plans";
  std::filesystem::create_directory(plans);
  write_file(plans / "plan.stowra", "target");
  write_file(plans / kLeftover, "left by a killed save", 0600);  // the one file to remove
  leave_record(journal, plans, kLeftover, "plan.stowra");

  // A record naming the target itself, or a name outside the writer's pattern.
  leave_record(journal, plans, "plan.stowra", "plan.stowra");
  write_file(plans / "notes.txt", "notes");
  leave_record(journal, plans, "notes.txt", "plan.stowra");
  // A symbolic link under a recorded name: neither it nor what it points at goes.
  write_file(dir / "elsewhere.txt", "elsewhere");
  std::filesystem::create_symlink(dir / "elsewhere.txt", plans / ".qvx-2222222222222222.tmp");
  leave_record(journal, plans, ".qvx-2222222222222222.tmp", "plan.stowra");
  // A recorded folder that was moved away, and another folder put at its path.
  std::filesystem::create_directory(dir / "moved");
  leave_record(journal, dir / "moved", ".qvx-3333333333333333.tmp", "plan.stowra");
  std::filesystem::rename(dir / "moved", dir / "moved-away");
  std::filesystem::create_directory(dir / "moved");
  write_file(dir / "moved" / ".qvx-3333333333333333.tmp", "another folder's", 0600);
  write_file(dir / "moved-away" / ".qvx-3333333333333333.tmp", "the recorded folder's, at a path not recorded", 0600);
  // A recorded folder whose path is now a symbolic link to a folder holding that name.
  std::filesystem::create_directory(dir / "linked");
  leave_record(journal, dir / "linked", ".qvx-4444444444444444.tmp", "plan.stowra");
  std::filesystem::remove(dir / "linked");
  std::filesystem::create_directory_symlink(plans, dir / "linked");
  write_file(plans / ".qvx-4444444444444444.tmp", "reached through a link", 0600);
  // A temporary file a live writer holds.
  write_file(plans / ".qvx-7777777777777777.tmp", "being written", 0600);
  leave_record(journal, plans, ".qvx-7777777777777777.tmp", "plan.stowra");
  LockingChild writer(plans / ".qvx-7777777777777777.tmp");

  std::vector<std::string> kept = names_in(plans);
  std::erase(kept, kLeftover);
  EXPECT_EQ(next_start(journal), 1u);
  EXPECT_EQ(names_in(plans), kept);
  EXPECT_EQ(read_file(plans / "plan.stowra"), "target");
  EXPECT_EQ(read_file(dir / "elsewhere.txt"), "elsewhere");
  EXPECT_EQ(read_file(dir / "moved" / ".qvx-3333333333333333.tmp"), "another folder's");
  EXPECT_TRUE(std::filesystem::exists(dir / "moved-away" / ".qvx-3333333333333333.tmp"));
  // Only the live writer's record waits for a later start, which removes its
  // file once the writer is gone.
  EXPECT_EQ(names_in(journal).size(), 1u);
  writer.end();
  EXPECT_EQ(next_start(journal), 1u);
  EXPECT_FALSE(std::filesystem::exists(plans / ".qvx-7777777777777777.tmp"));
  EXPECT_EQ(names_in(journal), std::vector<std::string>{});
}

TEST(WriteJournal, AFinishedWriteLeavesNoRecordAndWithoutAJournalSavesAllTheSame) {
  TempDir dir;
  const std::filesystem::path journal = dir / "data" / "pending-writes";
  write_file(dir / "plan.stowra", "old");
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    set_unnamed_temporaries(unnamed);
    attach_write_journal(journal);
    ASSERT_TRUE(write_durably(dir / "plan.stowra", "over", std::nullopt));
    ASSERT_TRUE(write_durably(dir / "new.stowra", "new", std::nullopt));
    EXPECT_EQ(names_in(journal), std::vector<std::string>{});
    // A journal that cannot be made (its parent is a file) records nothing.
    attach_write_journal(dir / "plan.stowra" / "pending-writes");
    ASSERT_TRUE(write_durably(dir / "plan.stowra", "unrecorded", std::nullopt));
    EXPECT_EQ(read_file(dir / "plan.stowra"), "unrecorded");
    std::filesystem::remove(dir / "new.stowra");
  }
  attach_write_journal({});
  set_unnamed_temporaries(true);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"data", "plan.stowra"}));
}

}  // namespace
}  // namespace stowra::files
