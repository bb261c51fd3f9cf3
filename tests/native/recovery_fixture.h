// recovery_fixture.h: workspace envelopes and slot files for the recovery tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "recovery/slot_file.h"

namespace stowra::recovery::testing {

// A plain envelope whose snapshot carries `marker` (and is padded with
// filler to at least `min_bytes`).
std::string plain_envelope(std::string_view marker = "w", std::size_t min_bytes = 0);
// A password-protected envelope; the shell does not decrypt it.
std::string protected_envelope(bool includes_secrets);

RecoveryRecord sample_record(std::string_view file_name = "Plan.stowra");

// Writes a valid slot file straight into `dir`, bypassing the store.
void put_slot(const std::filesystem::path& dir, std::size_t slot, std::uint64_t revision,
              std::string_view envelope = plain_envelope());
// The folder mounted read-only over itself for as long as the object lives;
// `ready()` is false where the process may not mount (the test then skips).
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(const std::filesystem::path& dir);
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  ~ReadOnlyMount();
  bool ready() const { return ready_; }

 private:
  std::filesystem::path dir_;
  bool mounted_ = false;
  bool ready_ = false;
};

// Writes bytes that no reader accepts into slot `slot`.
void put_damaged_slot(const std::filesystem::path& dir, std::size_t slot, std::string_view bytes = "QVXR1\n{oops");

}  // namespace stowra::recovery::testing
