// sha256.cpp: SHA-256 through OpenSSL's EVP interface.
#include "files/sha256.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>

#include "common/hex.h"

namespace stowra::files {
namespace {

// EVP digest calls fail only on allocation failure or a broken library; a
// wrong digest would be worse than stopping.
[[noreturn]] void digest_failed() {
  std::fputs("sha-256 digest failed\n", stderr);
  std::abort();
}

}  // namespace

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (state_->ctx == nullptr || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1) digest_failed();
}

Sha256::~Sha256() { EVP_MD_CTX_free(state_->ctx); }

void Sha256::update(std::string_view bytes) {
  if (!bytes.empty() && EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size()) != 1) digest_failed();
}

Digest Sha256::finish() {
  Digest out{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->ctx, out.data(), &length) != 1 || length != out.size()) digest_failed();
  return out;
}

Digest sha256(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

std::string digest_hex(const Digest& digest) { return hex_lower(digest); }

}  // namespace stowra::files
