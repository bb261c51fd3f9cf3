// files_writer_test.cpp: the durable writer on real files.
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "files/durable_writer.h"
#include "files/service.h"
#include "files/written_file.h"
#include "files_fixture.h"

namespace stowra::files {
namespace {

using testing::mode_of;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Sets the file-creation mask for one test and restores it afterwards.
class UmaskScope {
 public:
  // umask() returns the mask it replaces, so one call both sets the new mask and saves the old one
  // for the destructor. The mask belongs to the whole process, not to one thread.
  explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
  ~UmaskScope() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Takes the stamp from a full read of the file, so a test holds what a caller would have after
// opening it. A failed read throws, which fails the test at the setup instead of comparing with an
// empty stamp.
FileStamp stamp_of(const std::filesystem::path& path) {
  auto read = read_file_bounded(path, kUnboundedRead);
  if (!read) throw std::runtime_error("cannot read " + path.string());
  return read->stamp;
}

TEST(WriteDurably, CreatesANewFileWithTheCreationMask) {
  TempDir dir;
  for (mode_t mask : {mode_t{022}, mode_t{027}}) {
    UmaskScope scope(mask);
    // The mask is printed in decimal, so 022 gives "new-18.stowra" and 027 gives "new-23.stowra".
    // Separate names make both rounds create a file; a second write to the same name would keep
    // the first one's mode.
    auto target = dir / ("new-" + std::to_string(mask) + ".stowra");
    auto written = write_durably(target, "content", std::nullopt);
    ASSERT_TRUE(written);
    EXPECT_EQ(read_file(target), "content");
    // 0666 without the bits of 022 is 0644, and without those of 027 it is 0640.
    EXPECT_EQ(mode_of(target), 0666 & ~mask);
    struct stat status {};
    ASSERT_EQ(::lstat(target.c_str(), &status), 0);
    EXPECT_EQ(written->inode, status.st_ino);
    EXPECT_EQ(written->size, 7u);
    EXPECT_EQ(written->digest, sha256("content"));
    EXPECT_EQ(written->modified, modified_time_of(status));
  }
}

TEST(WriteDurably, KeepsTheModeOfAnExistingTarget) {
  TempDir dir;
  write_file(dir / "plan.stowra", "old", 0640);
  // Under a mask of 022 a new file would get 0644, so the 0640 found below comes from the file
  // that was replaced.
  ASSERT_TRUE(write_durably(dir / "plan.stowra", "new", std::nullopt));
  EXPECT_EQ(read_file(dir / "plan.stowra"), "new");
  EXPECT_EQ(mode_of(dir / "plan.stowra"), 0640u);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"plan.stowra"});
}

// The mode of the file this process has open whose inode is `inode`: an
// unnamed file can be looked at only through a descriptor.
int mode_of_open_inode(ino_t inode) {
  // The entries here are links to the open files, and stat() follows them even when the file has
  // no name in any folder. A descriptor closed during the walk makes stat() fail and is passed
  // over; -1 means that no open file matched.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat status {};
    if (::stat(entry.path().c_str(), &status) == 0 && status.st_ino == inode) return status.st_mode & 0777;
  }
  return -1;
}

