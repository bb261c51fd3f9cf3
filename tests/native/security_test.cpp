// Protected workspace files: strict base64, the envelope checks in order, the
// cipher round trip, interoperability with Web Crypto, and wiping.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <openssl/evp.h>

#include "common/entropy.h"
#include "security/base64.h"
#include "security/envelope_cipher.h"
#include "security/pbkdf2.h"

namespace stowra::security {
namespace {

namespace fs = std::filesystem;
using E = EnvelopeError;

// Checks the protected workspace file code from its parts up to whole files: base64, key
// derivation, JSON text, then sealing and opening. sample_snapshot and sealed_sample supply good
// input, and replace_once damages one spot of it, so that an error can be tied to one cause. Where
// a second implementation exists, results are compared with it: OpenSSL for PBKDF2, nlohmann::json
// for JSON text, and a Node script for sealed files.
constexpr const char* kPassword = "correct horse battery";
constexpr const char* kKey = "sk-or-v1-abcdefABCDEF0123456789_-";

// The api_key is pasted into the JSON as it is, so it must hold no quote, backslash or control
// character. Left empty, it gives the form that sealing is handed elsewhere in these tests, with
// the key passed separately.
SecretJson sample_snapshot(std::string_view api_key = "") {
  auto v = parse_secret_json(std::string(R"({"format":"vessora-workspace","schemaVersion":1,"zeta":1.5,"alpha":[1,2],)") +
                             R"("personalAI":{"settings":{"model":"m","apiKey":")" + std::string(api_key) +
                             R"("},"conversations":[]}})");
  return std::move(*v);
}

// Two calls give different texts, because salt and iv are drawn anew. A test that swaps fields
// must keep one result and cut the fields out of that same text.
std::string sealed_sample() {
  auto sealed = seal_workspace_envelope(sample_snapshot(), kPassword, kKey);
  EXPECT_TRUE(sealed.has_value());
  return *sealed;
}

// Only the first match is replaced. If from is not found, the test fails and the text comes back
// unchanged, so a case cannot pass unnoticed with an envelope that was never damaged.
std::string replace_once(std::string text, std::string_view from, std::string_view to) {
  auto pos = text.find(from);
  EXPECT_NE(pos, std::string::npos) << from;
  if (pos != std::string::npos) text.replace(pos, from.size(), to);
  return text;
}

// Cuts out the text between the member's opening quote and the next quote. The member must be
// present as a string without escaped quotes, which holds for the base64 fields it is used on.
std::string field(const std::string& envelope, std::string_view name) {
  std::string marker = "\"" + std::string(name) + "\":\"";
  auto start = envelope.find(marker) + marker.size();
  return envelope.substr(start, envelope.find('"', start) - start);
}

