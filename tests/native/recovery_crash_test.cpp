// recovery_crash_test.cpp: a child commits in a loop and is killed with
// SIGKILL at random moments; after every kill the store must show the last
// acknowledged copy or the one in flight, intact, never a damaged one.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "recovery/store.h"
#include "recovery_fixture.h"

namespace stowra::recovery {
namespace {

constexpr int kKills = 100;
constexpr std::size_t kEnvelopeBytes = 64 * 1024;

struct ChildRun {
  std::string output;
  int status = 0;
};

// Reads what the child wrote until a whole line arrived (or two seconds passed).
void read_first_line(int fd, std::string& output) {
  char buffer[256];
  while (output.find('\n') == std::string::npos) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 2000) <= 0) return;
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

// The child: commits one copy after another until it is killed, and writes
// each revision to `out` once its commit has returned. Never returns.
[[noreturn]] void commit_forever(const std::filesystem::path& dir, int out) {
  RecoveryStore store(dir);
  ReadResult current = store.read();
  if (current.status != ReadStatus::ready && current.status != ReadStatus::missing) ::_exit(3);
  std::optional<std::uint64_t> expected = current.revision;
  for (;;) {
    const std::uint64_t next = expected.value_or(0) + 1;
    auto committed = store.commit(testing::plain_envelope("rev-" + std::to_string(next), kEnvelopeBytes),
                                  testing::sample_record(), expected);
    if (!committed || *committed != next) ::_exit(4);
    std::string line = std::to_string(next) + "\n";
    if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(5);
    expected = next;
  }
}

// Forks the child (this test process has no other threads) and kills it
// `delay_us` after its first acknowledged commit (or after its start, without
// `after_first_commit`); returns what it acknowledged.
ChildRun run_child_for(const std::filesystem::path& dir, bool after_first_commit, useconds_t delay_us) {
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::close(out[0]);
    try {
      commit_forever(dir, out[1]);
    } catch (...) {
      ::_exit(6);
    }
  }
  ::close(out[1]);
  ChildRun run;
  if (after_first_commit) read_first_line(out[0], run.output);
  ::usleep(delay_us);
  ::kill(child, SIGKILL);
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  ::waitpid(child, &run.status, 0);
  return run;
}

// A fresh directory in memory when the system has one: a SIGKILL leaves the
// page cache intact, so the flushes to the device add nothing to what this
// test shows but time on a busy disk.
class ScratchDir {
 public:
  ScratchDir() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    std::string pattern = (base / "stowra-recovery-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  }

 private:
  std::filesystem::path path_;
};

// The last complete line: a revision whose commit had returned.
std::uint64_t last_acknowledged(const std::string& output, std::uint64_t before) {
  auto end = output.rfind('\n');
  if (end == std::string::npos) return before;
  auto start = output.rfind('\n', end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::stoull(output.substr(start, end - start));
}

TEST(RecoveryCrashSafety, EveryKillLeavesTheAcknowledgedOrTheNewCopy) {
  ScratchDir dir;
  std::mt19937 random(20250301);
  // Up to a few commits, so that the kill lands anywhere in one.
  std::uniform_int_distribution<useconds_t> delay(0, 3'000);
  std::uint64_t acknowledged = 0;
  int killed_mid_run = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Every tenth child is killed early, during its start or first commit.
    ChildRun run = run_child_for(dir.path(), kill % 10 != 0, delay(random));
    // Any other ending means the child failed on its own (status 3 to 6).
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << "child status " << run.status;
    acknowledged = last_acknowledged(run.output, acknowledged);
    if (run.output.find('\n') != std::string::npos) ++killed_mid_run;

    RecoveryStore store(dir.path());  // taken over once the child is gone
    ReadResult shown = store.read();
    if (acknowledged == 0 && shown.status == ReadStatus::missing) continue;
    ASSERT_EQ(shown.status, ReadStatus::ready);
    EXPECT_FALSE(shown.fallback) << "a slot was left damaged";
    ASSERT_TRUE(shown.revision == acknowledged || shown.revision == acknowledged + 1)
        << "shown " << shown.revision.value_or(0) << ", acknowledged " << acknowledged;
    EXPECT_EQ(shown.envelope, testing::plain_envelope("rev-" + std::to_string(*shown.revision), kEnvelopeBytes));
    if (*shown.revision > 1) {
      ASSERT_TRUE(shown.previous);
      EXPECT_EQ(shown.previous->revision, *shown.revision - 1);
    }
    acknowledged = *shown.revision;
    for (const auto& name : dir.entries()) EXPECT_FALSE(name.starts_with("damaged-")) << name;
  }
  EXPECT_GT(acknowledged, 0u);
  EXPECT_GT(killed_mid_run, kKills / 2);  // most kills came after commits had been made
}

}  // namespace
}  // namespace stowra::recovery
