// recovery_store_test.cpp: revisions, conflicts, damaged slots, quarantine,
// the lock against a second owner and the private directory.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/json.h"
#include "files/sha256.h"
#include "files_fixture.h"
#include "recovery/quarantine.h"
#include "recovery/store.h"
#include "recovery_fixture.h"

namespace stowra::recovery {
namespace {

using files::FileErrorKind;
using files::testing::read_file;
using files::testing::TempDir;
using files::testing::write_file;
using testing::plain_envelope;
using testing::put_damaged_slot;
using testing::put_slot;
using testing::ReadOnlyMount;
using testing::sample_record;

std::uint64_t revision_in(const std::filesystem::path& dir, std::size_t slot) {
  SlotState state = read_recovery_slot(dir, slot);
  return state.valid() ? state.copy->revision : 0;
}

std::vector<std::string> damaged_names(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& name : dir.entries())
    if (name.starts_with("damaged-")) names.push_back(name);
  return names;
}

TEST(RecoveryStore, CommitsAlternateBetweenTheSlots) {
  TempDir dir;
  RecoveryStore store(dir.path());
  ASSERT_EQ(store.commit(plain_envelope("one"), sample_record(), std::nullopt).value(), 1u);
  EXPECT_EQ(revision_in(dir.path(), 0), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "slot-b.qvxr"));
  ASSERT_EQ(store.commit(plain_envelope("two"), sample_record(), 1).value(), 2u);
  EXPECT_EQ(revision_in(dir.path(), 1), 2u);
  EXPECT_EQ(revision_in(dir.path(), 0), 1u);  // the previous copy is untouched
  RecoveryRecord third{"Third.stowra", std::string(64, 'e'), "2025-03-02T08:00:00.000Z"};
  ASSERT_EQ(store.commit(plain_envelope("three"), third, 2).value(), 3u);
  EXPECT_EQ(revision_in(dir.path(), 0), 3u);

  ReadResult shown = store.read();
  EXPECT_EQ(shown.status, ReadStatus::ready);
  EXPECT_EQ(shown.revision, 3u);
  EXPECT_EQ(shown.record, third);
  ASSERT_TRUE(shown.previous);
  EXPECT_EQ(shown.previous->revision, 2u);
  EXPECT_FALSE(shown.fallback);
  EXPECT_EQ(shown.envelope, plain_envelope("three"));
}

TEST(RecoveryStore, ACommitSeesSlotsChangedBehindItsBack) {
  TempDir dir;
  RecoveryStore store(dir.path());
  ASSERT_TRUE(store.commit(plain_envelope("one"), sample_record(), std::nullopt));
  ASSERT_TRUE(store.commit(plain_envelope("two"), sample_record(), 1));

  // The older slot damaged by hand is moved aside, not written over blindly.
  put_damaged_slot(dir.path(), 0, "scribbled");
  ASSERT_EQ(store.commit(plain_envelope("three"), sample_record(), 2).value(), 3u);
  EXPECT_EQ(damaged_names(dir).size(), 1u);

  // A newer copy put in place by hand is the current one.
  put_slot(dir.path(), 1, 9);
  EXPECT_EQ(store.commit(plain_envelope("four"), sample_record(), 3).error(), RecoveryError::conflict(9));
  ASSERT_EQ(store.commit(plain_envelope("ten"), sample_record(), 9).value(), 10u);
  EXPECT_EQ(revision_in(dir.path(), 0), 10u);
}

