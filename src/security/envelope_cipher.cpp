// envelope_cipher.cpp: PBKDF2-HMAC-SHA-256 and AES-256-GCM over the protected
// workspace file format; every check in the order the format fixes, so a
// damaged file is never reported as a password problem.
#include "security/envelope_cipher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <memory>

#include "common/entropy.h"
#include "common/json_escape.h"
#include "common/large_buffer.h"
#include "common/json_scan.h"
#include "security/base64.h"
#include "security/pbkdf2.h"
#include "vault/ai_key.h"
#include "context/identity.h"

namespace stowra::security {
namespace {

constexpr std::string_view kFormat = context::kWorkspaceFormat;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kIvBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kMinCiphertextChars = 24;
constexpr std::size_t kChunk = 64 << 10;  // small enough for the thrown-away output to stay in cache

using Key = std::array<unsigned char, kKeyBytes>;

struct KeyGuard {
  Key key{};
  ~KeyGuard() { wipe_bytes(key.data(), key.size()); }
};

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

bool derive_key(std::string_view password, std::span<const std::uint8_t> salt, Key& out) {
  return pbkdf2_hmac_sha256(password, salt, kKdfIterations, out);
}

std::string additional_data(bool includes_secrets, std::string_view salt, std::string_view iv) {
  std::string aad = R"({"format":")";
  aad += kFormat;
  aad += R"(","schemaVersion":1,"includesSecrets":)";
  aad += includes_secrets ? "true" : "false";
  aad += R"(,"encryption":{"algorithm":"AES-GCM","kdf":"PBKDF2","hash":"SHA-256","iterations":600000,"salt":")";
  aad += salt;
  aad += R"(","iv":")";
  aad += iv;
  aad += R"("}})";
  return aad;
}

// Runs GCM decryption over `body`; with `out` null the output is thrown away
// chunk by chunk (wiped), so the tag can be checked before any plaintext is
// kept. `out` may be `body` itself: decryption in place.
bool gcm_decrypt(const Key& key, std::span<const std::uint8_t> iv, std::string_view aad,
                 std::span<const std::uint8_t> body, std::span<const std::uint8_t> tag, unsigned char* out) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1) return false;
  if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data()) != 1) return false;
  if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) != 1)
    return false;
  std::vector<unsigned char> scratch(out == nullptr ? std::min(kChunk, body.size()) : 0);
  for (std::size_t off = 0; off < body.size(); off += kChunk) {
    std::size_t n = std::min(kChunk, body.size() - off);
    unsigned char* dst = out != nullptr ? out + off : scratch.data();
    if (EVP_DecryptUpdate(ctx.get(), dst, &len, body.data() + off, static_cast<int>(n)) != 1) return false;
    if (out == nullptr) wipe_bytes(scratch.data(), n);
  }
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                          const_cast<std::uint8_t*>(tag.data())) != 1)
    return false;
  unsigned char final_block[16];
  // OpenSSL compares the tag in constant time here.
  return EVP_DecryptFinal_ex(ctx.get(), final_block, &len) == 1;
}

using Tag = std::array<std::uint8_t, kTagBytes>;

// Encrypts `text` in place; the tag goes apart, as appending it could move
// the whole text.
bool gcm_encrypt_in_place(const Key& key, std::span<const std::uint8_t> iv, std::string_view aad, SecretText& text,
                          Tag& tag) {
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return false;
  int len = 0;
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return false;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) != 1) return false;
  if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), iv.data()) != 1) return false;
  if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                        static_cast<int>(aad.size())) != 1)
    return false;
  const std::size_t size = text.size();
  auto* data = reinterpret_cast<unsigned char*>(text.data());
  for (std::size_t off = 0; off < size; off += kChunk) {
    std::size_t n = std::min(kChunk, size - off);
    if (EVP_EncryptUpdate(ctx.get(), data + off, &len, data + off, static_cast<int>(n)) != 1) return false;
  }
  unsigned char final_block[16];
  if (EVP_EncryptFinal_ex(ctx.get(), final_block, &len) != 1) return false;
  return EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag.data()) == 1;
}

