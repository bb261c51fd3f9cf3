// The secret commands as transcripts on a real gnome-keyring: events before
// replies, exact refusals, staging consumed once, and no key in any text.
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <array>
#include <regex>

#include "security/base64.h"
#include "security/commands.h"
#include "security/envelope_cipher.h"
#include "security/pbkdf2.h"
#include "security/secret_staging.h"
#include "support/command_transcript.h"
#include "support/keyring_session.h"
#include "vault/ai_key.h"
#include "vault/vault_state.h"

namespace stowra::security {
namespace {

constexpr const char* kService = "com.stowra.cargo.desktop";
constexpr const char* kPassword = "long enough password";
const std::string kKey = "sk-or-v1-" + std::string(30, 'k') + "Ab_9";
const std::string kFileKey = "sk-or-v1-" + std::string(30, 'f') + "Cd-1";
constexpr const char* kSnapshot = R"({"b":1,"a":"Ж","personalAI":{"settings":{"apiKey":""},"conversations":[]}})";

class SecretCommands : public ::testing::Test {
 protected:
  testing::KeyringSession keyring;
  StateRegistry states;
  testing::Transcript transcript{states};
  vault::VaultState* vault_state = nullptr;

  void SetUp() override {
    vault::VaultConfig config;
    config.service = kService;
    config.state_dir = keyring.root() / "data" / "vault";
    config.secret_service_bus = keyring.bus_address();
    vault_state = &states.emplace<vault::VaultState>(std::make_shared<vault::VaultCore>(config));
    states.emplace<SecretStaging>();
  }
  std::vector<std::string> call(const std::string& name, const std::string& input) {
    return transcript.call(secret_commands(), name, R"({"input":)" + input + "}");
  }
  std::string reply(const std::string& name, const std::string& input) {
    auto lines = call(name, input);
    return lines.empty() ? "" : lines.back();
  }
  // A protected file that carries `key`, sealed natively.
  std::string file_with_key(const std::string& key) {
    auto sealed = seal_workspace_envelope(*parse_secret_json(kSnapshot), kPassword, key);
    EXPECT_TRUE(sealed.has_value());
    return *sealed;
  }
  static std::string quoted(const std::string& text) { return Json(text).dump(); }
  std::string decode_input(const std::string& envelope, const char* remember) {
    return R"({"envelope":)" + quoted(envelope) + R"(,"password":")" + kPassword + R"(","rememberKey":")" +
           remember + R"("})";
  }
};

TEST_F(SecretCommands, EncodeNeedsAStoredKeyAndSealsItIntoTheFile) {
  const std::string input = std::string(R"({"snapshot":)") + kSnapshot + R"(,"password":")" + kPassword + R"("})";
  EXPECT_EQ(reply("secret_encode", input), R"(reply 200 {"ok":false,"error":{"code":"credential_missing"}})");

  ASSERT_TRUE(vault::set_ai_key(*vault_state, "openrouter", kKey, true));
  EXPECT_EQ(reply("secret_encode", std::string(R"({"snapshot":)") + kSnapshot + R"(,"password":"seven77"})"),
            R"(reply 200 {"ok":false,"error":{"code":"file_password"}})");
  EXPECT_EQ(reply("secret_encode", std::string(R"({"snapshot":[1],"password":")") + kPassword + R"("})"),
            R"(reply 200 {"ok":false,"error":{"code":"file_corrupt"}})");

  auto lines = call("secret_encode", input);
  ASSERT_EQ(lines.size(), 1u);
  auto body = Json::parse(lines[0].substr(std::string("reply 200 ").size()));
  ASSERT_TRUE(body["ok"].get<bool>());
  EXPECT_TRUE(body["value"]["includesSecrets"].get<bool>());
  auto opened = open_workspace_envelope(body["value"]["envelope"].get<std::string>(), kPassword);
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->key->view(), kKey);
}