TEST(RecoveryStore, ConflictsCarryTheCurrentRevision) {
  struct Case {
    const char* name;
    std::optional<std::uint64_t> stored;  // revision in slot 0, none for an empty store
    std::optional<std::uint64_t> expected;
    const char* error;
  };
  const Case cases[] = {
      {"expected 1 against an empty store", std::nullopt, 1,
       R"({"code":"recovery_conflict","detail":{"currentRevision":null}})"},
      {"no expectation against revision 4", 4, std::nullopt,
       R"({"code":"recovery_conflict","detail":{"currentRevision":4}})"},
      {"a stale expectation", 4, 3, R"({"code":"recovery_conflict","detail":{"currentRevision":4}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.stored) put_slot(dir.path(), 0, *c.stored);
    RecoveryStore store(dir.path());
    auto result = store.commit(plain_envelope("new"), sample_record(), c.expected);
    ASSERT_FALSE(result);
    EXPECT_EQ(*write_compact(command_error_json(recovery_error_code(result.error()))), c.error);
    EXPECT_EQ(revision_in(dir.path(), 0), c.stored.value_or(0));
    EXPECT_FALSE(std::filesystem::exists(dir / "slot-b.qvxr"));
  }
}

TEST(RecoveryStore, EqualRevisionsMakeSlotZeroCurrent) {
  TempDir dir;
  put_slot(dir.path(), 0, 7, plain_envelope("zero"));
  put_slot(dir.path(), 1, 7, plain_envelope("one"));
  RecoveryStore store(dir.path());
  EXPECT_EQ(store.read().envelope, plain_envelope("zero"));
  ASSERT_EQ(store.commit(plain_envelope("eight"), sample_record(), 7).value(), 8u);
  EXPECT_EQ(revision_in(dir.path(), 1), 8u);
  EXPECT_EQ(revision_in(dir.path(), 0), 7u);
}

TEST(RecoveryStore, ADamagedOtherSlotFallsBackAndIsMovedAsideBeforeItIsOverwritten) {
  TempDir dir;
  put_slot(dir.path(), 0, 5, plain_envelope("five"));
  put_damaged_slot(dir.path(), 1, "damaged bytes");
  RecoveryStore store(dir.path());

  ReadResult shown = store.read();
  EXPECT_EQ(shown.status, ReadStatus::ready);
  EXPECT_EQ(shown.revision, 5u);
  EXPECT_FALSE(shown.previous);
  EXPECT_TRUE(shown.fallback);
  EXPECT_TRUE(std::filesystem::exists(dir / "slot-b.qvxr"));  // left in place by a read

  ASSERT_EQ(store.commit(plain_envelope("six"), sample_record(), 5).value(), 6u);
  EXPECT_EQ(revision_in(dir.path(), 1), 6u);
  auto damaged = damaged_names(dir);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(damaged[0].ends_with("-1.qvxr"));
  EXPECT_EQ(read_file(dir / damaged[0]), "damaged bytes");
}

TEST(RecoveryStore, BothSlotsDamagedOffersSlotZeroAndTheNextCommitStartsAgain) {
  TempDir dir;
  put_damaged_slot(dir.path(), 0, "first damaged");
  put_damaged_slot(dir.path(), 1, "second damaged, longer");
  RecoveryStore store(dir.path());

  ReadResult shown = store.read();
  EXPECT_EQ(shown.status, ReadStatus::corrupt);
  EXPECT_FALSE(shown.record);
  EXPECT_EQ(shown.original_bytes, std::string("first damaged").size());
  EXPECT_EQ(store.take_original().value(), "first damaged");

  auto conflict = store.commit(plain_envelope("new"), sample_record(), 1);
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error(), RecoveryError::conflict(std::nullopt));

  ASSERT_EQ(store.commit(plain_envelope("new"), sample_record(), std::nullopt).value(), 1u);
  EXPECT_EQ(revision_in(dir.path(), 0), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "slot-b.qvxr"));
  EXPECT_EQ(damaged_names(dir).size(), 2u);
  // The moved copies are still offered after the slots are gone.
  EXPECT_EQ(store.take_original().value(), "first damaged");
}