TEST(Base64, DecodesOnlyCanonicalText) {
  struct Case { const char* text; bool ok; };
  // Two data characters carry 12 bits for one byte, so the low four must be zero: g is 32 (100000)
  // and passes, h is 33 (100001) does not. Three carry 18 bits for two bytes, so the low two must
  // be zero: 8 is 60 (111100) and passes, 9 is 61 (111101) does not.
  const Case kCases[] = {
      {"", true}, {"Zg==", true}, {"Zm8=", true}, {"Zm9v", true},
      {"Zh==", false},   // unused bits set
      {"Zm9=", false},   // unused bits set
      {"Zg=", false},    // length not a multiple of 4
      {"Z=g=", false},   // padding inside
      {"Zg==Zm9v", false},
      {"Zm9v\n", false}, {"Zm-v", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    auto decoded = base64_decode_strict(c.text);
    ASSERT_EQ(decoded.has_value(), c.ok);
    if (c.ok) {
      // Encoding the bytes again must give the same text, which holds only if each byte string has
      // a single accepted spelling.
      EXPECT_EQ(base64_encode(*decoded), c.text);
    }
  }
}

std::string hex_of(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// The span only borrows the characters, so the text must outlive it. The string literals passed
// here do.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Pbkdf2, MatchesPublishedVectorsAndTheGeneralHmacDerivation) {
  // RFC 7914, section 11.
  std::vector<std::uint8_t> out(64);
  // SHA-256 yields 32 bytes per block, so a 64-byte output also checks the second block and its
  // counter.
  ASSERT_TRUE(pbkdf2_hmac_sha256("passwd", bytes_of("salt"), 1, out));
  EXPECT_EQ(hex_of(out), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
  ASSERT_TRUE(pbkdf2_hmac_sha256("Password", bytes_of("NaCl"), 80000, out));
  EXPECT_EQ(hex_of(out), "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                         "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");

  // Passwords around the 64-byte HMAC block (longer ones are hashed first),
  // and output lengths that end inside a block.
  struct Case { std::string password; unsigned iterations; std::size_t length; };
  // A length of 20 ends inside the first 32-byte block, and 33 needs a second block of which one
  // byte is kept. The 64-byte password still fits the HMAC block, while the 65-byte one is the
  // shortest that gets hashed first.
  const Case kCases[] = {
      {"", 2, 32}, {std::string(64, 'a'), 3, 20}, {std::string(65, 'b'), 3, 33}, {std::string(200, 'c'), 1000, 64},
      {"\xD0\xB6 correct horse", 2, 32},
  };
  const std::uint8_t salt[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.password.size());
    std::vector<std::uint8_t> ours(c.length), general(c.length);
    ASSERT_TRUE(pbkdf2_hmac_sha256(c.password, salt, c.iterations, ours));
    // The password goes in with its length, so the empty one needs no special case. OpenSSL
    // returns 1 on success.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(c.password.data(), static_cast<int>(c.password.size()), salt, sizeof salt,
                                static_cast<int>(c.iterations), EVP_sha256(), static_cast<int>(c.length), general.data()),
              1);
    EXPECT_EQ(hex_of(ours), hex_of(general));
  }
  // The same password, salt and output size worked above with one iteration, so the zero count
  // alone causes the refusal.
  EXPECT_FALSE(pbkdf2_hmac_sha256("passwd", bytes_of("salt"), 0, out));
}

TEST(EnvelopeCipher, AFailingEntropySourceIsAnErrorNotAStop) {
  // Returning false is how a source reports failure. Sealing then has no random bytes for salt and
  // iv, and answers with corrupt, the same value that is used for damaged files.
  ScopedEntropySource failing([](std::span<std::uint8_t>) { return false; });
  EXPECT_EQ(seal_workspace_envelope(sample_snapshot(), kPassword, kKey).error(), E::corrupt);
}

TEST(EnvelopeCipher, PasswordLengthCountsUtf16Units) {
  EXPECT_EQ(utf16_length("abc"), 3u);
  EXPECT_EQ(utf16_length("\xD0\xB6"), 1u);              // Cyrillic letter: one unit
  EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);      // outside the BMP: a surrogate pair
  // Seven units are too few and 1025 too many. With the eight-unit password accepted below, this
  // fixes the lower limit at 8.
  EXPECT_EQ(seal_workspace_envelope(sample_snapshot(), "seven77", kKey).error(), E::password_length);
  EXPECT_EQ(seal_workspace_envelope(sample_snapshot(), std::string(1025, 'p'), kKey).error(), E::password_length);
  // Four characters outside the BMP count eight units and are accepted.
  std::string four_emoji;
  // Each round adds one surrogate pair, so the result is 8 UTF-16 units, though it is 4 characters
  // and 16 bytes of UTF-8. Counting characters would refuse it.
  for (int i = 0; i < 4; ++i) four_emoji += "\xF0\x9F\x98\x80";
  auto sealed = seal_workspace_envelope(sample_snapshot(), four_emoji, kKey);
  ASSERT_TRUE(sealed.has_value());
  EXPECT_TRUE(open_workspace_envelope(*sealed, four_emoji).has_value());
}

