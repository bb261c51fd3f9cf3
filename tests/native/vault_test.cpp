// Tests of the vault against a real gnome-keyring on a private D-Bus bus: the
// Secret Service back end, the revocation records when the keyring refuses a
// deletion, the AI key and the credential status.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/keyring_session.h"
#include "vault/ai_key.h"
#include "vault/credential_status.h"
#include "vault/vault_core.h"
#include "vault/vault_state.h"

namespace stowra::vault {
namespace {

namespace fs = std::filesystem;

std::string status_text(const CredentialStatus& status) { return *write_compact(write_credential_status(status)); }
using testing::KeyringSession;

constexpr const char* kService = "com.stowra.cargo.desktop";
constexpr const char* kJar = "cloud.session-jar";

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

}  // namespace

void PrintTo(const VaultError& error, std::ostream* out) {
  *out << "VaultError{" << static_cast<int>(error.kind) << ", \"" << error.message << "\"}";
}

namespace {

std::string test_key(char fill = 'k') { return std::string(kAiKeyPrefix) + std::string(32, fill) + "Wx9_"; }

class KeyringTest : public ::testing::Test {
 protected:
  KeyringSession keyring;
  fs::path vault_dir = keyring.root() / "data" / "vault";

  std::shared_ptr<CredentialBackend> backend() {
    return make_secret_service_backend({kService, keyring.bus_address()});
  }
  VaultConfig config(std::optional<fs::path> dir) {
    VaultConfig c;
    c.service = kService;
    c.state_dir = std::move(dir);
    c.secret_service_bus = keyring.bus_address();
    return c;
  }
  std::shared_ptr<VaultCore> core() { return std::make_shared<VaultCore>(config(vault_dir)); }
  // Tests run as root, so permissions cannot stop a write; a directory where
  // the temporary file must go can.
  void block_revocation_file() { fs::create_directories(vault_dir / "tombstones.json.tmp"); }
};

// --- the Secret Service back end ---------------------------------------------------

TEST_F(KeyringTest, ItemsRoundTripThroughTheKeyring) {
  auto store = backend();
  EXPECT_EQ(store->backend_status(), (VaultStatus{BackendKind::secret_service, BackendState::available, true, {}}));
  EXPECT_FALSE(store->read_secret(kJar)->has_value());
  EXPECT_TRUE(store->delete_secret(kJar).has_value());

  const std::string bytes("jar\0\xFF\x01 bytes", 13);
  ASSERT_TRUE(store->write_secret(kJar, bytes).has_value());
  EXPECT_EQ(keyring.read_item(kService, kJar), bytes);
  EXPECT_EQ((*store->read_secret(kJar))->view(), bytes);

  ASSERT_TRUE(store->write_secret(kJar, "replaced").has_value());
  EXPECT_EQ(keyring.item_count(kService, kJar), 1);
  EXPECT_EQ((*store->read_secret(kJar))->view(), "replaced");
  EXPECT_FALSE(store->read_secret("openrouter.api-key")->has_value());  // account is part of the address

  ASSERT_TRUE(store->delete_secret(kJar).has_value());
  EXPECT_EQ(keyring.item_count(kService, kJar), 0);
  EXPECT_FALSE(store->read_secret(kJar)->has_value());
  EXPECT_EQ(store->backend_status().state, BackendState::available);
}

TEST_F(KeyringTest, SecretsUpToTheSizeLimitAreStored) {
  auto store = backend();
  const std::string largest(kMaxSecretBytes, 's');
  ASSERT_TRUE(store->write_secret(kJar, largest).has_value());
  EXPECT_EQ((*store->read_secret(kJar))->view(), largest);

  keyring.lock();  // the refusal must not reach the keyring, so it cannot see the lock
  auto too_long = store->write_secret(kJar, std::string(kMaxSecretBytes + 1, 's'));
  ASSERT_FALSE(too_long.has_value());
  EXPECT_EQ(too_long.error(), VaultError::of(VaultErrorKind::invalid));
  EXPECT_EQ(store->backend_status().state, BackendState::available);
  keyring.unlock();
  EXPECT_EQ(keyring.read_item(kService, kJar), largest);
}

TEST_F(KeyringTest, ALockedKeyringReportsLockedWithoutPromptingUntilACallSucceeds) {
  auto store = backend();
  ASSERT_TRUE(store->write_secret(kJar, "jar").has_value());
  keyring.lock();
  const auto start = std::chrono::steady_clock::now();
  for (const auto& outcome : {store->read_secret(kJar).has_value(), store->write_secret(kJar, "x").has_value(),
                              store->write_secret("new.item", "x").has_value(), store->delete_secret(kJar).has_value()})
    EXPECT_FALSE(outcome);
  EXPECT_EQ(store->read_secret(kJar).error(), VaultError::of(VaultErrorKind::locked));
  // A prompt would have hung until the D-Bus timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(store->backend_status(),
            (VaultStatus{BackendKind::secret_service, BackendState::locked, true, "credential store is locked"}));
  EXPECT_EQ(keyring.item_count(kService, kJar), 1);
  EXPECT_EQ(keyring.item_count(kService, "new.item"), 0);