TEST(WriteDurably, TheTemporaryFileIsPrivateWhileItIsWritten) {
  UmaskScope scope(0);  // the finished file will be 0666
  std::string big(64u << 20, 'x');
  // The watcher sees the temporary file the moment it is first written (an
  // unnamed file is reported by its inode, "#" and the number) or created,
  // and reads its mode while the large content is still being written. On a
  // loaded machine the watcher may be scheduled only after the file was put
  // in place, so the write is made again until one of them is seen.
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "an unnamed temporary file" : "a file system without unnamed files");
    set_unnamed_temporaries(unnamed);
    TempDir dir;
    int seen_mode = -1;
    std::vector<std::string> created;
    for (int attempt = 0; attempt < 5 && seen_mode == -1; ++attempt) {
      std::filesystem::remove(dir / "big.csv");  // each attempt writes a new file, as the first did
      // Cleared for each attempt, so the check of the names after the loop sees the events of the
      // last attempt alone.
      created.clear();
      int watch = ::inotify_init1(IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      // The watch is in place before the write starts, so even the first event in the folder is
      // queued for the watcher.
      ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_MODIFY), 0);
      // Both threads use these two while the write runs, hence the atomics. The plain vector
      // `created` is filled by the watcher and read by the test only after join().
      std::atomic<int> seen{-1};
      std::atomic<bool> done{false};
      std::thread watcher([&] {
        alignas(inotify_event) char buffer[4096];
        pollfd p{watch, POLLIN, 0};
        // After `done` is set the loop goes on while events are still pending, so a write that
        // finished before the watcher ran is read to its end.
        while (!done.load() || ::poll(&p, 1, 0) > 0) {
          // The wait is cut at 50 ms so that `done` is looked at again even when no further event
          // arrives.
          if (::poll(&p, 1, 50) <= 0) continue;
          ssize_t n = ::read(watch, buffer, sizeof buffer);
          // One read() can return several events of different lengths, each a header followed by
          // `len` bytes of name. A failed read gives a negative n and skips the loop.
          for (char* at = buffer; n > 0 && at < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(at);
            // Moves on before the `continue` statements below; otherwise a skipped event would be
            // looked at again without end.
            at += sizeof(inotify_event) + event->len;
            if (event->len == 0) continue;
            std::string name = event->name;
            if (event->mask & IN_CREATE) created.push_back(name);
            // The first mode seen is kept. This stands after the recording of created names, so
            // that list stays complete once a mode is known.
            if (seen.load() != -1) continue;
            if (unnamed && (event->mask & IN_MODIFY) && name.starts_with("#")) {
              // The name "#77" gives inode 77. If the writer has already closed the file the
              // result is -1, `seen` stays unset and a later event may still find it.
              seen = mode_of_open_inode(static_cast<ino_t>(std::stoull(name.substr(1))));
            } else if (!unnamed && (event->mask & IN_CREATE) && is_temporary_file_name(name)) {
              struct stat status {};
              if (::lstat((dir.path() / name).c_str(), &status) == 0) seen = status.st_mode & 0777;
            }
          }
        }
      });
      auto written = write_durably(dir / "big.csv", big, std::nullopt);
      // Set only once the write has returned; the watcher then drains what is left and ends, which
      // lets join() return.
      done = true;
      watcher.join();
      ::close(watch);
      ASSERT_TRUE(written);
      seen_mode = seen.load();
    }
    ASSERT_NE(seen_mode, -1) << "the temporary file was gone before it could be inspected, five times";
    // The mask is 0 here, so it removes no bits: 0600 must be what the writer itself asked for.
    // The finished file has 0666, so the mode is widened only after the content has begun to be
    // written.
    EXPECT_EQ(seen_mode, 0600);
    EXPECT_EQ(mode_of(dir / "big.csv"), 0666u);
    // An unnamed file is linked in under the target's name: no other name
    // ever appears in the folder.
    if (unnamed) {
      EXPECT_EQ(created, std::vector<std::string>{"big.csv"});
    }
  }
  // The setting outlives the test and the loop ends with it off, so it is turned on again for the
  // tests that follow.
  set_unnamed_temporaries(true);
}

TEST(WriteDurably, RefusesTargetsItMustNotReplace) {
  TempDir dir;
  write_file(dir / "real.stowra", "real");
  write_file(dir / "locked.stowra", "locked", 0444);
  std::filesystem::create_symlink(dir / "real.stowra", dir / "link.stowra");
  std::filesystem::create_directory(dir / "folder.stowra");
  struct Case {
    const char* name;
    FileErrorKind kind;
  };
  const Case cases[] = {
      {"link.stowra", FileErrorKind::not_regular},  // even though it points to a regular file
      {"folder.stowra", FileErrorKind::not_regular},
      {"locked.stowra", FileErrorKind::read_only},  // no write bit, even for root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = write_durably(dir / c.name, "new", std::nullopt);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), c.kind);
  }
  // Had the writer followed link.stowra, the new content would have landed in this file.
  EXPECT_EQ(read_file(dir / "real.stowra"), "real");
  EXPECT_EQ(read_file(dir / "locked.stowra"), "locked");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.stowra"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"folder.stowra", "link.stowra", "locked.stowra", "real.stowra"}));

  auto no_dir = write_durably(dir / "missing" / "x.stowra", "new", std::nullopt);
  ASSERT_FALSE(no_dir);
  EXPECT_EQ(no_dir.error(), FileErrorKind::not_found);
  // A bare name has no folder part. It is refused as not found and not taken as a name in the
  // current directory.
  auto no_parent = write_durably("x.stowra", "new", std::nullopt);
  ASSERT_FALSE(no_parent);
  EXPECT_EQ(no_parent.error(), FileErrorKind::not_found);
}

