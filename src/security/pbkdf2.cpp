// pbkdf2.cpp: PBKDF2-HMAC-SHA-256 over OpenSSL's SHA-256 block function.
// The general HMAC interface copies and frees a context per iteration, which
// made 600,000 iterations slower than the page's own derivation; here every
// iteration after the first is two block computations from the prepared
// inner and outer states. Every buffer that held key material is wiped.

// The block-level SHA-256 functions are deprecated for general use, but they
// are the only public way to run the compression from a saved state.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "security/pbkdf2.h"

#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "common/secret_wipe.h"

namespace stowra::security {
namespace {

constexpr std::size_t kBlock = 64;
constexpr std::size_t kDigest = 32;

using Digest = std::array<std::uint8_t, kDigest>;

void store_state(const SHA256_CTX& ctx, std::uint8_t* out) {
  for (std::size_t i = 0; i < 8; ++i) {
    out[4 * i] = static_cast<std::uint8_t>(ctx.h[i] >> 24);
    out[4 * i + 1] = static_cast<std::uint8_t>(ctx.h[i] >> 16);
    out[4 * i + 2] = static_cast<std::uint8_t>(ctx.h[i] >> 8);
    out[4 * i + 3] = static_cast<std::uint8_t>(ctx.h[i]);
  }
}

struct Prepared {
  SHA256_CTX inner{}, outer{};  // states after the padded key block
  SHA256_CTX work{};
  std::array<std::uint8_t, kBlock> pad{};
  // One block holding a digest after a key block: the digest, the 0x80
  // marker and the message length of 96 bytes in bits (768 = 0x0300).
  std::array<std::uint8_t, kBlock> block{};
  ~Prepared() {
    wipe_bytes(&inner, sizeof inner);
    wipe_bytes(&outer, sizeof outer);
    wipe_bytes(&work, sizeof work);
    wipe_bytes(pad.data(), pad.size());
    wipe_bytes(block.data(), block.size());
  }

  explicit Prepared(std::string_view password) {
    if (password.size() > kBlock) {
      SHA256(reinterpret_cast<const unsigned char*>(password.data()), password.size(), pad.data());
    } else {
      std::copy(password.begin(), password.end(), pad.begin());
    }
    for (auto& b : pad) b ^= 0x36;
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad.data(), pad.size());
    for (auto& b : pad) b ^= 0x36 ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad.data(), pad.size());
    block[kDigest] = 0x80;
    block[kBlock - 2] = 0x03;
  }

  // HMAC of a message of any length, used once per output block.
  void hmac(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, Digest& out) {
    work = inner;
    SHA256_Update(&work, a.data(), a.size());
    SHA256_Update(&work, b.data(), b.size());
    SHA256_Final(out.data(), &work);
    work = outer;
    SHA256_Update(&work, out.data(), out.size());
    SHA256_Final(out.data(), &work);
  }

  // HMAC of a 32-byte message: two block computations.
  void hmac_digest(Digest& u) {
    std::copy(u.begin(), u.end(), block.begin());
    std::copy(std::begin(inner.h), std::end(inner.h), std::begin(work.h));
    SHA256_Transform(&work, block.data());
    store_state(work, block.data());
    std::copy(std::begin(outer.h), std::end(outer.h), std::begin(work.h));
    SHA256_Transform(&work, block.data());
    store_state(work, u.data());
  }
};

}  // namespace

bool pbkdf2_hmac_sha256(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                        std::span<std::uint8_t> out) {
  if (iterations == 0) return false;
  Prepared prepared(password);
  Digest u{}, t{};
  for (std::uint32_t index = 1; !out.empty(); ++index) {
    const std::array<std::uint8_t, 4> counter{static_cast<std::uint8_t>(index >> 24),
                                              static_cast<std::uint8_t>(index >> 16),
                                              static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
    prepared.hmac(salt, counter, u);
    t = u;
    for (unsigned i = 1; i < iterations; ++i) {
      prepared.hmac_digest(u);
      for (std::size_t k = 0; k < kDigest; ++k) t[k] ^= u[k];
    }
    const std::size_t n = std::min(out.size(), kDigest);
    std::copy_n(t.begin(), n, out.begin());
    out = out.subspan(n);
  }
  wipe_bytes(u.data(), u.size());
  wipe_bytes(t.data(), t.size());
  return true;
}

}  // namespace stowra::security
