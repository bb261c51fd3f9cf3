// entropy.cpp: getentropy in chunks of at most 256 bytes, its limit.
#include "common/entropy.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "common/hex.h"

namespace stowra {

void fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    std::size_t chunk = std::min<std::size_t>(256, out.size() - done);
    if (getentropy(out.data() + done, chunk) != 0) {
      std::fputs("entropy source failed\n", stderr);
      std::abort();
    }
    done += chunk;
  }
}

std::string random_id_hex() {
  std::array<std::uint8_t, 16> bytes{};
  fill_random(bytes);
  return hex_lower(bytes);
}

std::string random_uuid() {
  std::array<std::uint8_t, 16> b{};
  fill_random(b);
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80);
  std::string h = hex_lower(b);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
}

}  // namespace stowra