TEST_F(SecretCommands, DecodeStoresTheFilesKeyAsChosenAndSendsBothEventsFirst) {
  auto lines = call("secret_decode", decode_input(file_with_key(kFileKey), "vault"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("event * desktop:credential-status {"));
  EXPECT_TRUE(lines[1].starts_with("event * desktop:vault-status {"));
  EXPECT_TRUE(lines[2].starts_with(
      R"(reply 200 {"ok":true,"value":{"snapshot":{"a":"Ж","b":1,"personalAI":{"conversations":[],"settings":{"apiKey":""}}},)"
      R"("credentialImported":true,"credential":{"provider":"openrouter","configured":true,"storage":"vault",)"));
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 1);
  for (const auto& line : lines) EXPECT_EQ(line.find(kFileKey), std::string::npos) << line;

  // "discard" leaves the stored key alone; a capitalised choice is refused first.
  auto discard = call("secret_decode", decode_input(file_with_key(kKey), "discard"));
  EXPECT_NE(discard.back().find(R"("credentialImported":false)"), std::string::npos);
  EXPECT_EQ(vault::read_ai_key(*vault_state, "openrouter")->view(), kFileKey);
  EXPECT_EQ(reply("secret_decode", decode_input("not even json", "Vault")),
            R"(reply 200 {"ok":false,"error":{"code":"invalid_request"}})");
  EXPECT_TRUE(reply("secret_decode", R"(["a","b","vault","fourth"])").starts_with("reply 400 "));
}

TEST_F(SecretCommands, AStagedKeyIsStoredOnceOnCommit) {
  auto staged = Json::parse(reply("secret_stage", decode_input(file_with_key(kFileKey), "vault")).substr(10));
  ASSERT_TRUE(staged["ok"].get<bool>()) << staged.dump();
  const Json& v = staged["value"];
  const std::string id = v["stageId"].get<std::string>();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(v["keyLabel"], "sk-or-v1-\u2026Cd-1");
  EXPECT_TRUE(v["expiresAt"].get<std::string>().ends_with("Z"));
  EXPECT_EQ(v["snapshot"]["personalAI"]["settings"]["apiKey"], "");
  EXPECT_FALSE(v["credential"]["configured"].get<bool>());  // staging stores nothing
  std::vector<std::string> members;
  for (auto it = v.begin(); it != v.end(); ++it) members.push_back(it.key());
  EXPECT_EQ(members, (std::vector<std::string>{"stageId", "snapshot", "includesSecrets", "keyLabel", "credential", "expiresAt"}));
  EXPECT_EQ(keyring.item_count(kService, "openrouter.api-key"), 0);

  auto commit = call("secret_commit", R"({"stageId":")" + id + R"("})");
  ASSERT_EQ(commit.size(), 3u);
  EXPECT_TRUE(commit[2].starts_with(R"(reply 200 {"ok":true,"value":{"credentialImported":true,"credential":{)"));
  EXPECT_EQ(keyring.read_item(kService, "openrouter.api-key").value_or("").find(kFileKey) != std::string::npos, true);
  EXPECT_EQ(call("secret_commit", R"({"stageId":")" + id + R"("})"),
            std::vector<std::string>{R"(reply 200 {"ok":false,"error":{"code":"not_found"}})"});
  EXPECT_EQ(reply("secret_abort", R"({"stageId":")" + id + R"("})"), R"(reply 200 {"ok":true,"value":null})");
}

TEST_F(SecretCommands, DiscardStagesNothingAndALockedStoreConsumesTheStage) {
  auto discarded = Json::parse(reply("secret_stage", decode_input(file_with_key(kFileKey), "discard")).substr(10));
  EXPECT_TRUE(discarded["value"]["stageId"].is_null());
  EXPECT_TRUE(discarded["value"]["keyLabel"].is_null());
  EXPECT_TRUE(discarded["value"]["expiresAt"].is_null());
  EXPECT_TRUE(discarded["value"]["includesSecrets"].get<bool>());
  EXPECT_EQ(states.find<SecretStaging>()->size(), 0u);

  auto staged = Json::parse(reply("secret_stage", decode_input(file_with_key(kFileKey), "vault")).substr(10));
  const std::string id = staged["value"]["stageId"].get<std::string>();
  keyring.lock();
  EXPECT_EQ(call("secret_commit", R"({"stageId":")" + id + R"("})"),
            std::vector<std::string>{R"(reply 200 {"ok":false,"error":{"code":"vault_locked"}})"});
  keyring.unlock();
  EXPECT_EQ(reply("secret_commit", R"({"stageId":")" + id + R"("})"),
            R"(reply 200 {"ok":false,"error":{"code":"not_found"}})");
}

}  // namespace
}  // namespace stowra::security