TEST(RecoveryStore, OriginalExportNeedsAnOfferThatStillExists) {
  TempDir dir;
  RecoveryStore store(dir.path());
  EXPECT_EQ(store.read().status, ReadStatus::missing);
  EXPECT_EQ(store.take_original().error(), RecoveryError::of_file(FileErrorKind::not_found));

  put_damaged_slot(dir.path(), 0, "damaged");
  EXPECT_TRUE(store.read().original_bytes);
  std::filesystem::remove(dir / "slot-a.qvxr");
  EXPECT_EQ(store.take_original().error(), RecoveryError::of_file(FileErrorKind::changed));

  // A later read that shows a valid copy withdraws the offer.
  put_damaged_slot(dir.path(), 0, "damaged");
  EXPECT_TRUE(store.read().original_bytes);
  put_slot(dir.path(), 1, 2);
  EXPECT_EQ(store.read().status, ReadStatus::ready);
  EXPECT_EQ(store.take_original().error(), RecoveryError::of_file(FileErrorKind::not_found));
}

TEST(RecoveryStore, ARecoveryCopyNeverCarriesASecret) {
  struct Case {
    const char* name;
    std::string envelope;
  };
  const Case cases[] = {
      {"protected envelope with the key", testing::protected_envelope(true)},
      {"plain envelope with a key in the snapshot",
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,)"
       R"("data":{"personalAI":{"settings":{"apiKey":"sk-or-v1-abc"}}}})"},
      {"plain envelope claiming secrets",
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":true,"encryption":null,"data":{}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    RecoveryStore store(dir.path());
    auto result = store.commit(c.envelope, sample_record(), std::nullopt);
    ASSERT_FALSE(result);
    EXPECT_EQ(recovery_error_code(result.error()), CommandError{ErrorCode::invalid_request});
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"recovery.lock"});
  }
  // A protected copy without the key is kept, and read back as encrypted.
  TempDir dir;
  RecoveryStore store(dir.path());
  ASSERT_TRUE(store.commit(testing::protected_envelope(false), sample_record(), std::nullopt));
  EXPECT_TRUE(read_recovery_slot(dir.path(), 0).copy->encrypted);
}

TEST(RecoveryStore, RefusesBadEnvelopesAndRecordsBeforeWriting) {
  TempDir dir;
  RecoveryStore store(dir.path());
  auto bad_envelope = store.commit(R"({"format":"vessora-workspace-file"})", sample_record(), std::nullopt);
  EXPECT_EQ(bad_envelope.error(), RecoveryError::of_file(FileErrorKind::bad_record));
  auto bad_record = store.commit(plain_envelope(), sample_record("a/b"), std::nullopt);
  EXPECT_EQ(bad_record.error(), RecoveryError::of_file(FileErrorKind::bad_record));
  std::string huge(78'643'201, ' ');
  auto too_large = store.commit(huge, sample_record(), std::nullopt);
  EXPECT_EQ(recovery_error_code(too_large.error()), CommandError{ErrorCode::file_too_large});
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"recovery.lock"});
}

TEST(RecoveryStore, ClearRemovesValidSlotsAndMovesDamagedOnesAside) {
  TempDir dir;
  put_slot(dir.path(), 0, 3);
  put_damaged_slot(dir.path(), 1);
  RecoveryStore store(dir.path());
  EXPECT_EQ(store.clear(2).error(), RecoveryError::conflict(3));
  ASSERT_TRUE(store.clear(3));
  EXPECT_FALSE(std::filesystem::exists(dir / "slot-a.qvxr"));
  EXPECT_FALSE(std::filesystem::exists(dir / "slot-b.qvxr"));
  EXPECT_EQ(damaged_names(dir).size(), 1u);
  EXPECT_EQ(store.read().status, ReadStatus::missing);
  EXPECT_EQ(store.clear(3).error(), RecoveryError::conflict(std::nullopt));
}

TEST(RecoveryStore, ASecondOwnerOfTheDirectoryIsLockedOut) {
  TempDir dir;
  auto first = std::make_unique<RecoveryStore>(dir.path());
  ASSERT_EQ(first->commit(plain_envelope(), sample_record(), std::nullopt).value(), 1u);

  // flock belongs to the open file description, so a second store in this
  // process conflicts just as a second process would.
  RecoveryStore second(dir.path());
  EXPECT_EQ(second.read().status, ReadStatus::locked);
  auto commit = second.commit(plain_envelope(), sample_record(), 1);
  EXPECT_EQ(*write_compact(command_error_json(recovery_error_code(commit.error()))), R"({"code":"recovery_locked"})");
  EXPECT_EQ(second.clear(1).error(), RecoveryError::locked());
  EXPECT_EQ(revision_in(dir.path(), 1), 0u);

  // Nothing is kept from a failed attempt: once the owner is gone it works.
  first.reset();
  EXPECT_EQ(second.read().status, ReadStatus::ready);
  EXPECT_EQ(second.commit(plain_envelope(), sample_record(), 1).value(), 2u);
}

