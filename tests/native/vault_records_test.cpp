// Tests of the vault's records and its core on the memory store: the stored
// record reader, the revocation file, time text, the AI key's form, the status
// JSON, and the revocation rules that only a fault-injecting store can show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "vault/ai_key.h"
#include "vault/credential_status.h"
#include "vault/record_reader.h"
#include "vault/time_text.h"
#include "vault/tombstones.h"
#include "vault/vault_core.h"
#include "vault/vault_state.h"

namespace stowra::vault {
namespace {

namespace fs = std::filesystem;

std::string status_text(const CredentialStatus& status) { return *write_compact(write_credential_status(status)); }
std::string vault_text(const VaultStatus& status) { return *write_compact(write_vault_status(status)); }

}  // namespace

void PrintTo(const VaultError& error, std::ostream* out) {
  *out << "VaultError{" << static_cast<int>(error.kind) << ", \"" << error.message << "\"}";
}

namespace {

class TempDir {
 public:
  TempDir() {
    std::string templ = (fs::temp_directory_path() / "stowra-vault-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = templ;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

void write_text(const fs::path& file, std::string_view text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A memory store whose deletions can be made to fail: the real keyring cannot
// refuse a deletion while it accepts a write.
class RefusingDeletes final : public CredentialBackend {
 public:
  int refusals_left = 0;
  MemoryBackend inner;

  VaultStatus backend_status() override { return inner.backend_status(); }
  Result<std::optional<SecretString>, VaultError> read_secret(std::string_view name) override {
    return inner.read_secret(name);
  }
  Result<Unit, VaultError> write_secret(std::string_view name, std::string_view secret) override {
    return inner.write_secret(name, secret);
  }
  Result<Unit, VaultError> delete_secret(std::string_view name) override {
    if (refusals_left > 0) {
      --refusals_left;
      return fail(VaultError::of(VaultErrorKind::locked));
    }
    return inner.delete_secret(name);
  }
};

VaultConfig memory_config(std::optional<fs::path> dir) {
  VaultConfig config;
  config.service = "com.stowra.cargo.desktop";
  config.state_dir = std::move(dir);
  config.platform_store = false;
  return config;
}

// --- stored record reader ------------------------------------------------------

TEST(TombstoneFile, ReadsOnlyWellFormedFiles) {
  enum class Want { ok, corrupt, version };
  struct Case {
    const char* name;
    std::string text;
    Want want;
  };
  const Case kCases[] = {
      {"compact", R"({"version":1,"revoked":{"a":"t1"}})", Want::ok},
      {"whitespace and reordered", " {\n \"revoked\" : { } ,\t\"version\" : 1 }\r\n", Want::ok},
      {"array form", R"([1,{"a":"t1"}])", Want::ok},
      {"extra member of any value skipped", R"({"x":[{"y":null},true,-1.5e3],"version":1,"revoked":{}})", Want::ok},
      {"later duplicate name wins", R"({"version":1,"revoked":{"a":"t1","a":"t2"}})", Want::ok},
      {"version 2", R"({"version":2,"revoked":{}})", Want::version},
      {"version 0", R"({"version":0,"revoked":{}})", Want::version},
      {"version 256", R"({"version":256,"revoked":{}})", Want::corrupt},
      {"version -1", R"({"version":-1,"revoked":{}})", Want::corrupt},
      {"version as a string", R"({"version":"1","revoked":{}})", Want::corrupt},
      {"version with a fraction", R"({"version":1.0,"revoked":{}})", Want::corrupt},
      {"missing revoked", R"({"version":1})", Want::corrupt},
      {"repeated version", R"({"version":1,"version":1,"revoked":{}})", Want::corrupt},
      {"trailing comma", R"({"version":1,"revoked":{},})", Want::corrupt},
      {"non-string time", R"({"version":1,"revoked":{"a":5}})", Want::corrupt},
      {"array form too long", R"([1,{},3])", Want::corrupt},
      {"text after the value", R"({"version":1,"revoked":{}} x)", Want::corrupt},
      {"empty", "", Want::corrupt},
      {"byte-order mark", "\xEF\xBB\xBF{\"version\":1,\"revoked\":{}}", Want::corrupt},
      {"invalid UTF-8 in a name", "{\"version\":1,\"revoked\":{\"\xC3\x28\":\"t\"}}", Want::corrupt},
      {"lone surrogate escape", R"({"version":1,"revoked":{"\udc00":"t"}})", Want::corrupt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto parsed = parse_tombstone_file(c.text);
    switch (c.want) {
      case Want::ok: EXPECT_TRUE(parsed.has_value()); break;
      case Want::corrupt:
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), TombstoneReadError::corrupt);
        break;
      case Want::version:
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), TombstoneReadError::unsupported_version);
        break;
    }
  }
  auto dup = parse_tombstone_file(R"({"version":1,"revoked":{"a":"t1","a":"t2"}})");
  EXPECT_EQ(dup->at("a"), "t2");
}

TEST(TombstoneFile, SerialisesCompactInByteOrderAndReadsBack) {
  RevocationRecords records;
  records["z\"q"] = {"2026-03-01T09:30:00Z", false};
  records["cloud.session-jar"] = {"2026-03-01T09:30:00.25Z", true};
  records["\xC3\xA9"] = {"t", false};
  auto text = serialise_tombstone_file(records);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            R"({"version":1,"revoked":{"cloud.session-jar":"2026-03-01T09:30:00.25Z","z\"q":"2026-03-01T09:30:00Z",)"
            "\"\xC3\xA9\":\"t\"}}");
  auto back = parse_tombstone_file(*text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->size(), 3u);
  EXPECT_EQ(back->at("z\"q"), "2026-03-01T09:30:00Z");