TEST(WriteDurably, AGuardedSaveReplacesTheFileItWasGiven) {
  TempDir dir;
  write_file(dir / "plan.stowra", "first");
  FileStamp first = stamp_of(dir / "plan.stowra");
  auto second = write_durably(dir / "plan.stowra", "second", first);
  ASSERT_TRUE(second);
  EXPECT_EQ(read_file(dir / "plan.stowra"), "second");
  // The returned stamp equals one from a fresh read, so a caller can pass it to its next save
  // without reading the file again.
  EXPECT_EQ(*second, stamp_of(dir / "plan.stowra"));

  // The stamp of the first state no longer matches; the new one does.
  auto stale = write_durably(dir / "plan.stowra", "third", first);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), FileErrorKind::changed);
  // This also shows that the refused save changed nothing: `second` would not match otherwise.
  EXPECT_TRUE(write_durably(dir / "plan.stowra", "third", *second));
}

TEST(WriteDurably, AGuardedSaveRefusesAFileChangedSinceItWasRead) {
  struct Case {
    const char* name;
    void (*change)(const std::filesystem::path&);
  };
  const Case cases[] = {
      {"content edited in place, same size",
       [](const std::filesystem::path& p) { write_file(p, "EDITED!"); }},
      {"content grew", [](const std::filesystem::path& p) { write_file(p, "original and more"); }},
      {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
      {"replaced by the same content under a new inode",
       [](const std::filesystem::path& p) {
         // The second file is made while the first still exists, so the two cannot share an inode
         // number. The rename then leaves the same bytes under another inode.
         write_file(p.string() + ".other", "original");
         std::filesystem::rename(p.string() + ".other", p);
       }},
      {"replaced by a symbolic link",
       [](const std::filesystem::path& p) {
         // The link leads to the same content, so only the kind of the file at the target has
         // changed.
         write_file(p.string() + ".other", "original");
         std::filesystem::remove(p);
         std::filesystem::create_symlink(p.string() + ".other", p);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto target = dir / "plan.stowra";
    write_file(target, "original");
    FileStamp read = stamp_of(target);
    c.change(target);
    // Listed after the change, because some changes add or remove entries themselves, such as
    // "plan.stowra.other".
    std::vector<std::string> before = dir.entries();
    std::string content_before = std::filesystem::exists(target) ? read_file(target) : "";

    auto written = write_durably(target, "mine", read);
    ASSERT_FALSE(written);
    // Either kind is right: a link may be turned away for what it is, as in the test of refused
    // targets, before any stamp is compared.
    EXPECT_TRUE(written.error() == FileErrorKind::changed || written.error() == FileErrorKind::not_regular);
    EXPECT_EQ(dir.entries(), before);  // nothing created, nothing left behind
    if (std::filesystem::exists(target)) {
      EXPECT_EQ(read_file(target), content_before);
    }
  }
}

TEST(WriteDurably, AFailedWriteLeavesNoTemporaryFileAndTheTargetIntact) {
  TempDir dir;
  write_file(dir / "plan.stowra", "old content");
  // A file-size limit makes the write fail part-way, as a full disk would.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // Writing 1,048,576 bytes against a limit of 4096 fails part-way. The signal sent at the limit
    // would end the process by default; since it is ignored, write() fails with EFBIG. The limit
    // is set in a child process so that the other tests keep theirs.
    rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto written = write_durably(dir / "plan.stowra", std::string(1 << 20, 'y'), std::nullopt);
    ::_exit(!written && written.error() == FileErrorKind::too_large ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code means something only if the child ended by itself. It is 0 just when the write
  // failed as too large, and the child leaves by _exit() so that no destructor copied from the
  // parent, such as that of `dir`, runs twice.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"plan.stowra"});
  EXPECT_EQ(read_file(dir / "plan.stowra"), "old content");
}

TEST(WriteDurably, ANewNameTakenBeforeTheRenameIsNeverReplaced) {
  TempDir dir;
  // The hook plays another program that creates the target after the writer has found the name
  // free.
  set_before_rename_hook([](const std::filesystem::path& target) { write_file(target, "theirs"); });
  auto written = write_durably(dir / "new.stowra", "ours", std::nullopt);
  // The hook is process-wide and is removed before the checks, since a failed ASSERT leaves the
  // test at once and later writes would still run it.
  set_before_rename_hook(nullptr);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), FileErrorKind::changed);
  EXPECT_EQ(read_file(dir / "new.stowra"), "theirs");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"new.stowra"});

  // A name the caller found free but that is taken when the writer looks.
  auto refused = write_durably(dir / "new.stowra", "ours", std::nullopt, ExistingTarget::refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), FileErrorKind::changed);
  EXPECT_EQ(read_file(dir / "new.stowra"), "theirs");
}