TEST(RecoveryStore, AReadOnlyFolderShowsItsCopyAsUnavailableAndWritesNothing) {
  TempDir dir;
  {
    RecoveryStore writer(dir.path());
    ASSERT_TRUE(writer.commit(plain_envelope("one"), sample_record(), std::nullopt));
    ASSERT_TRUE(writer.commit(plain_envelope("two"), sample_record("Two.stowra"), 1));
  }
  const auto entries = dir.entries();
  ReadOnlyMount mount(dir.path());
  if (!mount.ready()) GTEST_SKIP() << "a read-only bind mount needs the right to mount";

  RecoveryStore store(dir.path());
  ReadResult shown = store.read();
  EXPECT_EQ(shown.status, ReadStatus::unavailable);
  EXPECT_EQ(shown.revision, 2u);
  EXPECT_EQ(shown.record, sample_record("Two.stowra"));
  ASSERT_TRUE(shown.previous);
  EXPECT_EQ(shown.previous->revision, 1u);
  EXPECT_EQ(shown.envelope, plain_envelope("two"));
  EXPECT_EQ(store.commit(plain_envelope("three"), sample_record(), 2).error(), RecoveryError::unavailable());
  EXPECT_EQ(dir.entries(), entries);

  // A process that holds the lock may be writing its own copy: the store is in use, not shown.
  files::UniqueFd holder(::open((dir / "recovery.lock").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(holder);
  ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
  ReadResult held = store.read();
  EXPECT_EQ(held.status, ReadStatus::locked);
  EXPECT_FALSE(held.record);
}

TEST(RecoveryStore, AReadOnlyFolderWithoutAValidCopyIsUnavailable) {
  TempDir dir;
  put_damaged_slot(dir.path(), 0);
  ReadOnlyMount mount(dir.path());
  if (!mount.ready()) GTEST_SKIP() << "a read-only bind mount needs the right to mount";
  RecoveryStore store(dir.path());
  ReadResult shown = store.read();
  EXPECT_EQ(shown.status, ReadStatus::unavailable);
  EXPECT_FALSE(shown.record);
  EXPECT_TRUE(shown.envelope.empty());
}

TEST(RecoveryStore, LockAcquisitionRemovesInterruptedWrites) {
  TempDir dir;
  write_file(dir / ".qvx-0123456789abcdef.tmp", "partial");
  write_file(dir / ".qvx-odd.tmp", "partial");
  write_file(dir / "keep.tmp", "other");
  RecoveryStore store(dir.path());
  EXPECT_EQ(store.read().status, ReadStatus::missing);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"keep.tmp", "recovery.lock"}));
}

TEST(RecoveryStoreDirectory, IsCreatedPrivateWithItsParents) {
  TempDir base;
  const auto dir = base / "data" / "nested" / "recovery";
  RecoveryStore store(dir);
  EXPECT_EQ(store.read().status, ReadStatus::missing);
  EXPECT_EQ(files::testing::mode_of(dir), 0700u);
  EXPECT_EQ(files::testing::mode_of(base / "data"), 0700u);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "recovery.lock"));
}

TEST(RecoveryStoreDirectory, AWiderModeIsNarrowed) {
  TempDir base;
  const auto dir = base / "recovery";
  std::filesystem::create_directory(dir);
  ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
  RecoveryStore store(dir);
  EXPECT_EQ(store.read().status, ReadStatus::missing);
  EXPECT_EQ(files::testing::mode_of(dir), 0700u);
}