  records["\xFF"] = {"t", false};
  auto bad = serialise_tombstone_file(records);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), VaultError::internal("tombstone"));
}

TEST(TombstoneFile, WriteReplacesDurablyAndRemovesWhenEmpty) {
  TempDir tmp;
  const fs::path dir = tmp.path() / "a" / "vault";
  RevocationRecords records{{"x", {"t", false}}};
  ASSERT_TRUE(write_tombstones(dir, records).has_value());  // creates missing parents
  EXPECT_EQ(read_text(dir / "tombstones.json"), R"({"version":1,"revoked":{"x":"t"}})");
  EXPECT_FALSE(fs::exists(dir / "tombstones.json.tmp"));
  ASSERT_TRUE(write_tombstones(dir, {}).has_value());
  EXPECT_FALSE(fs::exists(dir / "tombstones.json"));
  EXPECT_TRUE(write_tombstones(dir, {}).has_value());  // already gone

  auto unknown = write_tombstones(std::nullopt, records);
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error(), VaultError::unavailable("vault state directory unknown"));

  fs::create_directory(dir / "tombstones.json.tmp");  // the temporary file cannot be opened
  auto blocked = write_tombstones(dir, records);
  ASSERT_FALSE(blocked.has_value());
  EXPECT_EQ(blocked.error(), VaultError::unavailable("vault state write failed"));
}

TEST(WriteAllFd, WritesEverythingAndReportsFailure) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text(1000, 'x');
  EXPECT_EQ(write_all_fd(fds[1], text), 0);
  std::string got(1000, '\0');
  EXPECT_EQ(::read(fds[0], got.data(), got.size()), 1000);
  EXPECT_EQ(got, text);
  ::close(fds[0]);
  EXPECT_NE(write_all_fd(-1, text), 0);
  ::close(fds[1]);
}

// --- small texts --------------------------------------------------------------