// Appends the base64 of `body` followed by `tag`. Written a cache-sized
// piece at a time, so the text is not first filled with zeros and then
// written again.
void append_sealed(std::span<const std::uint8_t> body, const Tag& tag, std::string& out) {
  constexpr std::size_t kPieceBytes = 3 << 12;
  std::array<char, kPieceBytes / 3 * 4> piece;
  const std::size_t whole = body.size() / 3 * 3;
  for (std::size_t off = 0; off < whole; off += kPieceBytes) {
    const std::size_t n = std::min(kPieceBytes, whole - off);
    base64_encode_into(body.subspan(off, n), piece.data());
    out.append(piece.data(), n / 3 * 4);
  }
  std::array<std::uint8_t, 2 + kTagBytes> rest{};
  const std::size_t left = body.size() - whole;
  std::copy(body.begin() + static_cast<std::ptrdiff_t>(whole), body.end(), rest.begin());
  std::copy(tag.begin(), tag.end(), rest.begin() + static_cast<std::ptrdiff_t>(left));
  base64_encode_into(std::span(rest).first(left + kTagBytes), piece.data());
  out.append(piece.data(), base64_encoded_size(left + kTagBytes));
}

constexpr std::size_t kMaxNesting = 127;  // 128 levels or more are refused

enum class Kind { text, number, boolean, null, object, array };

struct Member {
  std::string name;
  Kind kind = Kind::null;
  JsonText text;
  JsonNumber number;
  bool flag = false;
};

struct MemberList {
  std::vector<Member> members;
  std::size_t count = 0;
  bool repeated = false;
  const Member* find(std::string_view name) const {
    for (const auto& member : members)
      if (member.name == name) return &member;
    return nullptr;
  }
  void add(Member member) {
    ++count;
    if (find(member.name) != nullptr) repeated = true;
    members.push_back(std::move(member));
  }
};

// Records the root's members and those of the root's "encryption" object;
// anything nested deeper is only validated.
struct EnvelopeMembers {
  MemberList root, encryption;
  bool root_is_object = false;
  int depth = 0;
  bool in_encryption = false;
  std::string pending_key;

  MemberList* current() { return depth == 1 ? &root : (depth == 2 && in_encryption ? &encryption : nullptr); }
  void value(Kind kind, JsonText text = {}, JsonNumber number = {}, bool flag = false) {
    if (MemberList* list = current()) list->add(Member{pending_key, kind, text, number, flag});
  }
  bool begin_object() {
    if (depth == 0) root_is_object = true;
    if (depth >= 1) value(Kind::object);
    if (depth == 1) in_encryption = pending_key == "encryption";
    ++depth;
    return true;
  }
  bool end_object() {
    --depth;
    if (depth == 1) in_encryption = false;
    return true;
  }
  bool begin_array() {
    if (depth >= 1) value(Kind::array);
    ++depth;
    return true;
  }
  bool end_array() {
    --depth;
    return true;
  }
  bool key(JsonText k) {
    if (depth <= 2) pending_key = k.escaped ? decode_json_text(k) : std::string(k.raw);
    return true;
  }
  bool text(JsonText t) {
    value(Kind::text, t);
    return true;
  }
  bool number(JsonNumber n) {
    value(Kind::number, {}, n);
    return true;
  }
  bool boolean(bool b) {
    value(Kind::boolean, {}, {}, b);
    return true;
  }
  bool null() {
    value(Kind::null);
    return true;
  }
};

std::string text_of(const Member& m) { return m.text.escaped ? decode_json_text(m.text) : std::string(m.text.raw); }

bool is_text(const Member* m, std::string_view expected) {
  return m != nullptr && m->kind == Kind::text && text_of(*m) == expected;
}

// An integer written without fraction or exponent: 1.0 and 600000.0 are refused.
bool is_integer(const Member& m, std::string_view digits) {
  return m.kind == Kind::number && m.number.integer && m.number.raw == digits;
}

bool password_length_ok(std::string_view password) {
  std::size_t units = utf16_length(password);
  return units >= kMinPasswordUnits && units <= kMaxPasswordUnits;
}

}  // namespace

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char b : utf8) {
    if (b < 0x80) units += 1;
    else if (b < 0xC0) units += 0;
    else if (b < 0xF0) units += 1;
    else units += 2;
  }
  return units;
}