namespace stowra::security {
namespace {

// A snapshot of many small placement records, members out of order, as the
// page writes them; `records` of them.
std::string small_records_snapshot(std::size_t records) {
  std::string text = R"({"workspace":{"placements":[)";
  for (std::size_t i = 0; i < records; ++i) {
    if (i > 0) text += ',';
    text += R"({"unitId":"r-)" + std::to_string(i % 500) + ":" + std::to_string(i) +
            R"(","x":)" + std::to_string(i % 1360) + R"(.5,"z":0,"y":-0,"step":)" + std::to_string(i) +
            R"(,"label":"Ящик \u00e9\/"})";
  }
  text += R"(]},"personalAI":{"settings":{"model":"m","apiKey":""},"conversations":[]},"schemaVersion":1})";
  return text;
}

TEST_F(SecretCommands, ALargeSnapshotOfSmallRecordsRoundTripsAsSortedText) {
  ASSERT_TRUE(vault::set_ai_key(*vault_state, "openrouter", kKey, true));
  const std::string snapshot = small_records_snapshot(40'000);
  // What the page must get back: the snapshot as the document path writes it, with an empty key.
  auto doc = parse_secret_json(snapshot);
  ASSERT_TRUE(doc.has_value());
  SecretText sorted = dump_secret_json(*doc);
  const std::string expected(sorted.data(), sorted.size());

  // The object form and the array form of the record both seal.
  for (const std::string& input : {R"({"snapshot":)" + snapshot + R"(,"password":")" + kPassword + R"("})",
                                  "[" + snapshot + R"(,")" + kPassword + R"("])"}) {
    auto sealed = Json::parse(reply("secret_encode", input).substr(10));
    ASSERT_TRUE(sealed["ok"].get<bool>()) << sealed.dump().substr(0, 200);
    const std::string envelope = sealed["value"]["envelope"].get<std::string>();
    auto opened = open_workspace_envelope(envelope, kPassword);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->key->view(), kKey);

    auto staged = reply("secret_stage", decode_input(envelope, "discard"));
    const std::string stage_head = R"(reply 200 {"ok":true,"value":{"stageId":null,"snapshot":)";
    ASSERT_TRUE(staged.starts_with(stage_head)) << staged.substr(0, 200);
    EXPECT_TRUE(staged.compare(stage_head.size(), expected.size(), expected) == 0);
    EXPECT_TRUE(staged.substr(stage_head.size() + expected.size()).starts_with(R"(,"includesSecrets":true,"keyLabel":null,"credential":{)"));
    EXPECT_EQ(staged.find(kKey), std::string::npos);

    auto decoded = call("secret_decode", decode_input(envelope, "discard"));
    ASSERT_EQ(decoded.size(), 3u);
    const std::string decode_head = R"(reply 200 {"ok":true,"value":{"snapshot":)";
    ASSERT_TRUE(decoded[2].starts_with(decode_head));
    EXPECT_TRUE(decoded[2].compare(decode_head.size(), expected.size(), expected) == 0);
    EXPECT_TRUE(decoded[2].substr(decode_head.size() + expected.size()).starts_with(R"(,"credentialImported":false,"credential":{)"));
  }
}

