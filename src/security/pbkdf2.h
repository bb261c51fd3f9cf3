// pbkdf2.h: PBKDF2 with HMAC-SHA-256 (RFC 8018), the key derivation of
// protected workspace files.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace stowra::security {

// Derives out.size() bytes. The HMAC key states are prepared once and each
// iteration costs two SHA-256 block computations, which keeps 600,000
// iterations on par with the page's Web Crypto. False for zero iterations.
bool pbkdf2_hmac_sha256(std::string_view password, std::span<const std::uint8_t> salt, unsigned iterations,
                        std::span<std::uint8_t> out);

}  // namespace stowra::security