SecretJson* personal_ai_settings(SecretJson& snapshot) {
  if (!snapshot.is_object()) return nullptr;
  auto ai = snapshot.find("personalAI");
  if (ai == snapshot.end() || !ai->is_object()) return nullptr;
  auto settings = ai->find("settings");
  if (settings == ai->end() || !settings->is_object()) return nullptr;
  return &*settings;
}

namespace {

// Every step of opening up to the decrypted plaintext, which is left in `plain`.
Result<bool, EnvelopeError> decrypt_envelope(std::string_view envelope, std::string_view password, SecretText& plain) {
  using E = EnvelopeError;
  if (envelope.size() > kMaxEnvelopeBytes) return fail(E::too_large);
  if (envelope.starts_with("\xEF\xBB\xBF")) envelope.remove_prefix(3);

  // The envelope is scanned, not parsed into a document: its ciphertext text
  // is up to 75 MiB, and only views of the members are needed.
  EnvelopeMembers m;
  if (!scan_json(envelope, m, JsonScanOptions{.max_depth = kMaxNesting}) || !m.root_is_object)
    return fail(E::corrupt);
  const Member* version = m.root.find("schemaVersion");
  if (version == nullptr) return fail(E::corrupt);
  if (!is_integer(*version, "1")) return fail(E::unsupported);
  const Member* format = m.root.find("format");
  const Member* secrets = m.root.find("includesSecrets");
  const Member* enc = m.root.find("encryption");
  const Member* ct = m.root.find("ciphertext");
  if (!is_text(format, kFormat) || secrets == nullptr || secrets->kind != Kind::boolean || enc == nullptr ||
      enc->kind != Kind::object || ct == nullptr || ct->kind != Kind::text)
    return fail(E::corrupt);
  if (m.root.count != 5 || m.root.repeated) return fail(E::corrupt);

  const Member* iterations = m.encryption.find("iterations");
  const Member* salt_it = m.encryption.find("salt");
  const Member* iv_it = m.encryption.find("iv");
  if (m.encryption.count != 6 || m.encryption.repeated || !is_text(m.encryption.find("algorithm"), "AES-GCM") ||
      !is_text(m.encryption.find("kdf"), "PBKDF2") || !is_text(m.encryption.find("hash"), "SHA-256") ||
      iterations == nullptr || !is_integer(*iterations, "600000") || salt_it == nullptr || salt_it->kind != Kind::text ||
      iv_it == nullptr || iv_it->kind != Kind::text)
    return fail(E::corrupt);

  const std::string salt_text = text_of(*salt_it);
  const std::string iv_text = text_of(*iv_it);
  // Base64 needs no escapes; an escaped ciphertext is decoded once, bounded.
  std::string ct_decoded;
  std::string_view ct_text = ct->text.raw;
  if (ct->text.escaped) {
    if (ct->text.raw.size() > kMaxEnvelopeBytes) return fail(E::corrupt);
    ct_decoded = decode_json_text(ct->text);
    ct_text = ct_decoded;
  }
  if (ct_text.size() < kMinCiphertextChars || ct_text.size() > kMaxEnvelopeBytes || salt_text.size() != 24 ||
      iv_text.size() != 16)
    return fail(E::corrupt);
  auto salt = base64_decode_strict(salt_text);
  auto iv = base64_decode_strict(iv_text);
  if (!salt || salt->size() != kSaltBytes || !iv || iv->size() != kIvBytes) return fail(E::corrupt);
  // The decoded length follows from the text alone, so it is bounded before
  // the buffer exists. The buffer later holds the plaintext: it is decrypted
  // in place once the tag has matched.
  auto sealed_size = base64_decoded_size(ct_text);
  if (!sealed_size || *sealed_size < kTagBytes || *sealed_size > kMaxPlaintextBytes + kTagBytes)
    return fail(E::corrupt);
  plain.assign(*sealed_size, '\0');
  auto* sealed = reinterpret_cast<std::uint8_t*>(plain.data());
  if (!base64_decode_strict_into(ct_text, std::span(sealed, plain.size()))) return fail(E::corrupt);
  ct_decoded = std::string();  // ciphertext, not secret: only released early

  if (!password_length_ok(password)) return fail(E::password_length);

  const bool includes_secrets = secrets->flag;
  KeyGuard key;
  if (!derive_key(password, *salt, key.key)) return fail(E::corrupt);
  std::string aad = additional_data(includes_secrets, salt_text, iv_text);
  std::span<const std::uint8_t> body(sealed, plain.size() - kTagBytes);
  std::span<const std::uint8_t> tag(sealed + body.size(), kTagBytes);
  if (!gcm_decrypt(key.key, *iv, aad, body, tag, nullptr)) return fail(E::wrong_password);
  if (!gcm_decrypt(key.key, *iv, aad, body, tag, sealed)) return fail(E::wrong_password);
  plain.resize(body.size());  // drops the tag
  if (plain.size() > kMaxPlaintextBytes) return fail(E::too_large);
  return includes_secrets;
}

struct PlainGuard {
  SecretText& p;
  ~PlainGuard() { wipe(p); }
};

Result<std::string, EnvelopeError> seal_plaintext(SecretText& plain, std::string_view password,
                                                  const EnvelopeFrame& frame);

}  // namespace

