// files_naming_test.cpp: proposed names, chosen paths and filter labels.
#include <gtest/gtest.h>

#include "files/naming.h"
#include "files_fixture.h"

namespace stowra::files {
namespace {

// Joins `times` copies of `piece`, so a row below can set its byte length through whole
// characters: 83 copies of a three-byte character are 249 bytes. A count of zero or less gives an
// empty string.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(SanitizeFileName, CleansTheSuggestion) {
  struct Case {
    const char* name;
    std::string suggested;
    const char* extension;
    std::string want;
  };
  // The byte rows count the extension too: 83 × 3 + 2 for "ab" + 4 for ".pdf" is exactly 255, and
  // one more letter has to go. In the last row 62 × 4 + 2 + 7 is 257 bytes; dropping the x leaves
  // 256, and the space now at the end goes as well.
  const Case cases[] = {
      {"spaces around and a capital suffix", "  Report.PDF ", "pdf", "Report.pdf"},
      {"a .json suffix is cut", "plan.json", "stowra", "plan.stowra"},
      {"only one suffix is cut", "plan.stowra.json", "stowra", "plan.stowra.stowra"},
      {"the stowra suffix is cut for other extensions", "copy.STOWRA", "json", "copy.json"},
      {"slash and colon", "a/b:c", "csv", "a_b_c.csv"},
      {"tab and line break", "a\tb\nc", "csv", "a_b_c.csv"},
      {"other forbidden characters", "<>\"\\|?*x", "csv", "_______x.csv"},
      {"white space runs collapse", "two    words", "csv", "two words.csv"},
      {"no-break and ideographic spaces become one space", "a\u00A0\u3000b", "csv", "a b.csv"},
      {"C1 controls become underscores", "a\u0085b", "csv", "a_b.csv"},
      {"reserved device name with extension", "con.txt", "pdf", "Stowra.pdf"},
      {"reserved device name", "LPT1", "pdf", "Stowra.pdf"},
      {"reserved in any case", "Nul", "pdf", "Stowra.pdf"},
      {"underscores only", "___", "pdf", "Stowra.pdf"},
      {"not a device name", "CONSOLE", "pdf", "CONSOLE.pdf"},
      {"COM10 is not reserved", "COM10", "pdf", "COM10.pdf"},
      {"empty", "", "pdf", "Stowra.pdf"},
      {"full stops only", "...", "pdf", "Stowra.pdf"},
      {"spaces only", "     ", "pdf", "Stowra.pdf"},
      {"full stops and spaces trimmed", ". name . ", "pdf", "name.pdf"},
      {"non-ASCII passes", "План погрузки", "pdf", "План погрузки.pdf"},
      {"a long name keeps 120 characters", std::string(500, 'a'), "pdf", std::string(120, 'a') + ".pdf"},
      {"120 characters, counted as characters", std::string(200, 'x').replace(0, 2, "\u00e9"), "pdf",
       "\u00e9" + std::string(119, 'x') + ".pdf"},
      // A name component holds at most 255 bytes, extension included.
      {"exactly 255 bytes stay", repeat("漢", 83) + "ab", "pdf", repeat("漢", 83) + "ab.pdf"},
      {"256 bytes lose their last character", repeat("漢", 83) + "abc", "pdf", repeat("漢", 83) + "ab.pdf"},
      {"the cut never splits a character", "a" + repeat("漢", 84), "pdf", "a" + repeat("漢", 83) + ".pdf"},
      {"a space left at the cut is trimmed", repeat("😀", 62) + " x", "stowra", repeat("😀", 62) + ".stowra"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "Stowra" is the fallback, expected in the rows whose suggestion leaves no usable name.
    EXPECT_EQ(sanitize_file_name(c.suggested, c.extension, "Stowra"), c.want);
  }
  // The fallback comes from the argument, and the extension is added to it as to any other name.
  EXPECT_EQ(sanitize_file_name("", "stowra", "workspace"), "workspace.stowra");
}

TEST(SanitizeFileName, AFullLengthCjkNameCanBeCreated) {
  testing::TempDir dir;
  // 120 characters pass the character limit but take 360 bytes, so here the byte limit makes the
  // cut: 82 characters and ".stowra" are 253 bytes, and an 83rd would make 256.
  std::string name = sanitize_file_name(repeat("漢", 120), "stowra", "workspace");
  EXPECT_LE(name.size(), 255u);
  testing::write_file(dir / name, "{}");
  // The folder lists the very name that was asked for, so the file system took it whole.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{name});
}

TEST(EnsureExtension, AppendsTheExtensionUnlessThatNamesAnExistingFile) {
  testing::TempDir dir;
  EXPECT_EQ(*ensure_extension(dir / "plan.stowra", "stowra"), dir / "plan.stowra");
  // The extension matches in any case, and the path keeps the capitals it was given.
  EXPECT_EQ(*ensure_extension(dir / "plan.STOWRA", "stowra"), dir / "plan.STOWRA");
  EXPECT_EQ(*ensure_extension(dir / "plan", "stowra"), dir / "plan.stowra");
  // A different extension is not replaced; the wanted one goes after it.
  EXPECT_EQ(*ensure_extension(dir / "plan.txt", "stowra"), dir / "plan.txt.stowra");

  testing::write_file(dir / "taken.stowra", "x");
  // Only "taken.stowra" exists, not "taken". Appending would turn the chosen path into that of an
  // existing file, so the call reports an error instead of returning a path.
  auto taken = ensure_extension(dir / "taken", "stowra");
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), NamingError::appended_name_exists);

  // Neither path ends in a name a file could have: the first is the root alone, the second ends in
  // the parent folder.
  for (const char* no_name : {"/", "/tmp/.."}) {
    SCOPED_TRACE(no_name);
    auto refused = ensure_extension(no_name, "stowra");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), NamingError::no_file_name);
  }
}

TEST(DialogFilterLabel, DropsControlsAndKeeps80Characters) {
  EXPECT_EQ(dialog_filter_label(std::string(100, 'd'), "Stowra"), std::string(80, 'd'));
  EXPECT_EQ(dialog_filter_label("   ", "Stowra"), "Stowra");
  EXPECT_EQ(dialog_filter_label("", "Stowra workspace"), "Stowra workspace");
  EXPECT_EQ(dialog_filter_label("\t\n", "Stowra"), "Stowra");
  // The tab is dropped without a space in its place, which joins the two words. The outer spaces
  // stay, although a label of nothing but spaces gives way to the fallback above.
  EXPECT_EQ(dialog_filter_label(" Cargo\ttables ", "Stowra"), " Cargotables ");  // not trimmed
  EXPECT_EQ(dialog_filter_label("Таблицы", "Stowra"), "Таблицы");
}

}  // namespace
}  // namespace stowra::files
