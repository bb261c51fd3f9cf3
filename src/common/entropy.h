// entropy.h: random bytes from the system's entropy source.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace stowra {

// Fills `out` with random bytes; false when the source failed. Callers answer
// a failure with their own error and carry on: a missing random id is never a
// reason to stop the program.
[[nodiscard]] bool fill_random(std::span<std::uint8_t> out);
// 16 random bytes as 32 lowercase hex characters (close requests, file
// handles); none when the source failed.
std::optional<std::string> random_id_hex();
// A version 4 UUID in canonical lowercase text; none when the source failed.
std::optional<std::string> random_uuid();

// Where fill_random draws from. The system source is getentropy.
using EntropySource = bool (*)(std::span<std::uint8_t> out);
bool system_entropy(std::span<std::uint8_t> out);

// Replaces the source process-wide while it lives, so that tests can make the
// source fail; the previous source comes back when it ends.
class ScopedEntropySource {
 public:
  explicit ScopedEntropySource(EntropySource source);
  ~ScopedEntropySource();
  ScopedEntropySource(const ScopedEntropySource&) = delete;
  ScopedEntropySource& operator=(const ScopedEntropySource&) = delete;

 private:
  EntropySource previous_;
};

}  // namespace stowra