TEST(EnvelopeCipher, SealThenOpenCarriesTheKeyAndEmptiesIt) {
  std::string a = sealed_sample();
  std::string b = sealed_sample();
  // The same snapshot, password and key must still give a new salt and iv each time. AES-GCM loses
  // its protection when an iv is used twice under one key.
  EXPECT_NE(field(a, "salt"), field(b, "salt"));
  EXPECT_NE(field(a, "iv"), field(b, "iv"));
  // This compares raw text, not parsed values, so member order and the lack of spaces are part of
  // what is checked.
  EXPECT_TRUE(a.starts_with(R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":true,)"
                            R"("encryption":{"algorithm":"AES-GCM","kdf":"PBKDF2","hash":"SHA-256","iterations":600000,"salt":")"));

  auto opened = open_workspace_envelope(a, kPassword);
  ASSERT_TRUE(opened.has_value());
  EXPECT_TRUE(opened->includes_secrets);
  ASSERT_TRUE(opened->key.has_value());
  EXPECT_EQ(opened->key->view(), kKey);
  // The key is handed out in opened->key only, and apiKey in the snapshot is empty again. Members
  // are written sorted by name on every level: zeta came before alpha in the sample and is now
  // last.
  SecretText text = dump_secret_json(opened->snapshot);
  EXPECT_EQ(std::string(text.data(), text.size()),
            R"({"alpha":[1,2],"format":"vessora-workspace","personalAI":{"conversations":[],)"
            R"("settings":{"apiKey":"","model":"m"}},"schemaVersion":1,"zeta":1.5})");
}

TEST(EnvelopeCipher, EveryCiphertextLengthRoundTrips) {
  // Three plaintext lengths in a row cover each way the ciphertext and its
  // tag end inside a base64 group.
  for (std::size_t extra = 0; extra < 3; ++extra) {
    SCOPED_TRACE(extra);
    SecretJson snapshot = sample_snapshot();
    snapshot["pad"] = SecretText(extra, 'p');
    // Must be measured before the snapshot is moved away. Its apiKey is empty and sealing puts
    // kKey there; the key needs no escapes, so the plaintext grows by exactly its length.
    const std::size_t plain_size = dump_secret_json(snapshot).size() + std::string_view(kKey).size();
    auto sealed = seal_workspace_envelope(std::move(snapshot), kPassword, kKey);
    ASSERT_TRUE(sealed.has_value());
    auto decoded = base64_decode_strict(field(*sealed, "ciphertext"));
    ASSERT_TRUE(decoded.has_value());
    // The 16 extra bytes are the GCM tag, stored behind the encrypted text in the same field.
    EXPECT_EQ(decoded->size(), plain_size + 16);
    auto opened = open_workspace_envelope(*sealed, kPassword);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->snapshot["pad"].get_ref<const SecretText&>().size(), extra);
  }
}

TEST(EnvelopeCipher, StructuralDamageIsRefusedBeforeThePassword) {
  const std::string good = sealed_sample();
  const std::string salt = field(good, "salt");
  std::string bad_bits_salt = salt;
  // The salt is 16 bytes, or 128 bits, while its 22 data characters carry 132, so four bits are
  // spare. B stands for 1 and C for 2, so either choice sets a spare bit.
  bad_bits_salt[21] = bad_bits_salt[21] == 'B' ? 'C' : 'B';  // last data char before "==": its low bits are unused
  struct Case { const char* name; std::string text; E want; };
  // A missing schemaVersion is corrupt, but one that is present and not the integer 1 is
  // unsupported, even as 1.0 or as text. Extra members are refused, both at the root and inside
  // encryption. Replacing 600000 hits the iteration count, because that field comes before the
  // random base64 fields and only the first match is changed.
  const Case kCases[] = {
      {"not json", "{", E::corrupt},
      {"array root", "[]", E::corrupt},
      {"schemaVersion missing", replace_once(good, R"("schemaVersion":1,)", ""), E::corrupt},
      {"schemaVersion 2", replace_once(good, R"("schemaVersion":1)", R"("schemaVersion":2)"), E::unsupported},
      {"schemaVersion 1.0", replace_once(good, R"("schemaVersion":1)", R"("schemaVersion":1.0)"), E::unsupported},
      {"schemaVersion text", replace_once(good, R"("schemaVersion":1)", R"("schemaVersion":"1")"), E::unsupported},
      {"plain envelope", R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":null,"data":{}})", E::corrupt},
      {"sixth root member", replace_once(good, R"("schemaVersion":1,)", R"("schemaVersion":1,"x":0,)"), E::corrupt},
      {"seventh encryption member", replace_once(good, R"("algorithm")", R"("x":0,"algorithm")"), E::corrupt},
      {"iterations as float", replace_once(good, "600000", "600000.0"), E::corrupt},
      {"iterations 300000", replace_once(good, "600000", "300000"), E::corrupt},
      {"salt 23 characters", replace_once(good, salt, salt.substr(1)), E::corrupt},
      {"salt with unused bits set", replace_once(good, salt, bad_bits_salt), E::corrupt},
      {"ciphertext too short", replace_once(good, field(good, "ciphertext"), "AAAA"), E::corrupt},
      {"trailing garbage", good + "x", E::corrupt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The short password would be refused too, but damage is reported first.
    auto r = open_workspace_envelope(c.text, "short");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.want);
  }
  // With undamaged text the same short password is now what gets reported, which shows that the
  // cases above stopped at the structure.
  EXPECT_EQ(open_workspace_envelope(good, "short").error(), E::password_length);
  // The three bytes in front are the UTF-8 byte order mark, which opening accepts.
  EXPECT_TRUE(open_workspace_envelope("\xEF\xBB\xBF" + good, kPassword).has_value());
}