  keyring.unlock();
  EXPECT_EQ(store->backend_status().state, BackendState::locked);  // sticky until a call succeeds
  EXPECT_EQ((*store->read_secret(kJar))->view(), "jar");
  EXPECT_EQ(store->backend_status(), (VaultStatus{BackendKind::secret_service, BackendState::available, true, {}}));
}

TEST_F(KeyringTest, AnEmptyItemNameIsRefusedBeforeTheKeyringIsAsked) {
  auto store = backend();
  auto refused = store->write_secret("", "x");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), VaultError::internal("credential store refused the entry"));
  EXPECT_EQ(store->backend_status().state, BackendState::available);
}

TEST(SecretServiceBackend, ABusWithoutASecretServiceIsUnavailable) {
  KeyringSession bare(KeyringSession::Kind::bare_bus);
  for (const std::string& address : {bare.bus_address(), std::string("unix:path=/nonexistent/stowra-bus")}) {
    SCOPED_TRACE(address);
    auto store = make_secret_service_backend({kService, address});
    auto read = store->read_secret(kJar);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, VaultErrorKind::unavailable);
    EXPECT_FALSE(read.error().message.empty());
    EXPECT_LE(read.error().message.size(), 120u * 4);
    const VaultStatus status = store->backend_status();
    EXPECT_EQ(status.state, BackendState::unavailable);
    EXPECT_EQ(status.detail, read.error().message);
  }
}

TEST(SecretServiceBackend, TheVaultFallsBackToMemoryWhenNoServiceAnswers) {
  KeyringSession bare(KeyringSession::Kind::bare_bus);
  VaultConfig on_bare;
  on_bare.service = kService;
  on_bare.secret_service_bus = bare.bus_address();
  VaultCore bare_core(on_bare);
  EXPECT_EQ(bare_core.read_vault_status(),
            (VaultStatus{BackendKind::memory, BackendState::available, false, "platform store disabled"}));

  KeyringSession keyring;
  VaultConfig on_keyring = on_bare;
  on_keyring.secret_service_bus = keyring.bus_address();
  EXPECT_EQ(vault_capability_word(*std::make_shared<VaultCore>(on_keyring)), "secret-service");
  on_keyring.platform_store = false;
  EXPECT_EQ(vault_capability_word(*std::make_shared<VaultCore>(on_keyring)), "memory");
}

// --- revocation records -------------------------------------------------------------

TEST_F(KeyringTest, ARefusedDeleteIsRecordedAndResolvedOnceTheKeyringUnlocks) {
  auto vault = core();
  std::vector<std::string> heard;
  vault->add_item_listener([&](const std::string& name) { heard.push_back(name); });
  keyring.store_item(kService, kJar, "cookies");
  keyring.lock();

  ASSERT_EQ(*vault->remove_vault_item(kJar), RemoveOutcome::revoked);
  const std::string file = read_text(vault_dir / "tombstones.json");
  EXPECT_TRUE(std::regex_match(
      file, std::regex(R"(\{"version":1,"revoked":\{"cloud\.session-jar":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d+)?Z"\}\})")))
      << file;
  EXPECT_EQ(vault->item_revocation_state(kJar), ItemRevocation::pending);
  EXPECT_FALSE(vault->read_vault_item(kJar)->has_value());
  EXPECT_EQ(keyring.item_count(kService, kJar), 1);
  EXPECT_EQ(vault->read_vault_status().state, BackendState::locked);
  EXPECT_TRUE(heard.empty());

  keyring.unlock();
  keyring.store_item(kService, kJar, "cookies");  // as if the old copy were still readable
  EXPECT_EQ(vault->read_vault_status().state, BackendState::available);
  EXPECT_EQ(keyring.item_count(kService, kJar), 0);
  EXPECT_FALSE(fs::exists(vault_dir / "tombstones.json"));
  EXPECT_EQ(vault->item_revocation_state(kJar), ItemRevocation::none);
  EXPECT_EQ(heard, std::vector<std::string>{kJar});
  (void)vault->read_vault_status();
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(KeyringTest, ARecordOnDiskSurvivesARestart) {
  keyring.store_item(kService, kJar, "cookies");
  keyring.lock();
  ASSERT_EQ(*core()->remove_vault_item(kJar), RemoveOutcome::revoked);
  keyring.unlock();
  auto restarted = core();
  EXPECT_EQ(restarted->item_revocation_state(kJar), ItemRevocation::pending);
  EXPECT_FALSE(restarted->read_vault_item(kJar)->has_value());  // the sweep deletes it
  EXPECT_EQ(keyring.item_count(kService, kJar), 0);
}

TEST_F(KeyringTest, AnUnwritableVaultDirectoryLeavesTheRecordInMemoryOnly) {
  block_revocation_file();
  auto vault = core();
  keyring.store_item(kService, kJar, "cookies");
  keyring.lock();
  auto removed = vault->remove_vault_item(kJar);
  ASSERT_FALSE(removed.has_value());
  EXPECT_EQ(removed.error(), VaultError::of(VaultErrorKind::locked));
  EXPECT_EQ(vault->item_revocation_state(kJar), ItemRevocation::unprotected);
  keyring.unlock();
  EXPECT_FALSE(vault->read_vault_item(kJar)->has_value());  // the sweep deletes it; clearing needs no file
  EXPECT_EQ(keyring.item_count(kService, kJar), 0);
  EXPECT_EQ(vault->item_revocation_state(kJar), ItemRevocation::none);
}

// --- the AI key and its status --------------------------------------------------------

class AiKeyTest : public KeyringTest {
 protected:
  VaultState state{core()};
};

TEST_F(AiKeyTest, NoKeyAnywhereReportsAnEmptyStatusOnAWorkingKeyring) {
  EXPECT_EQ(status_text(read_credential_status(state, "openrouter")),
            R"({"provider":"openrouter","configured":false,"storage":"none","label":null,"updatedAt":null,)"
            R"("vault":{"backend":"secret-service","state":"available","persistent":true,"detail":null}})");
}

TEST_F(AiKeyTest, RememberStoresTheRecordAndDropsTheSessionCopy) {
  const std::string old_key = test_key('a');
  const std::string key = test_key('b');
  ASSERT_EQ(set_ai_key(state, "openrouter", old_key, false)->storage, CredentialStorage::session);
  auto status = set_ai_key(state, "openrouter", key, true);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->storage, CredentialStorage::vault);
  EXPECT_EQ(status->label, "sk-or-v1-\u2026Wx9_");
  EXPECT_EQ(status->stale_vault_record, ItemRevocation::none);
  EXPECT_FALSE(state.sessions().copy("openrouter").has_value());

  const auto stored = keyring.read_item(kService, "openrouter.api-key");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, "{\"v\":1,\"secret\":\"" + key + "\",\"updated_at\":\"" + *status->updated_at + "\"}");
  EXPECT_EQ(read_ai_key(state, "openrouter")->view(), key);
  EXPECT_EQ(status_text(*status).find(key), std::string::npos);
}

