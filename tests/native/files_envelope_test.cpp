// files_envelope_test.cpp: the envelope check and the export content checks.
#include <gtest/gtest.h>

#include "files/envelope_check.h"
#include "files/export_content.h"
#include "files/service.h"

namespace stowra::files {
namespace {

const std::string kEncryption =
    R"({"algorithm":"AES-GCM","kdf":"PBKDF2","hash":"SHA-256","iterations":600000,)"
    R"("salt":"AAAAAAAAAAAAAAAAAAAAAA==","iv":"AAAAAAAAAAAAAAAA"})";
const std::string kCiphertext = std::string(24, 'A');

std::string plain(const std::string& data, const std::string& includes = "false") {
  return R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":)" + includes +
         R"(,"encryption":null,"data":)" + data + "}";
}
std::string protected_form(const std::string& includes, const std::string& ciphertext = kCiphertext) {
  return R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":)" + includes +
         R"(,"encryption":)" + kEncryption + R"(,"ciphertext":")" + ciphertext + R"("})";
}

TEST(CheckWorkspaceEnvelope, AcceptsPlainAndProtectedForms) {
  struct Case {
    const char* name;
    std::string body;
    bool encrypted, includes_secrets;
  };
  const Case cases[] = {
      {"plain", plain(R"({"format":"vessora-workspace"})"), false, false},
      {"plain with an empty AI key", plain(R"({"personalAI":{"settings":{"apiKey":""}}})"), false, false},
      {"plain with a key elsewhere", plain(R"({"other":{"settings":{"apiKey":"sk"}},"personalAI":{"apiKey":"x"}})"),
       false, false},
      {"white space around", "\n " + plain("{}") + " \r\n", false, false},
      {"an extra key is ignored", R"({"comment":[1,{"a":null}],)" + plain("{}").substr(1), false, false},
      {"keys in another order",
       R"({"data":{},"encryption":null,"includesSecrets":false,"schemaVersion":1,"format":"vessora-workspace-file"})",
       false, false},
      {"data absent as null ciphertext", plain("{}").substr(0, plain("{}").size() - 1) + R"(,"ciphertext":null})",
       false, false},
      {"protected without secrets", protected_form("false"), true, false},
      {"protected with secrets", protected_form("true"), true, true},
      {"protected with data null", protected_form("true").substr(0, protected_form("true").size() - 1) +
                                       R"(,"data":null})",
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto shape = check_workspace_envelope(c.body);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->encrypted, c.encrypted);
    EXPECT_EQ(shape->includes_secrets, c.includes_secrets);
  }
}

TEST(CheckWorkspaceEnvelope, RefusesEverythingElseAsABadRecord) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"plain claiming secrets", plain("{}", "true")},
      {"plain carrying the AI key", plain(R"({"personalAI":{"settings":{"model":"m","apiKey":"sk-or-v1-abc"}}})")},
      {"plain carrying the AI key escaped",
       plain(R"({"personalAI":{"settings":{"api\u004bey":"sk-or-v1-abc"}}})")},
      {"plain carrying the AI key twice", plain(R"({"personalAI":{"settings":{"apiKey":"","apiKey":"k"}}})")},
      {"plain with the AI key as an object", plain(R"({"personalAI":{"settings":{"apiKey":{"k":"sk-or-v1-abc"}}}})")},
      {"plain with the AI key as an array", plain(R"({"personalAI":{"settings":{"apiKey":["sk-or-v1-abc"]}}})")},
      {"plain with the AI key as a number", plain(R"({"personalAI":{"settings":{"apiKey":12345}}})")},
      {"plain with the AI key null", plain(R"({"personalAI":{"settings":{"apiKey":null}}})")},
      {"plain without data", R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false})"},
      {"plain with data null", plain("null")},
      {"plain with a ciphertext", plain("{}").substr(0, plain("{}").size() - 1) + R"(,"ciphertext":")" +
                                      kCiphertext + R"("})"},
      {"protected with data", protected_form("false").substr(0, protected_form("false").size() - 1) +
                                  R"(,"data":{}})"},
      {"protected without a ciphertext",
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":{}})"},
      {"protected with a short ciphertext", protected_form("false", std::string(23, 'A'))},
      {"protected with a numeric ciphertext",
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"encryption":{},"ciphertext":5})"},
      {"wrong format", R"({"format":"vessora-workspace","schemaVersion":1,"includesSecrets":false,"data":{}})"},
      {"schema version 2", R"({"format":"vessora-workspace-file","schemaVersion":2,"includesSecrets":false,"data":{}})"},
      {"schema version as text",
       R"({"format":"vessora-workspace-file","schemaVersion":"1","includesSecrets":false,"data":{}})"},
      {"schema version as a fraction",
       R"({"format":"vessora-workspace-file","schemaVersion":1.0,"includesSecrets":false,"data":{}})"},
      {"includesSecrets as text",
       R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":"false","data":{}})"},
      {"format repeated", R"({"format":"x","format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"data":{}})"},
      {"data repeated", R"({"format":"vessora-workspace-file","schemaVersion":1,"includesSecrets":false,"data":{},"data":{}})"},
      {"an array", "[" + plain("{}") + "]"},
      {"a text", R"("vessora-workspace-file")"},
      {"two objects", plain("{}") + plain("{}")},
      {"trailing garbage", plain("{}") + "x"},
      {"broken JSON", plain("{}").substr(0, 40)},
      {"invalid UTF-8 in a text", plain("{\"name\":\"\xFF\"}")},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto shape = check_workspace_envelope(c.body);
    ASSERT_FALSE(shape);
    EXPECT_EQ(shape.error(), FileErrorKind::bad_record);
  }
}