// The record around the large member is read as strictly as any request:
// each of these bodies is refused, with the message the strict reader or the
// record decoder gives.
TEST_F(SecretCommands, EveryMalformedRequestIsStillRefused) {
  ASSERT_TRUE(vault::set_ai_key(*vault_state, "openrouter", kKey, true));
  const std::string pw = std::string(R"("password":")") + kPassword + R"(")";
  struct Case { const char* command; std::string body; const char* refusal; };
  const Case kCases[] = {
      {"secret_encode", R"({"input":{"snapshot":{)", "invalid JSON at byte 23"},
      {"secret_encode", R"({"snapshot":{}})", nullptr},
      {"secret_encode", R"({"input":{"snapshot":{},)" + pw + R"(,"extra":1}})", "unknown field `extra` in record"},
      {"secret_encode", R"({"input":{"snapshot":{},)" + pw + "," + pw + "}}", "duplicate field `password`"},
      {"secret_encode", R"({"input":{"snapshot":{"a":1,"a":2},)" + pw + "}}", "duplicate field `a`"},
      {"secret_encode", R"({"input":{"snapshot":{},)" + pw + R"(},"input":{}})", "duplicate field `input`"},
      {"secret_encode", R"({"input":{"snapshot":{}}})", "missing field `password`"},
      {"secret_encode", R"({"input":{"snapshot":{},"password":12345678}})",
       "invalid type for field `password`: expected a string, found an integer"},
      {"secret_encode", R"({"input":{)" + pw + "}}", "missing field `snapshot`"},
      {"secret_encode", R"({"input":{"snapshot":)" + std::string(127, '[') + std::string(127, ']') + "," + pw + "}}",
       "JSON nested deeper than 128 levels"},
      {"secret_encode", R"({"input":[{},"a long password",1]})", "invalid length 3 for record, expected 2 members"},
      {"secret_encode", R"({"input":[]})", "invalid length 0 for record, expected 2 members"},
      {"secret_stage", R"({"input":{"envelope":{},)" + pw + R"(,"rememberKey":"vault"}})",
       "invalid type for field `envelope`: expected a string, found an object"},
      {"secret_decode", R"({"input":{)" + pw + R"(,"rememberKey":"vault"}})", "missing field `envelope`"},
      {"secret_decode", "\xEF\xBB\xBF" R"({"input":["e","p","vault"]})", "invalid JSON at byte 0"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.body.substr(0, 80));
    auto lines = transcript.call(secret_commands(), c.command, c.body);
    ASSERT_EQ(lines.size(), 1u);
    const std::string want = c.refusal == nullptr
                                 ? "reply 400 command " + std::string(c.command) + " missing required key input"
                                 : "reply 400 invalid args `input` for command `" + std::string(c.command) + "`: " + c.refusal;
    EXPECT_EQ(lines[0], want);
  }
}

}  // namespace
}  // namespace stowra::security