// The document forms read and write through the text forms, so both make
// the same checks in the same order.
Result<OpenedEnvelope, EnvelopeError> open_workspace_envelope(std::string_view envelope, std::string_view password) {
  auto opened = open_workspace_envelope_text(envelope, password);
  if (!opened) return fail(opened.error());
  auto snapshot = parse_secret_json(std::string_view(opened->snapshot.data(), opened->snapshot.size()));
  wipe(opened->snapshot);
  if (!snapshot) return fail(EnvelopeError::corrupt);
  return OpenedEnvelope{std::move(*snapshot), std::move(opened->key), opened->includes_secrets};
}

Result<std::string, EnvelopeError> seal_workspace_envelope(SecretJson snapshot, std::string_view password,
                                                           std::string_view key) {
  using E = EnvelopeError;
  if (!password_length_ok(password)) return fail(E::password_length);
  if (!vault::is_ai_key_form(key)) return fail(E::invalid_key);
  if (personal_ai_settings(snapshot) == nullptr) return fail(E::corrupt);
  SecretText text = dump_secret_json(snapshot);
  snapshot = nullptr;  // wiped now rather than at return: it is as large as the plaintext
  PlainGuard text_guard{text};
  return seal_workspace_text(std::string_view(text.data(), text.size()), password, key);
}

namespace {

// The key an opened snapshot carried, with the checks that follow decryption.
Result<std::optional<SecretString>, EnvelopeError> carried_key(SnapshotKey& found, bool includes_secrets) {
  using E = EnvelopeError;
  if (found.previous_key_not_text) return fail(E::corrupt);
  std::optional<SecretString> key;
  if (found.previous_key && !found.previous_key->empty())
    key.emplace(std::string(found.previous_key->data(), found.previous_key->size()));
  if (key.has_value() != includes_secrets) return fail(E::corrupt);
  if (key && !vault::is_ai_key_form(key->view())) return fail(E::invalid_key);
  return key;
}

}  // namespace

Result<DecryptedEnvelope, EnvelopeError> decrypt_workspace_envelope(std::string_view envelope,
                                                                   std::string_view password) {
  DecryptedEnvelope out;
  auto decrypted = decrypt_envelope(envelope, password, out.plaintext);
  if (!decrypted) {
    wipe(out.plaintext);
    return fail(decrypted.error());
  }
  out.includes_secrets = *decrypted;
  return out;
}

Result<OpenedEnvelopeText, EnvelopeError> open_workspace_envelope_text(std::string_view envelope,
                                                                     std::string_view password) {
  auto decrypted = decrypt_workspace_envelope(envelope, password);
  if (!decrypted) return fail(decrypted.error());
  PlainGuard plain_guard{decrypted->plaintext};
  const std::string_view plain(decrypted->plaintext.data(), decrypted->plaintext.size());
  auto rewritten = rewrite_snapshot_text(plain, "");
  wipe(decrypted->plaintext);
  if (!rewritten) return fail(EnvelopeError::corrupt);
  auto key = carried_key(*rewritten, decrypted->includes_secrets);
  if (!key) return fail(key.error());
  return OpenedEnvelopeText{std::move(rewritten->text), std::move(*key), decrypted->includes_secrets};
}