TEST(RecoveryStoreDirectory, ALinkOrAStrangersFolderIsRefused) {
  TempDir base;
  std::filesystem::create_directory(base / "elsewhere");
  std::filesystem::create_directory_symlink(base / "elsewhere", base / "recovery");
  RecoveryStore linked(base / "recovery");
  EXPECT_EQ(linked.read().status, ReadStatus::unavailable);
  EXPECT_EQ(linked.commit(plain_envelope(), sample_record(), std::nullopt).error(), RecoveryError::unavailable());
  EXPECT_TRUE(std::filesystem::is_empty(base / "elsewhere"));

  RecoveryStore nowhere(std::nullopt);
  EXPECT_EQ(nowhere.read().status, ReadStatus::unavailable);

  if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
  std::filesystem::create_directory(base / "foreign");
  ASSERT_EQ(::chown((base / "foreign").c_str(), 65534, 65534), 0);
  RecoveryStore foreign(base / "foreign");
  EXPECT_EQ(foreign.read().status, ReadStatus::unavailable);
  EXPECT_TRUE(std::filesystem::is_empty(base / "foreign"));
}

// Quarantine -----------------------------------------------------------------

TEST(RecoveryQuarantine, NamesCarryTheTimeAndACounterWithinOneMillisecond) {
  TempDir dir;
  put_damaged_slot(dir.path(), 0, "a");
  EXPECT_EQ(quarantine_recovery_slot(dir.path(), 0, 1'740'000'000'123).value().filename(),
            "damaged-0001740000000123-0.qvxr");
  put_damaged_slot(dir.path(), 0, "b");
  EXPECT_EQ(quarantine_recovery_slot(dir.path(), 0, 1'740'000'000'123).value().filename(),
            "damaged-0001740000000123-0-1.qvxr");
  EXPECT_EQ(read_file(dir / "damaged-0001740000000123-0.qvxr"), "a");
  EXPECT_EQ(read_file(dir / "damaged-0001740000000123-0-1.qvxr"), "b");
}

TEST(RecoveryQuarantine, FourQuarantinesLeaveTheThreeNewest) {
  struct Case {
    const char* name;
    std::vector<std::uint64_t> times;  // of the four quarantines, in order
  };
  const Case cases[] = {
      {"one per millisecond", {1000, 1001, 1002, 1003}},
      // Name order would call the first of these the newest ("-0.qvxr" sorts
      // after "-0-1.qvxr") and delete a newer one.
      {"all within one millisecond", {1000, 1000, 1000, 1000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      put_damaged_slot(dir.path(), 0, "copy " + std::to_string(i));
      ASSERT_TRUE(quarantine_recovery_slot(dir.path(), 0, c.times[i]));
    }
    std::vector<std::string> kept;
    for (const auto& path : damaged_copies_newest_first(dir.path())) kept.push_back(read_file(path));
    EXPECT_EQ(kept, (std::vector<std::string>{"copy 3", "copy 2", "copy 1"}));
  }
}

TEST(RecoveryQuarantine, CopiesAreOrderedByStampAndCounterNotByName) {
  TempDir dir;
  const char* names[] = {
      "damaged-0000000000002000-0-2.qvxr", "damaged-0000000000002000-0-10.qvxr", "damaged-0000000000002000-0.qvxr",
      "damaged-0000000000001999-1-5.qvxr", "damaged-unstamped.qvxr",             "damaged-0000000000002001-1.qvxr",
  };
  for (const char* name : names) write_file(dir / name, "x");
  write_file(dir / "other.qvxr", "x");
  std::vector<std::string> order;
  for (const auto& path : damaged_copies_newest_first(dir.path())) order.push_back(path.filename());
  EXPECT_EQ(order, (std::vector<std::string>{
                       "damaged-0000000000002001-1.qvxr", "damaged-0000000000002000-0-10.qvxr",
                       "damaged-0000000000002000-0-2.qvxr", "damaged-0000000000002000-0.qvxr",
                       "damaged-0000000000001999-1-5.qvxr", "damaged-unstamped.qvxr"}));
}

}  // namespace
}  // namespace stowra::recovery