TEST(TimeText, WritesUtcWithFractionOnlyWhenNotZero) {
  using namespace std::chrono;
  const auto base = sys_days{year{2026} / March / 1} + hours{9} + minutes{30};
  EXPECT_EQ(time_text(base), "2026-03-01T09:30:00Z");
  EXPECT_EQ(time_text(base + milliseconds{250}), "2026-03-01T09:30:00.25Z");
  EXPECT_EQ(time_text(base + nanoseconds{1}), "2026-03-01T09:30:00.000000001Z");
  EXPECT_TRUE(std::regex_match(now_time_text(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{1,9})?Z)")));
}

TEST(TakeChars, CutsAtScalarValuesNotBytes) {
  EXPECT_EQ(take_chars("abc", 2), "ab");
  EXPECT_EQ(take_chars("abc", 5), "abc");
  EXPECT_EQ(take_chars("\xC3\xA9\xE2\x80\xA6z", 2), "\xC3\xA9\xE2\x80\xA6");
  EXPECT_EQ(take_chars(std::string(200, 'e'), 120), std::string(120, 'e'));
}

// --- the AI key -----------------------------------------------------------------

std::string key_of(std::size_t length, char fill = 'a') {
  return std::string(kAiKeyPrefix) + std::string(length - kAiKeyPrefix.size(), fill);
}

TEST(AiKeyForm, AcceptsOnlyThePrefixAndAllowedCharacters) {
  struct Case {
    const char* name;
    std::string key;
    bool ok;
  };
  const Case kCases[] = {
      {"17 bytes", key_of(17), true},
      {"500 bytes", key_of(500), true},
      {"letters digits dash underscore", "sk-or-v1-AZaz09-_", true},
      {"16 bytes", key_of(16), false},
      {"501 bytes", key_of(501), false},
      {"wrong prefix", "sk-or-v2-abcdefgh", false},
      {"space after the prefix", "sk-or-v1- bcdefgh", false},
      {"dot", "sk-or-v1-abc.efgh", false},
      {"trailing newline", "sk-or-v1-abcdefgh\n", false},
      {"non-ASCII", "sk-or-v1-abcdef\xC3\xA9", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_ai_key_form(c.key), c.ok);
    EXPECT_EQ(ai_key_label(c.key).has_value(), c.ok);
  }
  EXPECT_EQ(ai_key_label("sk-or-v1-abcd1234"), "sk-or-v1-\u20261234");
}

TEST(StoredKeyRecord, RoundTripsAndRefusesUnusableRecords) {
  const std::string key = key_of(40, 'k');
  const SecretString text = serialise_stored_key(key, "2026-03-01T09:30:00Z");
  EXPECT_EQ(text.view(), "{\"v\":1,\"secret\":\"" + key + "\",\"updated_at\":\"2026-03-01T09:30:00Z\"}");
  auto back = parse_stored_key(text.view());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->secret.view(), key);
  EXPECT_EQ(back->updated_at, "2026-03-01T09:30:00Z");

  struct Case {
    const char* name;
    std::string text;
    bool usable;
  };
  const Case kCases[] = {
      {"array form", "[1,\"" + key + "\",\"t\"]", true},
      {"other members skipped", "{\"x\":{},\"updated_at\":\"t\",\"secret\":\"" + key + "\",\"v\":1}", true},
      {"version 2", "{\"v\":2,\"secret\":\"" + key + "\",\"updated_at\":\"t\"}", false},
      {"secret without the prefix", R"({"v":1,"secret":"abcdefghijklmnopq","updated_at":"t"})", false},
      {"missing updated_at", "{\"v\":1,\"secret\":\"" + key + "\"}", false},
      {"repeated secret", "{\"v\":1,\"secret\":\"" + key + "\",\"secret\":\"" + key + "\",\"updated_at\":\"t\"}",
       false},
      {"not JSON", "sk-or-v1-plaintext", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse_stored_key(c.text).has_value(), c.usable);
  }
}

// --- status records --------------------------------------------------------------

TEST(StatusJson, WritesMembersInOrderWithNullsAndOptionalStaleRecord) {
  CredentialStatus status;
  status.provider = "openrouter";
  status.vault = VaultStatus{BackendKind::secret_service, BackendState::available, true, std::nullopt};
  EXPECT_EQ(status_text(status),
            R"({"provider":"openrouter","configured":false,"storage":"none","label":null,"updatedAt":null,)"
            R"("vault":{"backend":"secret-service","state":"available","persistent":true,"detail":null}})");
  status.configured = true;
  status.storage = CredentialStorage::session;
  status.label = "sk-or-v1-\u2026abcd";
  status.updated_at = "2026-03-01T09:30:00Z";
  status.vault = VaultStatus{BackendKind::memory, BackendState::locked, false, "credential store is locked"};
  status.stale_vault_record = ItemRevocation::unprotected;
  EXPECT_EQ(status_text(status),
            "{\"provider\":\"openrouter\",\"configured\":true,\"storage\":\"session\",\"label\":\"sk-or-v1-\xE2\x80\xA6"
            "abcd\",\"updatedAt\":\"2026-03-01T09:30:00Z\",\"vault\":{\"backend\":\"memory\",\"state\":\"locked\","
            "\"persistent\":false,\"detail\":\"credential store is locked\"},\"staleVaultRecord\":\"unprotected\"}");

  Json reply = Json::object();
  reply["ok"] = true;
  write_credential_field(reply, "value", status);
  EXPECT_EQ(reply.dump().rfind("{\"ok\":true,\"value\":{\"provider\"", 0), 0u);
  for (auto [kind, word] : {std::pair{BackendKind::keychain, "keychain"},
                            {BackendKind::credential_manager, "credential-manager"},
                            {BackendKind::none, "none"}})
    EXPECT_EQ(backend_kind_word(kind), word);
}