TEST(EnvelopeCipher, AlteredAuthenticatedFieldsReadAsWrongPassword) {
  const std::string good = sealed_sample();
  const std::string other = sealed_sample();
  struct Case { const char* name; std::string text; const char* password; };
  // A wrong password or a foreign salt derives another key, and a foreign iv no longer fits the
  // tag. includesSecrets is readable outside the ciphertext, so its case shows that the tag covers
  // it too. A failed tag does not tell which input was wrong, hence the one shared error.
  const Case kCases[] = {
      {"wrong password", good, "not the password"},
      {"includesSecrets flipped", replace_once(good, R"("includesSecrets":true)", R"("includesSecrets":false)"), kPassword},
      {"salt of another file", replace_once(good, field(good, "salt"), field(other, "salt")), kPassword},
      {"iv of another file", replace_once(good, field(good, "iv"), field(other, "iv")), kPassword},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = open_workspace_envelope(c.text, c.password);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), E::wrong_password);
  }
}

TEST(EnvelopeCipher, SizeLimitsAreCheckedBeforeParsing) {
  // Exactly kMaxEnvelopeBytes blanks pass the size check and fail only as JSON, so the limit
  // itself is allowed. One more byte gives too_large.
  std::string at_limit(kMaxEnvelopeBytes, ' ');
  EXPECT_EQ(open_workspace_envelope(at_limit, kPassword).error(), E::corrupt);
  std::string over_limit(kMaxEnvelopeBytes + 1, ' ');
  EXPECT_EQ(open_workspace_envelope(over_limit, kPassword).error(), E::too_large);

  SecretJson big = sample_snapshot();
  // The padding alone fills the plaintext limit, so the JSON around it takes the total over.
  big["padding"] = SecretText(kMaxPlaintextBytes, 'x');
  EXPECT_EQ(seal_workspace_envelope(std::move(big), kPassword, kKey).error(), E::too_large);
}

TEST(EnvelopeCipher, NestingOf128LevelsIsRefused) {
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  // nested(2) is [[]]. The pair tests both sides of the limit: 127 levels are the most that is
  // read.
  EXPECT_TRUE(parse_secret_json(nested(127)).has_value());
  EXPECT_FALSE(parse_secret_json(nested(128)).has_value());
}

