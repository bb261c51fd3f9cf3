// files_service_test.cpp: handles, the bounded reader, extensions and descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "common/entropy.h"
#include "files/descriptor.h"
#include "files/file_error.h"
#include "files/file_kind.h"
#include "files/handles.h"
#include "files/service.h"
#include "files/sha256.h"
#include "files_fixture.h"

namespace stowra::files {
namespace {

using testing::TempDir;
using testing::write_file;

TEST(Sha256, MatchesTheStandardVector) {
  EXPECT_EQ(digest_hex(sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The same input fed in two pieces must give the digest of the single call, so the result cannot
  // depend on where the updates are split.
  Sha256 pieces;
  pieces.update("a");
  pieces.update("bc");
  EXPECT_EQ(pieces.finish(), sha256("abc"));
}

TEST(FileErrorKindOf, ClassifiesByNumberThenCategory) {
  struct Case {
    int os_error;
    FileErrorKind kind;
  };
  // ELOOP is what an open that refuses to follow links reports for a symbolic link, hence its
  // place beside the directory errors. The last two rows are errors without a kind of their own,
  // which fall to `other`.
  const Case cases[] = {
      {EFBIG, FileErrorKind::too_large},      {ENOSPC, FileErrorKind::disk_full},
      {EDQUOT, FileErrorKind::disk_full},     {EROFS, FileErrorKind::read_only},
      {ELOOP, FileErrorKind::not_regular},    {ENOENT, FileErrorKind::not_found},
      {EACCES, FileErrorKind::permission_denied}, {EPERM, FileErrorKind::permission_denied},
      {ENOTDIR, FileErrorKind::not_regular},  {EISDIR, FileErrorKind::not_regular},
      {EIO, FileErrorKind::other},            {ENAMETOOLONG, FileErrorKind::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.os_error);
    EXPECT_EQ(file_error_kind_of(c.os_error), c.kind);
  }
}

TEST(PathExtension, FollowsTheLastComponent) {
  struct Case {
    const char* path;
    // No value means the name has no extension, while an empty string means it ends in a full
    // stop. Both lead to FileKind::other, so only this field tells them apart.
    std::optional<std::string> extension;
    FileKind kind;
  };
  // Only the part after the last full stop counts, and a slash at the end of the path does not
  // hide the last component. The final row has a valid extension that belongs to no known kind.
  const Case cases[] = {
      {"/w/plan.stowra", "stowra", FileKind::stowra},
      {"/w/PLAN.STOWRA", "stowra", FileKind::stowra},  // capitals are lower-cased
      {"/w/.stowra", std::nullopt, FileKind::other},   // the only dot is the first character
      {"/w/name.", "", FileKind::other},
      {"/w/archive.tar.CSV", "csv", FileKind::csv},
      {"/w/noext", std::nullopt, FileKind::other},
      {"/w/dir.pdf/", "pdf", FileKind::pdf},
      {"/w/..", std::nullopt, FileKind::other},
      {"/", std::nullopt, FileKind::other},
      {"/w/x.j\xFFson", std::nullopt, FileKind::other},  // not UTF-8
      {"/w/a.xlsx", "xlsx", FileKind::xlsx},
      {"/w/a.json", "json", FileKind::json},
      {"/w/a.jpeg", "jpeg", FileKind::other},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto extension = path_extension(c.path);
    EXPECT_EQ(extension, c.extension);
    // The view points into `extension`, which lives until the end of the loop body and so outlasts
    // the call.
    EXPECT_EQ(file_kind_of(extension ? std::optional<std::string_view>(*extension) : std::nullopt), c.kind);
  }
}

TEST(FormatModifiedAt, WritesUtcWithTheShortestFraction) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
    // No value is expected when the year does not fit four digits, that is, outside 0000 to 9999.
    std::optional<std::string> text;
  };
  // Zeros at the end of the fraction are dropped: 500,000,000 ns gives ".5" and 1,000 ns gives
  // ".000001", while zero leaves out the point too. The year limits are tested in pairs, the last
  // second inside and the first one outside.
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00Z"},
      {1'700'000'000, 500'000'000, "2023-11-14T22:13:20.5Z"},
      {1'700'000'000, 123'456'789, "2023-11-14T22:13:20.123456789Z"},
      {1'700'000'000, 1'000, "2023-11-14T22:13:20.000001Z"},
      {-1, 0, "1969-12-31T23:59:59Z"},
      {951'782'400, 0, "2000-02-29T00:00:00Z"},
      {-62'167'219'200, 0, "0000-01-01T00:00:00Z"},
      {-62'167'219'201, 0, std::nullopt},  // year -1
      {253'402'300'799, 0, "9999-12-31T23:59:59Z"},
      {253'402'300'800, 0, std::nullopt},  // year 10000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(format_modified_at({c.seconds, c.nanoseconds}), c.text);
  }
}

TEST(ReadFileBounded, ReadsUpToTheLimitAndRefusesOneByteMore) {
  TempDir dir;
  write_file(dir / "exact.csv", std::string(1000, 'x'));
  write_file(dir / "over.csv", std::string(1001, 'x'));
  // The limit is inclusive: 1000 bytes pass a limit of 1000, and the 1001 bytes read further down
  // do not.
  auto exact = read_file_bounded(dir / "exact.csv", 1000);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->bytes.size(), 1000u);
  EXPECT_EQ(exact->stamp.size, 1000u);
  EXPECT_EQ(exact->stamp.digest, sha256(std::string(1000, 'x')));
  // A separate stat of the same path supplies the expected identity and time, so the stamp is
  // checked against the file system and not against the reader itself.
  struct stat status {};
  ASSERT_EQ(::stat((dir / "exact.csv").c_str(), &status), 0);
  EXPECT_EQ(exact->stamp.inode, status.st_ino);
  EXPECT_EQ(exact->stamp.device, status.st_dev);
  EXPECT_EQ(exact->stamp.modified, modified_time_of(status));

  auto over = read_file_bounded(dir / "over.csv", 1000);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), FileErrorKind::too_large);

  // The file just refused for its size is read whole once the limit is lifted.
  auto unbounded = read_file_bounded(dir / "over.csv", kUnboundedRead);
  ASSERT_TRUE(unbounded);
  EXPECT_EQ(unbounded->bytes.size(), 1001u);

  write_file(dir / "empty.csv", "");
  // A limit of zero still admits an empty file, since no byte goes over it. Its digest is that of
  // empty input, not a missing value.
  auto empty = read_file_bounded(dir / "empty.csv", 0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->stamp.digest, sha256(""));
}

TEST(ReadFileBounded, RefusesWhatIsNotARegularFileWithoutBlocking) {
  TempDir dir;
  write_file(dir / "real.stowra", "{}");
  // The link points at a readable regular file, so its refusal can only come from the link itself.
  std::filesystem::create_symlink(dir / "real.stowra", dir / "link.stowra");
  ASSERT_EQ(::mkfifo((dir / "pipe.stowra").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.stowra");

  // A FIFO without a writer would block a plain open; run the reads apart so
  // that a regression fails the test instead of hanging the suite.
  auto reads = std::async(std::launch::async, [&] {
    return std::vector<Result<FileContent, FileErrorKind>>{
        read_file_bounded(dir / "link.stowra", 100), read_file_bounded(dir / "pipe.stowra", 100),
        read_file_bounded(dir / "folder.stowra", 100), read_file_bounded(dir / "missing.stowra", 100)};
  });
  ASSERT_EQ(reads.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a read blocked";
  auto results = reads.get();
  // In the order of the reads above: link, pipe, folder, missing file. The two lists are matched
  // by index and must change together.
  const FileErrorKind expected[] = {FileErrorKind::not_regular, FileErrorKind::not_regular,
                                    FileErrorKind::not_regular, FileErrorKind::not_found};
  for (std::size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(results[i]);
    EXPECT_EQ(results[i].error(), expected[i]);
  }
}

TEST(ReadFileBounded, AnUnreadableFileIsPermissionDenied) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  // Mode 0600 keeps the file to its owner, while the folder was opened to everyone just before.
  // The refusal therefore comes from the file and not from the way to it.
  write_file(dir / "secret.stowra", "{}", 0600);
  // The read has to run as another user, because the owner may read the file and root is not held
  // back by the mode bits. The check travels back as an exit status, with 0 for success.
  int status = testing::run_as_nobody([&] {
    auto read = read_file_bounded(dir / "secret.stowra", 100);
    return !read && read.error() == FileErrorKind::permission_denied;
  });
  EXPECT_EQ(status, 0);
}

TEST(DescribeFile, NamesTheFileAndWritesTheFixedKeyOrder) {
  TempDir dir;
  write_file(dir / "Load Plan.STOWRA", "hello");
  // The first entry leaves the access time alone and the second sets the modification time to a
  // half second, which should come out as ".5Z". This has to happen before the read, whose stamp
  // carries the time into the descriptor.
  const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 500'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "Load Plan.STOWRA").c_str(), times, 0), 0);
  auto read = read_file_bounded(dir / "Load Plan.STOWRA", 100);
  ASSERT_TRUE(read);
  std::string ref(32, 'a');
  FileDescriptor d = describe_file(ref, dir / "Load Plan.STOWRA", read->stamp);
  // The dumped text is compared, not the parsed values, because only the text shows the order of
  // the keys.
  EXPECT_EQ(descriptor_json(d).dump(),
            R"({"ref":")" + ref + R"(","displayName":"Load Plan.STOWRA","size":5,"digest":")" +
                digest_hex(sha256("hello")) + R"(","modifiedAt":"2023-11-14T22:13:20.5Z","kind":"stowra"})");

  FileStamp no_time = read->stamp;
  no_time.modified.reset();
  // The invalid byte sits before the full stop, so the kind is still found from the extension; in
  // the PathExtension table the bad byte is inside the extension and there is none.
  auto lossy = descriptor_json(describe_file(ref, "/w/r\xFF.pdf", no_time));
  EXPECT_EQ(lossy["displayName"], "r\xEF\xBF\xBD.pdf");  // U+FFFD for the invalid byte
  EXPECT_TRUE(lossy["modifiedAt"].is_null());
  EXPECT_EQ(lossy["kind"], "pdf");
}

// Builds an entry for the registry tests. No file is made at the path, the stamp keeps its
// defaults, and the limit of 10 is checked again after a write in a later test.
HandleEntry entry_for(const std::string& name, HandleClass handle_class = HandleClass::workspace) {
  HandleEntry entry;
  entry.path = "/w/" + name;
  entry.limit = 10;
  entry.handle_class = handle_class;
  return entry;
}

TEST(HandleRegistry, RefsAreRandomHexAndResolveOnlyInTheirClass) {
  HandleRegistry registry;
  auto ref = registry.register_handle(entry_for("a.stowra", HandleClass::read_only));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->size(), 32u);
  EXPECT_EQ(ref->find_first_not_of("0123456789abcdef"), std::string::npos);
  // The same entry is registered a second time on purpose: equal input must still give a different
  // ref.
  auto other = registry.register_handle(entry_for("a.stowra", HandleClass::read_only));
  ASSERT_TRUE(other);
  EXPECT_NE(*ref, *other);  // never derived from the path

  auto found = registry.resolve_handle(*ref, HandleClass::read_only);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, "/w/a.stowra");
  // A ref used in the wrong class gets unknown_ref, with no separate error to say that it exists
  // elsewhere.
  for (auto wrong : {HandleClass::workspace, HandleClass::exported}) {
    auto refused = registry.resolve_handle(*ref, wrong);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), FileErrorKind::unknown_ref);
  }
  // A ref of the right length and alphabet that was not handed out does not resolve either.
  EXPECT_FALSE(registry.resolve_handle(std::string(32, '0'), HandleClass::read_only));
}