Result<std::optional<SecretString>, EnvelopeError> append_opened_snapshot(DecryptedEnvelope& decrypted,
                                                                         std::string& out, std::size_t room_after) {
  PlainGuard plain_guard{decrypted.plaintext};
  const std::size_t start = out.size();
  const std::string_view plain(decrypted.plaintext.data(), decrypted.plaintext.size());
  auto found = append_rewritten_snapshot(out, plain, "", room_after);
  wipe(decrypted.plaintext);
  if (!found) return fail(EnvelopeError::corrupt);
  auto key = carried_key(*found, decrypted.includes_secrets);
  if (!key) {
    wipe_bytes(out.data() + start, out.capacity() - start);
    out.resize(start);
  }
  return key;
}

Result<std::string, EnvelopeError> seal_workspace_text(std::string_view snapshot, std::string_view password,
                                                       std::string_view key, const EnvelopeFrame& frame) {
  using E = EnvelopeError;
  if (!password_length_ok(password)) return fail(E::password_length);
  if (!vault::is_ai_key_form(key)) return fail(E::invalid_key);
  auto rewritten = rewrite_snapshot_text(snapshot, key);
  if (!rewritten) return fail(E::corrupt);
  return seal_plaintext(rewritten->text, password, frame);
}

namespace {

// Seals the plaintext of a snapshot that carries the key; `plain` is wiped.
// The envelope is written between `frame.before` and `frame.after`, as a JSON
// string when `frame.quoted`, into one text sized once.
Result<std::string, EnvelopeError> seal_plaintext(SecretText& plain, std::string_view password,
                                                  const EnvelopeFrame& frame) {
  using E = EnvelopeError;
  PlainGuard plain_guard{plain};

  std::array<std::uint8_t, kSaltBytes> salt{};
  std::array<std::uint8_t, kIvBytes> iv{};
  if (!fill_random(salt) || !fill_random(iv)) return fail(E::corrupt);
  if (plain.size() > kMaxPlaintextBytes) return fail(E::too_large);

  std::string salt_text = base64_encode(salt);
  std::string iv_text = base64_encode(iv);
  KeyGuard derived;
  if (!derive_key(password, salt, derived.key)) return fail(E::corrupt);
  std::string aad = additional_data(true, salt_text, iv_text);
  // From here on `plain` holds the ciphertext.
  Tag tag{};
  if (!gcm_encrypt_in_place(derived.key, iv, aad, plain, tag)) return fail(E::corrupt);

  // The additional data is the envelope up to its closing brace, which is
  // reopened to take the ciphertext member.
  std::string head = aad;
  head.back() = ',';
  head += R"("ciphertext":")";
  constexpr std::string_view kTail = R"("})";
  const std::size_t text_size = base64_encoded_size(plain.size() + kTagBytes);
  if (head.size() + text_size + kTail.size() > kMaxEnvelopeBytes) return fail(E::too_large);
  const std::size_t quotes = frame.quoted ? 2 : 0;
  const std::size_t written_head = frame.quoted ? json_escaped_size(head) : head.size();
  const std::size_t written_tail = frame.quoted ? json_escaped_size(kTail) : kTail.size();
  std::string envelope;
  envelope.reserve(frame.before.size() + quotes + written_head + text_size + written_tail + frame.after.size());
  advise_large_buffer(envelope.data(), envelope.capacity());
  envelope += frame.before;
  if (frame.quoted) {
    envelope += '"';
    append_json_escaped(envelope, head);
  } else {
    envelope += head;
  }
  append_sealed(std::span(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size()), tag, envelope);
  if (frame.quoted) {
    append_json_escaped(envelope, kTail);
    envelope += '"';
  } else {
    envelope += kTail;
  }
  envelope += frame.after;
  return envelope;
}

}  // namespace

}  // namespace stowra::security