class RecordingEmitter final : public EventEmitter {
 public:
  std::vector<std::tuple<std::string, std::string, std::string>> sent;
  bool throw_first = false;
  void emit(std::string_view target, std::string_view event, std::string payload) override {
    if (throw_first && sent.empty() && !thrown_) {
      thrown_ = true;
      throw std::runtime_error("web view gone");
    }
    sent.emplace_back(target, event, std::move(payload));
  }

 private:
  bool thrown_ = false;
};

TEST(CredentialEvents, SendCredentialThenVaultStatusToEveryWebView) {
  CredentialStatus status;
  status.provider = "openrouter";
  status.vault = VaultStatus{BackendKind::memory, BackendState::available, false, "platform store disabled"};
  RecordingEmitter events;
  emit_credential_events(events, status);
  ASSERT_EQ(events.sent.size(), 2u);
  EXPECT_EQ(events.sent[0], std::make_tuple(std::string("*"), std::string("desktop:credential-status"),
                                            status_text(status)));
  EXPECT_EQ(events.sent[1],
            std::make_tuple(std::string("*"), std::string("desktop:vault-status"), vault_text(status.vault)));

  RecordingEmitter failing;
  failing.throw_first = true;
  emit_credential_events(failing, status);
  ASSERT_EQ(failing.sent.size(), 1u);
  EXPECT_EQ(std::get<1>(failing.sent[0]), "desktop:vault-status");
}

// --- the memory store and the core's revocation rules ---------------------------------

TEST(MemoryBackend, StoresUpToTheLimitAndReportsNotPersistent) {
  MemoryBackend store;
  EXPECT_EQ(store.backend_status(),
            (VaultStatus{BackendKind::memory, BackendState::available, false, "platform store disabled"}));
  EXPECT_FALSE(store.read_secret("a")->has_value());
  EXPECT_TRUE(store.delete_secret("a").has_value());
  const std::string largest(kMaxSecretBytes, '\xFF');
  ASSERT_TRUE(store.write_secret("a", largest).has_value());
  EXPECT_EQ((*store.read_secret("a"))->view(), largest);
  auto too_long = store.write_secret("a", std::string(kMaxSecretBytes + 1, 'x'));
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error().kind, VaultErrorKind::invalid);
  EXPECT_EQ((*store.read_secret("a"))->view(), largest);
  ASSERT_TRUE(store.delete_secret("a").has_value());
  EXPECT_FALSE(store.read_secret("a")->has_value());
}

TEST(VaultCore, LoadErrorsDegradeTheVaultForTheProcess) {
  struct Case {
    const char* name;
    std::string contents;  // empty name: make tombstones.json a directory (unreadable)
    std::string message;
  };
  const Case kCases[] = {
      {"version 2", R"({"version":2,"revoked":{}})", "vault revocation state version is unsupported"},
      {"version 256", R"({"version":256,"revoked":{}})", "vault revocation state is corrupt"},
      {"empty file", "", "vault revocation state is corrupt"},
      {"unreadable", "<dir>", "vault revocation state is unreadable"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    const fs::path file = tmp.path() / "tombstones.json";
    if (c.contents == "<dir>") {
      fs::create_directory(file);
    } else {
      write_text(file, c.contents);
    }
    auto memory = std::make_shared<MemoryBackend>();
    ASSERT_TRUE(memory->write_secret("cloud.session-jar", "jar").has_value());
    VaultConfig config = memory_config(tmp.path());
    config.backend_factory = [memory] { return memory; };
    VaultCore core(config);
    const VaultError expected = VaultError::unavailable(c.message + ": " + file.string());

    const VaultStatus status = core.read_vault_status();
    EXPECT_EQ(status.state, BackendState::unavailable);
    EXPECT_EQ(status.backend, BackendKind::memory);
    EXPECT_EQ(status.detail, expected.message);  // names the file so the user can act on it
    auto read = core.read_vault_item("cloud.session-jar");
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), expected);
    auto written = core.write_vault_item("x", "y");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error(), expected);
    EXPECT_EQ(core.item_revocation_state("x"), ItemRevocation::unprotected);
    auto removed = core.remove_vault_item("cloud.session-jar");
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error(), expected);
    EXPECT_FALSE(memory->read_secret("cloud.session-jar")->has_value());  // the store was still asked to delete
    if (c.contents != "<dir>") {
      EXPECT_EQ(read_text(file), c.contents);  // never rewritten
    }
  }
}