// The snapshot reader and writer must give exactly the text the general JSON
// library gives for the same input, which is what the page codec and stored
// files expect, and refuse what it refuses.
TEST(SecretJsonText, ReadsAndWritesLikeTheJsonLibrary) {
  // No expected output is listed, as the library supplies it for each text. The number rows sit on
  // the edges of 64-bit integers: 18446744073709551615 still fits unsigned, and one more has to
  // become a double. 1e-400 shrinks to zero and is accepted, while 1e400 has no finite value and
  // is refused.
  const char* const kTexts[] = {
      R"({"b":1,"a":[true,false,null],"c":{}, "d":[] , "e":{"z":"","y":[{}]}})",
      "\xEF\xBB\xBF{\"bom\":1}",
      R"(["\"\\\/\b\f\n\r\t","\u0000\u001f\u007f\u0080\u00e9\u20ac\ud83d\ude00","Склад ✓ \u0416"])",
      "[\"\x7f raw DEL\", \"\xF0\x9F\x98\x80\"]",
      R"([0,-0,1,-1,9223372036854775807,-9223372036854775808,18446744073709551615,18446744073709551616,-9223372036854775809])",
      R"([0.0,-0.0,1.5,-2.25e3,1E+2,1e-2,0.1,1e308,1e-400,123456789012345678901234567890,3.141592653589793238462643])",
      R"({"a":1,"a":2,"b":{"x":1},"b":[3]})",
      R"({"Z":1,"a":2,"\u00e9":3,"_":4,"":5})",
      R"([1e400])",
      R"([-1e400])",
      R"(["\ud800"])",
      R"(["\udc00x"])",
      "[\"\xED\xA0\x80\"]",
      "[\"\xC0\xAF\"]",
      "[\"a\x01\"]",
      R"([1,])",
      R"({"a":1}x)",
      R"([01])",
      R"([1.])",
      R"([.5])",
      R"([+1])",
      "",
      " \t\r\n[1] \n",
  };
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    std::optional<std::string> expected;
    // The library throws on text it refuses, which leaves expected empty. The optional so holds
    // both the verdict and the text to compare.
    try {
      expected = nlohmann::json::parse(text).dump();
    } catch (const nlohmann::json::exception&) {
    }
    auto parsed = parse_secret_json(text);
    ASSERT_EQ(parsed.has_value(), expected.has_value());
    if (!parsed) continue;
    SecretText written = dump_secret_json(*parsed);
    EXPECT_EQ(std::string(written.data(), written.size()), *expected);
  }
}

// The snapshot rewritten from its text must be exactly what the document
// path writes for the same text, key set, and must refuse what it refuses.
TEST(SecretJsonText, RewritingSnapshotTextGivesTheDocumentsText) {
  // The root object counts as a level. 125 arrays make 126 levels and are read; 127 make 128, the
  // first depth that is refused.
  const std::string nested = "{\"personalAI\":{\"settings\":{}},\"n\":" + std::string(125, '[') + std::string(125, ']') + "}";
  const std::string too_deep = "{\"personalAI\":{\"settings\":{}},\"n\":" + std::string(127, '[') + std::string(127, ']') + "}";
  const std::string kTexts[] = {
      R"({"z":1,"personalAI":{"settings":{"model":"m"},"conversations":[]},"a":[{"b":2,"a":1},{"d":[{"y":0,"x":0}]}]})",
      R"({"personalAI":{"settings":{"Z":1,"b":2}}})",
      R"({"personalAI":{"settings":{"apiKeyZ":1,"apiKey":"old","apiKex":0}}})",
      R"({"personalAI":{"settings":{"apiKey":"\u0041b\n"}}})",
      R"({"personalAI":{"settings":{"apiKey":null}}})",
      R"({"personalAI":{"settings":{"apiKey":""}},"personalAI":{"settings":{"apiKey":"last"}}})",
      R"({"personalAI":{"settings":{"x":1},"settings":{"y":2}},"k":1,"k":[2]})",
      "\xEF\xBB\xBF {\n \"personalAI\" : { \"settings\" : { } } ,\t\"s\" : [ \"\\/\\u00e9\\ud83d\\ude00\" , \"\xD0\x96\" ] }\r\n",
      R"({"personalAI":{"settings":{}},"n":[0,-0,1E+2,1.50,-2.25e3,1e-400,18446744073709551616,-9223372036854775809,true,false,null]})",
      R"({"\u00e9":1,"Z":2,"":3,"_":4,"personalAI":{"settings":{"\u0061piKey":"escaped name"}}})",
      nested,
      too_deep,
      R"({"personalAI":{"settings":{}},"n":1e400})",
      R"({"personalAI":{"settings":{}})",
      R"([{"personalAI":{"settings":{}}}])",
      R"({})",
      R"({"personalAI":[]})",
      R"({"personalAI":{"settings":"x"}})",
      R"({"settings":{},"personalAI":{"other":{}}})",
  };
  // The quote inside the key must come out escaped; pasted in raw it would end the string early.
  const std::string key = "sk-or-v1-new\"key";
  for (const auto& text : kTexts) {
    SCOPED_TRACE(text);
    auto rewritten = rewrite_snapshot_text(text, key);
    auto doc = parse_secret_json(text);
    if (!doc) {
      ASSERT_FALSE(rewritten.has_value());
      EXPECT_EQ(rewritten.error(), SnapshotTextError::malformed);
      continue;
    }
    // Points into doc, so setting apiKey through it below changes the document that is dumped at
    // the end. Null means there is no settings object to put a key in.
    SecretJson* settings = personal_ai_settings(*doc);
    if (settings == nullptr) {
      ASSERT_FALSE(rewritten.has_value());
      EXPECT_EQ(rewritten.error(), SnapshotTextError::no_settings);
      continue;
    }
    ASSERT_TRUE(rewritten.has_value());
    // Has to be looked at before apiKey is overwritten below. A string is returned as
    // previous_key, another type such as null only sets previous_key_not_text, and a missing
    // member does neither.
    auto previous = settings->find("apiKey");
    const bool had_text = previous != settings->end() && previous->is_string();
    EXPECT_EQ(rewritten->previous_key_not_text, previous != settings->end() && !previous->is_string());
    ASSERT_EQ(rewritten->previous_key.has_value(), had_text);
    if (had_text) {
      EXPECT_EQ(*rewritten->previous_key, previous->get_ref<const SecretText&>());
    }
    (*settings)["apiKey"] = SecretText(key.data(), key.size());
    EXPECT_EQ(rewritten->text, dump_secret_json(*doc));
  }
}