TEST(HandleRegistry, AFailingEntropySourceRegistersNothing) {
  HandleRegistry registry;
  // The source reports failure by returning false. Registration must then pass the failure on and
  // not hand out a ref made from unfilled bytes.
  ScopedEntropySource failing([](std::span<std::uint8_t>) { return false; });
  auto refused = registry.register_handle(entry_for("a.stowra"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), FileErrorKind::other);
  // The entry must not stay behind without a ref, as nobody could reach it.
  EXPECT_EQ(registry.handle_count(), 0u);
}

TEST(HandleRegistry, The33rdHandleForgetsTheOldestIdleOne) {
  HandleRegistry registry;
  std::vector<std::string> refs;
  // Fills the registry to its 32 places. The index in `refs` is the order of registration, so
  // refs[0] is the oldest.
  for (int i = 0; i < 32; ++i) refs.push_back(*registry.register_handle(entry_for(std::to_string(i))));
  ASSERT_TRUE(registry.claim_for_write(refs[0], HandleClass::workspace));  // busy: kept

  auto newest = registry.register_handle(entry_for("32"));
  ASSERT_TRUE(newest);
  // One handle came in and one went out. The oldest, refs[0], is passed over as busy, so the loss
  // falls on refs[1], the oldest idle one.
  EXPECT_EQ(registry.handle_count(), 32u);
  EXPECT_TRUE(registry.resolve_handle(refs[0], HandleClass::workspace));
  auto forgotten = registry.resolve_handle(refs[1], HandleClass::workspace);
  ASSERT_FALSE(forgotten);
  EXPECT_EQ(forgotten.error(), FileErrorKind::unknown_ref);
  EXPECT_TRUE(registry.resolve_handle(*newest, HandleClass::workspace));

  // The busy handle, now queued last, is still not forgotten by the next one.
  ASSERT_TRUE(registry.register_handle(entry_for("33")));
  EXPECT_TRUE(registry.resolve_handle(refs[0], HandleClass::workspace));
  // refs[2] is the next to go, being the oldest idle handle once refs[1] has left.
  EXPECT_FALSE(registry.resolve_handle(refs[2], HandleClass::workspace));
}

