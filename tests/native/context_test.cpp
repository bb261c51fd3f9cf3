// The generated application context: the embedded asset table against the
// built page, the policy text, the permission list and the table's soundness.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "context/app_context.h"
#include "context/asset_hash.h"
#include "context/asset_table.h"
#include "context/identity.h"

namespace fs = std::filesystem;
using namespace stowra::context;

namespace {

// A command table of the context's own tests; start-up passes the real one.
constexpr std::string_view kSampleCommands[] = {"bridge_version", "file_read", "recovery_export_original"};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> dist_files() {
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(STOWRA_WEB_DIST))
    if (item.is_regular_file()) files.push_back(item.path());
  return files;
}

std::string request_path(const fs::path& file) {
  return "/" + file.lexically_relative(STOWRA_WEB_DIST).generic_string();
}

std::string sha256_source(const std::string& bytes) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  unsigned char text[64] = {};
  EVP_EncodeBlock(text, digest, 32);
  return "'sha256-" + std::string(reinterpret_cast<char*>(text)) + "'";
}

}  // namespace

TEST(EmbeddedAssets, EveryBuiltFileDecompressesByteExact) {
  const GeneratedAssets& table = embedded_assets();
  auto files = dist_files();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(table.entries.size(), files.size());
  for (const auto& file : files) {
    SCOPED_TRACE(request_path(file));
    const AssetEntry* entry = find_asset(table, request_path(file));
    ASSERT_NE(entry, nullptr);
    auto bytes = decompress_asset(table, *entry);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_file(file));
  }
}

TEST(EmbeddedAssets, EachStreamEndsExactlyAtItsStoredSize) {
  const GeneratedAssets& table = embedded_assets();
  for (const auto& entry : table.entries) {
    SCOPED_TRACE(std::string(entry.path));
    // One byte less of the stream cannot finish it; a size one byte too small
    // or too large is refused instead of truncating or padding.
    AssetEntry shorter = entry;
    shorter.compressed_size -= 1;
    EXPECT_FALSE(decompress_asset(table, shorter).has_value());
    AssetEntry small = entry, large = entry;
    small.size -= 1;
    large.size += 1;
    EXPECT_FALSE(decompress_asset(table, small).has_value());
    EXPECT_FALSE(decompress_asset(table, large).has_value());
  }
}

TEST(EmbeddedAssets, LookupIsExact) {
  const GeneratedAssets& table = embedded_assets();
  ASSERT_NE(find_asset(table, "/index.html"), nullptr);
  EXPECT_EQ(find_asset(table, "/index.html")->content_type, "text/html");
  for (const char* path : {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.htm", "//index.html",
                           "/index.html?x", "/no-such-file.js"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(find_asset(table, path), nullptr);
  }
}

TEST(EmbeddedAssets, ScriptHashesAreThoseOfTheBuiltModules) {
  std::set<std::string> expected;
  for (const auto& file : dist_files()) {
    auto ext = file.extension().string();
    if (ext == ".js" || ext == ".mjs") expected.insert(sha256_source(read_file(file)));
  }
  const GeneratedAssets& table = embedded_assets();
  std::set<std::string> actual(table.script_hashes.begin(), table.script_hashes.end());
  EXPECT_EQ(actual, expected);
  EXPECT_FALSE(expected.empty());
}

TEST(ContentSecurityPolicy, EqualsTheGoldenText) {
  const std::string_view hashes[] = {"'sha256-AAAA'", "'sha256-BBBB'"};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; base-uri 'none'; object-src 'none'; frame-ancestors 'none'; "
            "script-src 'self' 'sha256-AAAA' 'sha256-BBBB'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' ipc: http://ipc.localhost; "
            "worker-src 'self' blob:; frame-src 'self' blob:; form-action 'none'");
}

TEST(ContentSecurityPolicy, BuiltContextCarriesEveryScriptHash) {
  auto ctx = build_context(embedded_assets(), kSampleCommands);
  ASSERT_TRUE(ctx.has_value()) << ctx.error();
  EXPECT_EQ(ctx->content_security_policy, content_security_policy(embedded_assets().script_hashes));
}