TEST(SecretJsonText, WritesTextsBuiltInMemoryLikeTheJsonLibrary) {
  std::string every_byte;
  // Covers the control characters, the quote, the backslash and DEL. It stops at 0x7F because a
  // lone byte from 0x80 up is not valid UTF-8.
  for (int c = 1; c < 0x80; ++c) every_byte += static_cast<char>(c);
  // The numbers take different paths: a double needing many digits, a signed and an unsigned
  // integer, and 1e-310, which is below the normal range of a double.
  nlohmann::json expected = {{"t", every_byte}, {"n", {1.0 / 3, -7, 12u, 1e-310}}};
  SecretJson value;
  value["t"] = SecretText(every_byte.data(), every_byte.size());
  value["n"] = {1.0 / 3, -7, 12u, 1e-310};
  SecretText written = dump_secret_json(value);
  EXPECT_EQ(std::string(written.data(), written.size()), expected.dump());

  // The byte 0xFF never occurs in UTF-8. The writer must throw here, not write text that no reader
  // would accept.
  value["t"] = SecretText("\xFF");
  EXPECT_THROW(dump_secret_json(value), SecretJson::type_error);
}

TEST(EnvelopeCipher, KeyAndSettingsAreCheckedWhenSealing) {
  EXPECT_EQ(seal_workspace_envelope(sample_snapshot(), kPassword, "sk-or-v1-short").error(), E::invalid_key);
  // Password and key are good here. What fails is the snapshot, which has no settings object to
  // take the key.
  EXPECT_EQ(seal_workspace_envelope(*parse_secret_json(R"({"personalAI":{}})"), kPassword, kKey).error(), E::corrupt);
  EXPECT_EQ(seal_workspace_envelope(*parse_secret_json("[1]"), kPassword, kKey).error(), E::corrupt);
}