TEST(HandleRegistry, WhenEveryHandleIsBusyNothingIsAdded) {
  HandleRegistry registry;
  std::vector<std::string> refs;
  for (int i = 0; i < 32; ++i) {
    refs.push_back(*registry.register_handle(entry_for(std::to_string(i))));
    // Each handle is claimed as soon as it is registered, so once the loop ends there is no idle
    // one to give up.
    ASSERT_TRUE(registry.claim_for_write(refs.back(), HandleClass::workspace));
  }
  auto refused = registry.register_handle(entry_for("extra"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), FileErrorKind::busy);
  EXPECT_EQ(registry.handle_count(), 32u);
  // The refused registration must not have pushed out any handle on its way to failing.
  for (const auto& ref : refs) EXPECT_TRUE(registry.resolve_handle(ref, HandleClass::workspace));

  // Passing no stamp ends the claim without recording new content. refs[5] is now the only idle
  // handle, so the next registration takes its place although five older ones exist.
  registry.update_handle_entry(refs[5], std::nullopt);  // one write ends
  ASSERT_TRUE(registry.register_handle(entry_for("extra")));
  EXPECT_FALSE(registry.resolve_handle(refs[5], HandleClass::workspace));
}

TEST(HandleRegistry, OneWriteAtATimeAndTheEntryFollowsTheWrite) {
  HandleRegistry registry;
  auto ref = *registry.register_handle(entry_for("a.stowra"));
  ASSERT_TRUE(registry.claim_for_write(ref, HandleClass::workspace));
  // The claim holds until update_handle_entry ends it, so a second one in between is refused as
  // busy and does not wait.
  auto second = registry.claim_for_write(ref, HandleClass::workspace);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), FileErrorKind::busy);

  FileStamp written;
  written.size = 7;
  written.inode = 42;
  // One call does both jobs: it stores the stamp of the written file and ends the claim. The
  // checks below cover each of them, and that the other fields are left as they were.
  registry.update_handle_entry(ref, written);
  auto entry = registry.resolve_handle(ref, HandleClass::workspace);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->stamp, written);
  EXPECT_EQ(entry->path, "/w/a.stowra");  // path, limit and class stay
  EXPECT_EQ(entry->limit, 10u);
  EXPECT_TRUE(registry.claim_for_write(ref, HandleClass::workspace));  // free again

  auto read_only = *registry.register_handle(entry_for("t.csv", HandleClass::read_only));
  // Claiming checks the class as resolving does, so a read-only handle cannot be claimed as a
  // workspace one and looks unknown, not busy.
  EXPECT_EQ(registry.claim_for_write(read_only, HandleClass::workspace).error(), FileErrorKind::unknown_ref);
}

TEST(OpenPurpose, TableOfPurposes) {
  auto workspace = open_purpose_named("workspace");
  ASSERT_TRUE(workspace);
  EXPECT_EQ(purpose_rules(*workspace).limit, 78'643'200u);
  EXPECT_EQ(purpose_rules(*workspace).handle_class, HandleClass::workspace);
  auto import = open_purpose_named("pdf-import");
  ASSERT_TRUE(import);
  EXPECT_EQ(purpose_rules(*import).extensions.size(), 8u);
  // The lookup is dereferenced unchecked here and in the next line, so both names must stay in the
  // table for the test to be valid.
  EXPECT_EQ(purpose_rules(*open_purpose_named("project-json")).limit, 25'000'000u);
  EXPECT_EQ(purpose_rules(*open_purpose_named("cargo-table")).handle_class, HandleClass::read_only);
  // Purpose names are matched exactly, capitals included, unlike file extensions.
  EXPECT_FALSE(open_purpose_named("Workspace"));
}

}  // namespace
}  // namespace stowra::files
