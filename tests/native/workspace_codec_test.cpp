// workspace_codec_test.cpp: files written by the page's envelope codec pass the host's
// envelope check and open natively, and files the host seals open in the page's codec.
// The page codec runs under Node through tests/native/support/envelope_node.mjs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "files/envelope_check.h"
#include "security/envelope_cipher.h"

namespace stowra {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "correct horse battery";
constexpr const char* kKey = "sk-or-v1-abcdefABCDEF0123456789_-";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PageCodec : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stowra-page-codec-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    write("password", kPassword);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const char* name, std::string_view text) { std::ofstream(dir / name, std::ios::binary) << text; }
  std::string read(const char* name) { return slurp(dir / name); }
  std::string p(const char* name) { return (dir / name).string(); }
  bool node(const std::string& args) {
    std::string cmd = "node " STOWRA_NODE_ENVELOPE_SCRIPT " " + args;
    return std::system(cmd.c_str()) == 0;
  }
  // The valid snapshot fixture, with the AI key set when one is given.
  std::string snapshot(const std::string& key = "") {
    auto value = nlohmann::ordered_json::parse(slurp(STOWRA_WORKSPACE_SNAPSHOT_FIXTURE));
    value["personalAI"]["settings"]["apiKey"] = key;
    return value.dump();
  }
  // The page's encode_workspace_file; password "-" writes the plain form.
  std::string page_encode(const std::string& snapshot_text, const char* password, bool include_secrets) {
    write("snapshot", snapshot_text);
    std::string args = "encode " + std::string(password) + " " + p("snapshot") + " " + p("encoded");
    if (include_secrets) args += " include-secrets";
    EXPECT_TRUE(node(args));
    return read("encoded");
  }
};

TEST_F(PageCodec, PlainFilesPassTheEnvelopeCheck) {
  for (const std::string key : {"", kKey}) {
    SCOPED_TRACE(key.empty() ? "no key" : "key scrubbed by the page");
    std::string file = page_encode(snapshot(key), "-", false);
    EXPECT_EQ(file.find("sk-or-v1-"), std::string::npos);
    auto shape = files::check_workspace_envelope(file);
    ASSERT_TRUE(shape.has_value());
    EXPECT_FALSE(shape->encrypted);
    EXPECT_FALSE(shape->includes_secrets);
  }
}

TEST_F(PageCodec, ProtectedFilesPassTheCheckAndOpenNatively) {
  std::string carrying = page_encode(snapshot(kKey), p("password").c_str(), true);
  auto shape = files::check_workspace_envelope(carrying);
  ASSERT_TRUE(shape.has_value());
  EXPECT_TRUE(shape->encrypted);
  EXPECT_TRUE(shape->includes_secrets);
  auto opened = security::open_workspace_envelope(carrying, kPassword);
  ASSERT_TRUE(opened.has_value());
  ASSERT_TRUE(opened->key.has_value());
  EXPECT_EQ(opened->key->view(), kKey);
  EXPECT_EQ(opened->snapshot["workspace"]["projects"][0]["name"].get_ref<const security::SecretText&>(), "Склад ✓");

  std::string keyless = page_encode(snapshot(kKey), p("password").c_str(), false);
  auto keyless_shape = files::check_workspace_envelope(keyless);
  ASSERT_TRUE(keyless_shape.has_value());
  EXPECT_FALSE(keyless_shape->includes_secrets);
  auto reopened = security::open_workspace_envelope(keyless, kPassword);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_FALSE(reopened->key.has_value());
}

TEST_F(PageCodec, NativeSealedFilesDecodeInThePage) {
  auto parsed = security::parse_secret_json(snapshot());
  ASSERT_TRUE(parsed.has_value());
  auto sealed = security::seal_workspace_envelope(std::move(*parsed), kPassword, kKey);
  ASSERT_TRUE(sealed.has_value());
  write("native", *sealed);
  ASSERT_TRUE(node("decode " + p("password") + " " + p("native") + " " + p("decoded")));
  auto decoded = nlohmann::json::parse(read("decoded"));
  EXPECT_TRUE(decoded["encrypted"].get<bool>());
  EXPECT_TRUE(decoded["includesSecrets"].get<bool>());
  EXPECT_EQ(decoded["snapshot"]["personalAI"]["settings"]["apiKey"], kKey);
  EXPECT_EQ(decoded["snapshot"]["workspace"]["projects"][0]["name"], "Склад ✓");

  write("wrong", "not the password");
  EXPECT_FALSE(node("decode " + p("wrong") + " " + p("native") + " " + p("refused") + " 2>/dev/null"));
}

}  // namespace
}  // namespace stowra
