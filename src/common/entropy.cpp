// entropy.cpp: getentropy in chunks of at most 256 bytes, its limit.
#include "common/entropy.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "common/hex.h"

namespace stowra {
namespace {

std::atomic<EntropySource> current_source{&system_entropy};

}  // namespace

bool system_entropy(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    std::size_t chunk = std::min<std::size_t>(256, out.size() - done);
    if (getentropy(out.data() + done, chunk) != 0) return false;
    done += chunk;
  }
  return true;
}

bool fill_random(std::span<std::uint8_t> out) { return current_source.load(std::memory_order_acquire)(out); }

std::optional<std::string> random_id_hex() {
  std::array<std::uint8_t, 16> bytes{};
  if (!fill_random(bytes)) return std::nullopt;
  return hex_lower(bytes);
}

std::optional<std::string> random_uuid() {
  std::array<std::uint8_t, 16> b{};
  if (!fill_random(b)) return std::nullopt;
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string h = hex_lower(b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

ScopedEntropySource::ScopedEntropySource(EntropySource source)
    : previous_(current_source.exchange(source, std::memory_order_acq_rel)) {}

ScopedEntropySource::~ScopedEntropySource() { current_source.store(previous_, std::memory_order_release); }

}  // namespace stowra
