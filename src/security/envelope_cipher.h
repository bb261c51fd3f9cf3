// envelope_cipher.h: opening and sealing password-protected workspace files
// whose snapshot carries the AI key, byte-compatible with the page's codec.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/secret_wipe.h"
#include "security/secret_json.h"

namespace stowra::security {

inline constexpr std::size_t kMaxEnvelopeBytes = 78'643'200;
inline constexpr std::size_t kMaxPlaintextBytes = 52'428'800;
inline constexpr std::size_t kMinPasswordUnits = 8;
inline constexpr std::size_t kMaxPasswordUnits = 1'024;
inline constexpr unsigned kKdfIterations = 600'000;

enum class EnvelopeError { corrupt, unsupported, too_large, password_length, wrong_password, invalid_key };

struct OpenedEnvelope {
  SecretJson snapshot;              // personalAI.settings.apiKey is ""
  std::optional<SecretString> key;  // the key the file carried, if any
  bool includes_secrets = false;
};

Result<OpenedEnvelope, EnvelopeError> open_workspace_envelope(std::string_view envelope, std::string_view password);

// Puts `key` into the snapshot's personalAI.settings.apiKey and seals it; the
// snapshot is consumed (its buffers are wiped on release).
Result<std::string, EnvelopeError> seal_workspace_envelope(SecretJson snapshot, std::string_view password,
                                                           std::string_view key);

// The same two operations over snapshot text, for snapshots too large to hold
// as a document: the opened snapshot is the text dump_secret_json would write
// (apiKey ""), and sealing takes the snapshot's JSON text. Every check and
// failure kind is that of the document forms.
struct OpenedEnvelopeText {
  SecretText snapshot;
  std::optional<SecretString> key;
  bool includes_secrets = false;
};
Result<OpenedEnvelopeText, EnvelopeError> open_workspace_envelope_text(std::string_view envelope,
                                                                     std::string_view password);
// Where the sealed envelope is written: between `before` and `after`, as a
// JSON string when `quoted`. A reply that carries the file is then written
// once, with no copy of the file on the way.
struct EnvelopeFrame {
  std::string_view before;
  std::string_view after;
  bool quoted = false;
};
Result<std::string, EnvelopeError> seal_workspace_text(std::string_view snapshot, std::string_view password,
                                                       std::string_view key, const EnvelopeFrame& frame = {});

// Opening in two steps, for a reply that carries the snapshot: decrypting
// (every check up to the plaintext), then appending the opened snapshot's
// text to the reply with room for `room_after` more bytes. The second step
// makes the remaining checks and gives the key the file carried; on failure
// it wipes what it appended. The plaintext is wiped either way.
struct DecryptedEnvelope {
  SecretText plaintext;
  bool includes_secrets = false;
};
Result<DecryptedEnvelope, EnvelopeError> decrypt_workspace_envelope(std::string_view envelope,
                                                                   std::string_view password);
Result<std::optional<SecretString>, EnvelopeError> append_opened_snapshot(DecryptedEnvelope& decrypted,
                                                                         std::string& out, std::size_t room_after);

// personalAI.settings of a snapshot object, or nullptr when either is not an object.
SecretJson* personal_ai_settings(SecretJson& snapshot);

// Length of UTF-8 text in UTF-16 code units, the way the page measures it.
std::size_t utf16_length(std::string_view utf8);

}  // namespace stowra::security