namespace stowra::security {
namespace {

// The plaintext a sealed file carries, decrypted here with the format's own
// parameters rather than through the cipher under test.
std::string plaintext_of(const std::string& envelope, const std::string& password) {
  auto member = [&](const std::string& name) {
    const std::string marker = "\"" + name + "\":\"";
    const auto start = envelope.find(marker) + marker.size();
    return envelope.substr(start, envelope.find('"', start) - start);
  };
  auto salt = base64_decode_strict(member("salt"));
  auto iv = base64_decode_strict(member("iv"));
  auto sealed = base64_decode_strict(member("ciphertext"));
  if (!salt || !iv || !sealed || sealed->size() < 16) return "no sealed text";
  std::array<std::uint8_t, 32> key{};
  if (!pbkdf2_hmac_sha256(password, *salt, kKdfIterations, key)) return "no key";
  const std::string aad = envelope.substr(0, envelope.find(R"(,"ciphertext":)")) + "}";
  std::string plain(sealed->size() - 16, '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv->size()), nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx, nullptr, nullptr, key.data(), iv->data()) == 1 &&
            EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(aad.data()),
                              static_cast<int>(aad.size())) == 1 &&
            EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len, sealed->data(),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, sealed->data() + plain.size()) == 1;
  unsigned char final_block[16];
  ok = ok && EVP_DecryptFinal_ex(ctx, final_block, &len) == 1;
  EVP_CIPHER_CTX_free(ctx);
  return ok ? plain : "not authentic";
}

// Every byte the two commands write for small snapshots with escapes,
// numbers of each kind, repeated names and a key: the file's envelope, the
// plaintext sealed in it and the reply that opens a file.
TEST_F(SecretCommands, SealedAndOpenedTextsStayByteForByteTheSame) {
  ASSERT_TRUE(vault::set_ai_key(*vault_state, "openrouter", kKey, true));
  const std::string numbers = R"([1,-0,1E+2,1.50,-2.25e3,18446744073709551616,-9223372036854775809,1e-400,0.1,true,null])";
  const std::string written_numbers =
      R"([1,0,100.0,1.5,-2250.0,1.8446744073709552e+19,-9.223372036854776e+18,0.0,0.1,true,null])";
  const std::string snapshot = R"({ "z" : )" + numbers +
                               R"(,"a\u00e9\/":"t\"ab\t\u0001\\Ж\ud83d\ude00","personalAI":{"settings":)"
                               R"({"model":"m","apiKey":"old"},"conversations":[]},"":{}})";
  const std::string plain = R"({"":{},"aé/":"t\"ab\t\u0001\\Ж😀","personalAI":{"conversations":[],"settings":)"
                            R"({"apiKey":")" + kKey + R"(","model":"m"}},"z":)" + written_numbers + "}";

  const std::string sealed = reply("secret_encode", R"({"snapshot":)" + snapshot + R"(,"password":")" + kPassword + R"("})");
  std::smatch parts;
  const std::regex kEncodeReply(
      R"(reply 200 \{"ok":true,"value":\{"envelope":"\{\\"format\\":\\"[a-z-]+\\",\\"schemaVersion\\":1,)"
      R"(\\"includesSecrets\\":true,\\"encryption\\":\{\\"algorithm\\":\\"AES-GCM\\",\\"kdf\\":\\"PBKDF2\\",)"
      R"(\\"hash\\":\\"SHA-256\\",\\"iterations\\":600000,\\"salt\\":\\"[A-Za-z0-9+/]{22}==\\",)"
      R"(\\"iv\\":\\"[A-Za-z0-9+/]{16}\\"\},\\"ciphertext\\":\\"([A-Za-z0-9+/]*={0,2})\\"\}","includesSecrets":true\}\})");
  ASSERT_TRUE(std::regex_match(sealed, parts, kEncodeReply)) << sealed;
  EXPECT_EQ(parts[1].length(), (plain.size() + 16 + 2) / 3 * 4);
  EXPECT_EQ(plaintext_of(Json::parse(sealed.substr(10))["value"]["envelope"].get<std::string>(), kPassword), plain);

  // A file may repeat a name, which no request may: the last one stays.
  const std::string file_snapshot =
      R"({"z":)" + numbers + R"(,"k":"\u00e9\"","personalAI":{"settings":{"apiKey":")" + kFileKey +
      R"(","model":"m"},"settings":{"model":"n","apiKey":")" + kFileKey + R"("}},"k":{"b":[],"a":"x\n"},"k2":1})";
  auto file = seal_workspace_text(file_snapshot, kPassword, kFileKey);
  ASSERT_TRUE(file.has_value());
  const std::string opened = reply("secret_stage", decode_input(*file, "discard"));
  const std::string opened_head = R"(reply 200 {"ok":true,"value":{"stageId":null,"snapshot":)"
                                  R"({"k":{"a":"x\n","b":[]},"k2":1,"personalAI":{"settings":{"apiKey":"","model":"n"}},)"
                                  R"("z":)" + written_numbers + R"(},"includesSecrets":true,"keyLabel":null,"credential":)"
                                  R"({"provider":"openrouter","configured":true,"storage":"vault",)";
  EXPECT_EQ(opened.substr(0, opened_head.size()), opened_head);
  EXPECT_TRUE(opened.ends_with(R"(},"expiresAt":null}})")) << opened;
  EXPECT_EQ(opened.find(kFileKey), std::string::npos);
}

}  // namespace
}  // namespace stowra::security