// Files sealed by Web Crypto, as the page does it.
class WebCryptoFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir = fs::temp_directory_path() / ("stowra-security-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    write("password", kPassword);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the file is complete before Node
  // reads it. Binary mode keeps the bytes unchanged.
  void write(const char* name, std::string_view text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string read(const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The script path is a string literal macro that the compiler joins with its neighbours. The
  // arguments go to the shell unquoted, so file paths must hold no spaces. Only exit status 0
  // counts as success, and node must be on the search path.
  bool node(const std::string& args) {
    std::string cmd = "node " STOWRA_NODE_ENVELOPE_SCRIPT " " + args;
    return std::system(cmd.c_str()) == 0;
  }
  std::string p(const char* name) { return (dir / name).string(); }
  // Relies on SetUp having written the password file. Plaintext and result also travel as files in
  // dir, and a later call overwrites them. The flag is added as the last argument only when it is
  // given.
  std::string seal_with_node(std::string_view plaintext, const char* flag = nullptr) {
    write("plain", plaintext);
    std::string args = "seal " + p("password") + " " + p("plain") + " " + p("sealed");
    if (flag) args += std::string(" ") + flag;
    EXPECT_TRUE(node(args));
    return read("sealed");
  }
};

TEST_F(WebCryptoFiles, OpenEachOthersFiles) {
  std::string page_sealed = seal_with_node(
      std::string(R"({"personalAI":{"settings":{"apiKey":")") + kKey + R"("}},"name":"Склад ✓"})");
  auto opened = open_workspace_envelope(page_sealed, kPassword);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->key->view(), kKey);
  EXPECT_EQ(opened->snapshot["name"].get_ref<const SecretText&>(), "Склад ✓");

  write("native", sealed_sample());
  ASSERT_TRUE(node("open " + p("password") + " " + p("native") + " " + p("opened")));
  auto reopened = parse_secret_json(read("opened"));
  ASSERT_TRUE(reopened.has_value());
  // The script writes out the decrypted plaintext, where the key still sits in settings. Only the
  // native open moves it out and leaves an empty text.
  EXPECT_EQ((*reopened)["personalAI"]["settings"]["apiKey"].get_ref<const SecretText&>(), kKey);
}

TEST_F(WebCryptoFiles, KeyPresenceMustMatchTheFlag) {
  // want is read only when opens is false, so its value in the row that opens has no effect.
  struct Case { const char* name; std::string plaintext; const char* flag; bool opens; E want; };
  // A flag of true needs a key and a flag of false forbids one. A missing apiKey counts as no key,
  // but null does not and is refused. A key of the wrong form has its own error, invalid_key.
  const Case kCases[] = {
      {"flag true, empty key", R"({"personalAI":{"settings":{"apiKey":""}}})", "true", false, E::corrupt},
      {"flag false, key present", std::string(R"({"personalAI":{"settings":{"apiKey":")") + kKey + R"("}}})", "false", false, E::corrupt},
      {"flag false, no apiKey member", R"({"personalAI":{"settings":{}}})", "false", true, E::corrupt},
      {"apiKey null", R"({"personalAI":{"settings":{"apiKey":null}}})", "false", false, E::corrupt},
      {"key of the wrong form", R"({"personalAI":{"settings":{"apiKey":"sk-other-0123456789"}}})", "true", false, E::invalid_key},
      {"no settings", R"({"personalAI":{}})", "false", false, E::corrupt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto r = open_workspace_envelope(seal_with_node(c.plaintext, c.flag), kPassword);
    ASSERT_EQ(r.has_value(), c.opens);
    if (c.opens) {
      EXPECT_FALSE(r->key.has_value());
      // The plaintext had no apiKey member at all, so opening adds it as an empty text.
      EXPECT_EQ(r->snapshot["personalAI"]["settings"]["apiKey"].get_ref<const SecretText&>(), "");
    } else {
      EXPECT_EQ(r.error(), c.want);
    }
  }
}

std::atomic<int> g_dirty_blocks{0};
std::atomic<int> g_wiped_blocks{0};
// Counts a block once, as dirty at its first nonzero byte or as wiped if there is none. It reads
// the block, so it must be called while the memory is still allocated.
void check_wiped(const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < bytes; ++i)
    if (p[i] != 0) {
      g_dirty_blocks++;
      return;
    }
  g_wiped_blocks++;
}

TEST(EnvelopeCipher, JsonAllocationsAreWipedBeforeRelease) {
  // The observer stays set until the inner block has ended, so that the release of sealed and
  // opened is seen as well.
  set_wipe_observer(check_wiped);
  {
    auto sealed = seal_workspace_envelope(sample_snapshot(), kPassword, kKey);
    ASSERT_TRUE(sealed.has_value());
    auto opened = open_workspace_envelope(*sealed, kPassword);
    ASSERT_TRUE(opened.has_value());
  }
  set_wipe_observer(nullptr);
  // Without this check the test would also pass if the observer were never called.
  EXPECT_GT(g_wiped_blocks.load(), 0);
  EXPECT_EQ(g_dirty_blocks.load(), 0);
}

}  // namespace
}  // namespace stowra::security