TEST_F(AiKeyTest, ASessionKeyWhileTheKeyringRefusesToDeleteTheOldOneLeavesAPendingRecord) {
  ASSERT_TRUE(set_ai_key(state, "openrouter", test_key('a'), true).has_value());
  keyring.lock();
  auto status = set_ai_key(state, "openrouter", test_key('b'), false);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->storage, CredentialStorage::session);
  EXPECT_EQ(status->stale_vault_record, ItemRevocation::pending);
  EXPECT_EQ(status->vault.state, BackendState::locked);
  EXPECT_EQ(read_ai_key(state, "openrouter")->view(), test_key('b'));

  auto remembered = set_ai_key(state, "openrouter", test_key('c'), true);
  ASSERT_FALSE(remembered.has_value());
  EXPECT_EQ(remembered.error().kind, AiKeyErrorKind::vault_locked);
  EXPECT_EQ(read_ai_key(state, "openrouter")->view(), test_key('b'));  // the session copy stays
}

TEST_F(AiKeyTest, ASessionCopyIsUsedWithoutTouchingALockedKeyring) {
  ASSERT_TRUE(set_ai_key(state, "openrouter", test_key('s'), false).has_value());
  keyring.lock();
  EXPECT_EQ(read_ai_key(state, "openrouter")->view(), test_key('s'));
  // Any keyring call would have moved the sticky state to locked.
  EXPECT_EQ(state.core().credential_backend().backend_status().state, BackendState::available);
}

TEST_F(AiKeyTest, AnUnusableStoredRecordReadsAsNoKey) {
  for (const std::string& record :
       {"{\"v\":2,\"secret\":\"" + test_key() + "\",\"updated_at\":\"t\"}",
        std::string(R"({"v":1,"secret":"no-prefix-at-all-here","updated_at":"t"})"), std::string("garbage")}) {
    SCOPED_TRACE(record);
    keyring.store_item(kService, "openrouter.api-key", record);
    EXPECT_EQ(read_ai_key(state, "openrouter").error().kind, AiKeyErrorKind::credential_missing);
    const CredentialStatus status = read_credential_status(state, "openrouter");
    EXPECT_FALSE(status.configured);
    EXPECT_EQ(status.storage, CredentialStorage::none);
  }
}

TEST_F(AiKeyTest, ALockedKeyringWithoutASessionCopyFailsTheKeyRead) {
  ASSERT_TRUE(set_ai_key(state, "openrouter", test_key(), true).has_value());
  keyring.lock();
  auto read = read_ai_key(state, "openrouter");
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, AiKeyErrorKind::store_failed);
  EXPECT_EQ(read.error().store, VaultError::of(VaultErrorKind::locked));
}

TEST_F(KeyringTest, AnUnwritableVaultDirectoryMakesTheStaleRecordUnprotected) {
  block_revocation_file();
  VaultState state(core());
  ASSERT_TRUE(set_ai_key(state, "openrouter", test_key('a'), true).has_value());
  keyring.lock();
  auto status = set_ai_key(state, "openrouter", test_key('b'), false);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->storage, CredentialStorage::session);
  EXPECT_EQ(status->stale_vault_record, ItemRevocation::unprotected);
}

}  // namespace
}  // namespace stowra::vault