TEST(VaultCore, ExtraMembersInTheFileAreAcceptedAndItsRecordsHideItems) {
  TempDir tmp;
  write_text(tmp.path() / "tombstones.json", R"({"note":"x","version":1,"revoked":{"a":"2026-01-01T00:00:00Z"}})");
  auto store = std::make_shared<RefusingDeletes>();
  ASSERT_TRUE(store->inner.write_secret("a", "old").has_value());
  store->refusals_left = 1;  // the first sweep cannot delete it
  VaultConfig config = memory_config(tmp.path());
  config.backend_factory = [store] { return store; };
  VaultCore core(config);
  EXPECT_FALSE(core.read_vault_item("a")->has_value());
  EXPECT_EQ(core.item_revocation_state("a"), ItemRevocation::pending);
  EXPECT_TRUE(store->inner.read_secret("a")->has_value());
}

TEST(VaultCore, WriteUnderARevokedNameDeletesTheNewSecretWhenTheFileCannotBeRewritten) {
  TempDir tmp;
  auto store = std::make_shared<RefusingDeletes>();
  VaultConfig config = memory_config(tmp.path());
  config.backend_factory = [store] { return store; };
  VaultCore core(config);
  int heard = 0;
  core.add_item_listener([&](const std::string&) { ++heard; });
  ASSERT_TRUE(store->inner.write_secret("openrouter.api-key", "old").has_value());
  store->refusals_left = 2;  // the removal, then the write's sweep
  ASSERT_EQ(*core.remove_vault_item("openrouter.api-key"), RemoveOutcome::revoked);
  // No record remains after clearing, so clearing removes the file; a
  // directory in its place makes that fail.
  const fs::path file = tmp.path() / "tombstones.json";
  fs::remove(file);
  fs::create_directory(file);

  auto written = core.write_vault_item("openrouter.api-key", "new");
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error(), VaultError::unavailable("vault state write failed"));
  EXPECT_FALSE(store->inner.read_secret("openrouter.api-key")->has_value());
  EXPECT_EQ(core.item_revocation_state("openrouter.api-key"), ItemRevocation::pending);
  EXPECT_EQ(heard, 0);

  fs::remove(file);
  ASSERT_TRUE(core.write_vault_item("openrouter.api-key", "new").has_value());
  EXPECT_EQ(core.item_revocation_state("openrouter.api-key"), ItemRevocation::none);
  EXPECT_FALSE(fs::exists(tmp.path() / "tombstones.json"));
  EXPECT_EQ(heard, 1);
}

TEST(VaultCore, CapabilityWordIsTheBackendWord) {
  VaultCore memory(memory_config(std::nullopt));
  EXPECT_EQ(vault_capability_word(memory), "memory");
  VaultConfig broken = memory_config(std::nullopt);
  broken.backend_factory = []() -> std::shared_ptr<CredentialBackend> { throw std::runtime_error("no store"); };
  VaultCore failing(broken);
  EXPECT_EQ(vault_capability_word(failing), "none");
}

TEST(AiKey, RememberOnTheMemoryStoreIsRefusedAndKeepsNothing) {
  auto memory = std::make_shared<MemoryBackend>();
  VaultConfig config = memory_config(std::nullopt);
  config.backend_factory = [memory] { return memory; };
  VaultState state(std::make_shared<VaultCore>(config));
  const std::string key = key_of(30);
  auto set = set_ai_key(state, "openrouter", key, true);
  ASSERT_FALSE(set.has_value());
  EXPECT_EQ(set.error().kind, AiKeyErrorKind::vault_unavailable);
  EXPECT_FALSE(memory->read_secret(kAiKeyItem)->has_value());
  EXPECT_FALSE(state.sessions().copy("openrouter").has_value());
  EXPECT_EQ(read_ai_key(state, "openrouter").error().kind, AiKeyErrorKind::credential_missing);

  auto session = set_ai_key(state, "openrouter", key, false);
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->storage, CredentialStorage::session);
  EXPECT_EQ(session->vault.backend, BackendKind::memory);
  EXPECT_EQ(read_ai_key(state, "openrouter")->view(), key);

  EXPECT_EQ(set_ai_key(state, "OpenRouter", key, false).error().kind, AiKeyErrorKind::provider_refused);
  EXPECT_EQ(set_ai_key(state, "openrouter", key_of(16), false).error().kind, AiKeyErrorKind::key_malformed);
  EXPECT_EQ(read_ai_key(state, "other").error().kind, AiKeyErrorKind::provider_refused);
}

}  // namespace
}  // namespace stowra::vault