TEST(CheckWorkspaceEnvelope, SizeLimitIsTheWorkspaceFileLimit) {
  std::string head = plain(R"({"pad":")");
  std::string tail = "\"}}";
  std::string exact = head + std::string(kWorkspaceFileLimit - head.size() - tail.size(), 'p') + tail;
  ASSERT_EQ(exact.size(), kWorkspaceFileLimit);
  EXPECT_TRUE(check_workspace_envelope(exact));
  exact.insert(head.size(), "p");
  auto over = check_workspace_envelope(exact);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), FileErrorKind::too_large);
}

TEST(CheckWorkspaceEnvelope, DeepNestingInsideDataIsNoProblem) {
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_TRUE(check_workspace_envelope(plain(R"({"deep":)" + deep + "}")));
}

TEST(ExportContent, EachMediaTypeChecksItsBytes) {
  struct Case {
    const char* name;
    const char* media_type;
    std::string bytes;
    bool ok;
  };
  const std::string eof_1019_before_end = "%PDF-1.7\n" + std::string(2000, 'x') + "%%EOF" + std::string(1019, 'z');
  const std::string eof_1100_before_end = "%PDF-1.7\n" + std::string(2000, 'x') + "%%EOF" + std::string(1095, 'z');
  const Case cases[] = {
      {"pdf with its trailer at the end", "application/pdf", "%PDF-1.4\n%%EOF\n", true},
      {"pdf trailer followed by 1,019 bytes", "application/pdf", eof_1019_before_end, true},
      {"pdf trailer 1,100 bytes before the end", "application/pdf", eof_1100_before_end, false},
      {"pdf of only the header", "application/pdf", "%PDF-", false},
      {"pdf without the header", "application/pdf", "PDF-1.4 %%EOF", false},
      {"csv", "text/csv", "a;b\n1;2\n", true},
      {"csv with a NUL", "text/csv", std::string("a\0b", 3), false},
      {"csv with invalid UTF-8", "text/csv", "a\xC3(b", false},
      {"json object", "application/json", "{}", true},
      {"json followed by a line feed", "application/json", "{\"a\":[1,2]}\n", true},
      {"json of two values", "application/json", "{}{}", false},
      {"json followed by text", "application/json", "{} x", false},
      {"json nested 128 deep", "application/json", std::string(128, '[') + std::string(128, ']'), true},
      {"json nested 129 deep", "application/json", std::string(129, '[') + std::string(129, ']'), false},
      {"json with a byte order mark", "application/json", "\xEF\xBB\xBF{}", false},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", std::string("PK\x03\x04rest"),
       true},
      {"xlsx not a local header", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
       std::string("PK\x05\x06rest"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportType* type = export_type_of(c.media_type);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->content_ok(c.bytes), c.ok);
  }
}

TEST(ExportContent, MediaTypesMatchExactly) {
  EXPECT_EQ(export_type_of("application/pdf")->extension, "pdf");
  EXPECT_FALSE(export_type_of("application/pdf")->text_allowed);
  EXPECT_TRUE(export_type_of("text/csv")->text_allowed);
  EXPECT_EQ(export_type_of("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")->filter_label,
            "Excel");
  EXPECT_EQ(export_type_of("TEXT/CSV"), nullptr);
  EXPECT_EQ(export_type_of("application/pdf; charset=binary"), nullptr);
  EXPECT_EQ(export_type_of("text/plain"), nullptr);
}

}  // namespace
}  // namespace stowra::files