TEST(WriteDurably, TheLinkFallbackMovesOnlyOntoAFreeName) {
  TempDir dir;
  write_file(dir / "a.tmp", "a");
  write_file(dir / "taken", "keep");
  // Cleared first, so that EEXIST can only come from the call below.
  errno = 0;
  EXPECT_EQ(link_then_unlink(dir / "a.tmp", dir / "taken"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(read_file(dir / "taken"), "keep");
  // This succeeds only because the refused move left a.tmp in place.
  EXPECT_EQ(link_then_unlink(dir / "a.tmp", dir / "free"), 0);
  EXPECT_EQ(read_file(dir / "free"), "a");
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"free", "taken"}));
}

TEST(WriteDurably, ADirectoryWithoutWritePermissionIsPermissionDenied) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  // The file itself is writable by everyone, so the refusal can come only from the folder, whose
  // mode 0755 lets no one but its owner add or rename entries.
  write_file(dir / "plan.stowra", "old", 0666);
  int status = testing::run_as_nobody([&] {
    auto written = write_durably(dir / "plan.stowra", "new", std::nullopt);
    return !written && written.error() == FileErrorKind::permission_denied;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"plan.stowra"});
  EXPECT_EQ(read_file(dir / "plan.stowra"), "old");
}

TEST(WriteDurably, AFolderThatCannotBeListedIsStillSavedIn) {
  TempDir dir;
  write_file(dir / "plan.stowra", "old", 0666);
  ::chmod(dir.path().c_str(), 0733);  // others may enter and write, not list
  int status = testing::run_as_nobody([&] {
    // Covers both replacing a file and creating one. The result is true only if both writes
    // succeed, and the second is not tried after a failed first.
    return write_durably(dir / "plan.stowra", "over", std::nullopt) && write_durably(dir / "new.stowra", "new", std::nullopt);
  });
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"new.stowra", "plan.stowra"}));
  EXPECT_EQ(read_file(dir / "plan.stowra"), "over");
}

TEST(SettleWrittenFile, AFailedFinalStatusStillDescribesTheWrittenFile) {
  struct stat temp {};
  temp.st_dev = 5;
  temp.st_ino = 77;
  temp.st_size = 0;  // taken before the rename; the byte count is what was written
  temp.st_mtim = {1'700'000'000, 25};
  // With no final status, device, inode and time are taken from `temp`, while the size is the 9
  // bytes passed in and not the 0 in st_size.
  FileStamp stamp = settle_written_file(nullptr, temp, 9, sha256("123456789"));
  EXPECT_EQ(stamp.device, 5u);
  EXPECT_EQ(stamp.inode, 77u);
  EXPECT_EQ(stamp.size, 9u);
  EXPECT_EQ(stamp.modified, (FileTime{1'700'000'000, 25}));
  EXPECT_EQ(stamp.digest, sha256("123456789"));

  struct stat after = temp;
  after.st_size = 9;
  after.st_mtim = {1'700'000'001, 0};
  // When the final status is there its time wins: the stamp has second 1'700'000'001, not the
  // 1'700'000'000 of `temp`.
  EXPECT_EQ(settle_written_file(&after, temp, 9, sha256("123456789")).modified, (FileTime{1'700'000'001, 0}));
}

TEST(TemporaryFileName, MatchesOnlyTheWritersPattern) {
  // The pattern is a leading dot, the prefix, exactly sixteen lower-case hex digits and ".tmp".
  // The refused names have upper-case digits, fifteen digits and no dot, in that order.
  EXPECT_TRUE(is_temporary_file_name(".qvx-0123456789abcdef.tmp"));
  EXPECT_FALSE(is_temporary_file_name(".qvx-0123456789ABCDEF.tmp"));
  EXPECT_FALSE(is_temporary_file_name(".qvx-0123456789abcde.tmp"));
  EXPECT_FALSE(is_temporary_file_name("qvx-0123456789abcdef.tmp"));
}

}  // namespace
}  // namespace stowra::files