TEST(Permissions, MainWindowGrantsExactlyTheTablesCommandsAndEventListening) {
  auto ctx = build_context(embedded_assets(), kSampleCommands);
  ASSERT_TRUE(ctx.has_value()) << ctx.error();
  EXPECT_EQ(ctx->capability.identifier, "main-window");
  EXPECT_EQ(ctx->capability.windows, std::vector<std::string>{"main"});
  EXPECT_TRUE(ctx->capability.local_content_only);
  std::set<std::string> expected(std::begin(kSampleCommands), std::end(kSampleCommands));
  expected.insert("plugin:event|listen");
  expected.insert("plugin:event|unlisten");
  std::set<std::string> granted(ctx->granted_commands.begin(), ctx->granted_commands.end());
  EXPECT_EQ(ctx->granted_commands.size(), granted.size());
  EXPECT_EQ(granted, expected);
  for (const auto& p : ctx->capability.permissions) EXPECT_FALSE(p.starts_with("deny-")) << p;
}

TEST(Permissions, ManifestHasAnAllowAndADenyPerCommand) {
  auto manifest = app_acl_manifest(kSampleCommands);
  EXPECT_EQ(manifest.size(), 6u);
  auto has = [&](const std::string& id, const std::string& command, bool allow) {
    return std::any_of(manifest.begin(), manifest.end(), [&](const Permission& p) {
      return p.identifier == id && p.command == command && p.allow == allow;
    });
  };
  EXPECT_TRUE(has("allow-file-read", "file_read", true));
  EXPECT_TRUE(has("deny-file-read", "file_read", false));
  EXPECT_TRUE(has("allow-recovery-export-original", "recovery_export_original", true));
}

TEST(Permissions, AnUnknownOrDenyPermissionFailsTheContext) {
  Capability unknown = main_window_capability(kSampleCommands);
  unknown.permissions.push_back("allow-window-create");
  EXPECT_FALSE(resolve_granted_commands(unknown, kSampleCommands).has_value());
  Capability deny = main_window_capability(kSampleCommands);
  deny.permissions.push_back("deny-file-read");
  EXPECT_FALSE(resolve_granted_commands(deny, kSampleCommands).has_value());
}

TEST(Identity, ValuesOfThisBuild) {
  EXPECT_EQ(kBundleId.size(), 24u);
  EXPECT_TRUE(kBundleId.ends_with(".desktop"));
  EXPECT_EQ(user_agent(), "Stowra-Desktop/0.22.0 (linux; " + std::string(kArchWord) + ")");
  auto window = main_window_config();
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.entry_page, "index.html");
  EXPECT_EQ(window.title, "Stowra");
  EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(1280, 820));
  EXPECT_EQ(std::make_pair(window.min_width, window.min_height), std::make_pair(960, 600));
}

// A damaged table: what start-up's configuration thread must refuse.
struct Corruption {
  const char* name;
  void (*apply)(std::vector<AssetEntry>&, std::vector<std::uint32_t>& slots, GeneratedAssets&);
};

const Corruption kCorruptions[] = {
    {"stream outside the blob", [](auto& entries, auto&, auto&) { entries[0].offset = 0x7fffffff; }},
    {"entry moved off its slot", [](auto&, auto& slots, auto&) { std::reverse(slots.begin(), slots.end()); }},
    {"path renamed", [](auto& entries, auto&, auto&) { entries[0].path = "/renamed"; }},
    {"script hash missing", [](auto&, auto&, auto& t) { t.script_hashes = t.script_hashes.first(0); }},
    {"empty table", [](auto& entries, auto&, auto& t) {
       entries.clear();
       t.entries = {};
     }},
};

TEST(ApplicationContext, RefusesADamagedTable) {
  const GeneratedAssets& original = embedded_assets();
  ASSERT_TRUE(build_context(original, kSampleCommands).has_value());
  for (const auto& c : kCorruptions) {
    SCOPED_TRACE(c.name);
    std::vector<AssetEntry> entries(original.entries.begin(), original.entries.end());
    std::vector<std::uint32_t> slots(original.slots.begin(), original.slots.end());
    GeneratedAssets damaged = original;
    damaged.entries = entries;
    damaged.slots = slots;
    c.apply(entries, slots, damaged);
    if (!entries.empty()) damaged.entries = entries;
    damaged.slots = slots;
    EXPECT_FALSE(build_context(damaged, kSampleCommands).has_value());
  }
}
