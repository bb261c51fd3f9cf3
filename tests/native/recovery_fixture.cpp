// recovery_fixture.cpp: see recovery_fixture.h.
#include "recovery_fixture.h"

#include <sys/mount.h>

#include "files/envelope_check.h"
#include "files_fixture.h"

namespace stowra::recovery::testing {

std::string plain_envelope(std::string_view marker, std::size_t min_bytes) {
  std::string head = R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,)"
                     R"("encryption":null,"data":{"marker":")" + std::string(marker) + R"(","filler":")";
  std::string tail = R"("}})";
  std::size_t filler = min_bytes > head.size() + tail.size() ? min_bytes - head.size() - tail.size() : 0;
  return head + std::string(filler, 'x') + tail;
}

std::string protected_envelope(bool includes_secrets) {
  return std::string(R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":)") +
         (includes_secrets ? "true" : "false") +
         R"(,"encryption":{"algorithm":"AES-GCM","kdf":"PBKDF2","hash":"SHA-256","iterations":600000,)"
         R"("salt":"AAAAAAAAAAAAAAAAAAAAAA==","iv":"AAAAAAAAAAAAAAAA"},)"
         R"("ciphertext":"QUJDREVGR0hJSktMTU5PUFFSU1RVVldY"})";
}

RecoveryRecord sample_record(std::string_view file_name) {
  return RecoveryRecord{std::string(file_name), std::nullopt, "2025-03-01T10:00:00.000Z"};
}

namespace {
bool is_protected(std::string_view envelope) {
  auto shape = files::check_workspace_envelope(envelope);
  return shape && shape->encrypted;
}
}  // namespace

void put_slot(const std::filesystem::path& dir, std::size_t slot, std::uint64_t revision, std::string_view envelope) {
  files::testing::write_file(dir / std::string(slot_file_name(slot)),
                             build_slot_file(revision, sample_record(), is_protected(envelope), envelope));
}

void put_damaged_slot(const std::filesystem::path& dir, std::size_t slot, std::string_view bytes) {
  files::testing::write_file(dir / std::string(slot_file_name(slot)), bytes);
}

ReadOnlyMount::ReadOnlyMount(const std::filesystem::path& dir) : dir_(dir) {
  if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
  mounted_ = true;
  ready_ = ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ReadOnlyMount::~ReadOnlyMount() {
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

}  // namespace stowra::recovery::testing
