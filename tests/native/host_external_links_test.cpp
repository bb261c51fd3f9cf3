// host_open_external: the link rule, the re-serialised URL that reaches the
// opener, and the exact replies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/commands.h"
#include "host/external_links.h"
#include "platform/headless/headless_shell.h"
#include "support/command_transcript.h"

namespace stowra::host {
namespace {

// Hosts are matched whole, so a listed name does not cover its sub-domains: the www name needs its
// own entry, and docs.stowra.app is refused in the table below.
const std::vector<std::string> kHosts = {"stowra.app", "www.stowra.app", "openrouter.ai"};

struct LinkCase {
  const char* name;
  // A std::string and not a C string, because one row holds a NUL byte in the middle, at which a C
  // string would end.
  std::string text;
  std::optional<std::string> opened;  // nullopt: refused
};

// Expectations of the accepted rows are what a browser's URL parser writes.
const LinkCase kLinkCases[] = {
    {"product host with path, query and fragment", "https://stowra.app/manuals/en.html?x=1#top",
     "https://stowra.app/manuals/en.html?x=1#top"},
    {"web sub-domain without a path", "https://www.stowra.app", "https://www.stowra.app/"},
    {"AI service host", "https://openrouter.ai/keys", "https://openrouter.ai/keys"},
    {"capital host is lower-cased, path kept", "https://STOWRA.APP/A", "https://stowra.app/A"},
    {"plain http", "http://stowra.app/", std::nullopt},
    {"another sub-domain", "https://docs.stowra.app/", std::nullopt},
    {"allowed name followed by another label", "https://stowra.app.evil.example/", std::nullopt},
    {"allowed name as a suffix", "https://evilstowra.app/", std::nullopt},
    {"trailing dot names another host", "https://stowra.app./", std::nullopt},
    {"user name before an allowed host", "https://user@stowra.app/", std::nullopt},
    {"password before an allowed host", "https://:pw@stowra.app/", std::nullopt},
    {"empty user information is dropped", "https://:@stowra.app/x", "https://stowra.app/x"},
    {"backslash ends the host", "https://evil.example\\@stowra.app/", std::nullopt},
    {"backslash after an allowed host is a path", "https://stowra.app\\@evil.example/",
     "https://stowra.app/@evil.example/"},
    {"missing slashes and backslashes read as the standard does", "https:\\\\stowra.app\\a\\b",
     "https://stowra.app/a/b"},
    {"surrounding blanks, tab and line feed removed, inner space encoded", "  https://stowra.app/a b\t\n  ",
     "https://stowra.app/a%20b"},
    {"dot segments resolved", "https://stowra.app/a/../b/./c/..", "https://stowra.app/b/"},
    {"encoded dot segments resolved", "https://stowra.app/%2e%2E/x", "https://stowra.app/x"},
    {"default port dropped", "https://stowra.app:443/", "https://stowra.app/"},
    {"other port kept", "https://stowra.app:8443/p", "https://stowra.app:8443/p"},
    {"port out of range", "https://stowra.app:99999/", std::nullopt},
    {"port not a number", "https://stowra.app:x/", std::nullopt},
    {"percent-encoded host decoded", "https://%73towra.app/", "https://stowra.app/"},
    {"non-ASCII, quotes and angle brackets encoded per part", "https://stowra.app/\xD0\xBF?q=\"<>'#f \"`<>",
     "https://stowra.app/%D0%BF?q=%22%3C%3E%27#f%20%22%60%3C%3E"},
    {"NUL in the path encoded", std::string("https://stowra.app/\0x", 21), "https://stowra.app/%00x"},
    {"empty query and fragment kept", "https://stowra.app?#", "https://stowra.app/?#"},
    {"IPv6 address", "https://[::1]/", std::nullopt},
    {"relative link", "//stowra.app/", std::nullopt},
    {"no scheme", "stowra.app", std::nullopt},
    {"script scheme", "javascript://stowra.app/%0aalert(1)", std::nullopt},
    {"empty text", "", std::nullopt},
};

TEST(ExternalLinkRule, OpensOnlyAllowedLinksAsReSerialised) {
  for (const auto& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    // Compares the optional as a whole: a refused link must give nullopt, and an accepted one must
    // match to the byte.
    EXPECT_EQ(checked_external_url(c.text, kHosts), c.opened);
  }
}

TEST(ExternalLinkRule, CountsTheLengthOfTheTextAsReceived) {
  const std::string base = "https://stowra.app/?q=";
  // The base has 22 characters, so 2026 letters bring the text to exactly 2048, the longest
  // accepted. One letter more makes 2049 and is refused.
  EXPECT_TRUE(checked_external_url(base + std::string(2048 - base.size(), 'a'), kHosts));
  EXPECT_FALSE(checked_external_url(base + std::string(2049 - base.size(), 'a'), kHosts));
}

struct Fixture {
  // Declared first because `transcript` is constructed from it, and members are built in the order
  // of their declaration.
  StateRegistry states;
  platform::headless::RecordingUrlOpener opener;
  testing::Transcript transcript{states};
  // The recording opener stands in for the system browser, so a test can read in `opener.opened`
  // which URLs would have been opened.
  Fixture() { states.emplace<ExternalLinks>(opener, kHosts); }
  // Goes through the command list by name, so the bridge's check of the fields runs before the
  // link rule. The reply comes back as one line with its status and body.
  std::string call(const std::string& body) { return transcript.reply(host_commands(), "host_open_external", body); }
};

TEST(HostOpenExternal, HandsTheCheckedUrlToTheOpener) {
  Fixture f;
  // The leading blank is dropped, the host is lower-cased and the inner space becomes %20; the
  // opener gets this rewritten URL and not the text that was sent.
  EXPECT_EQ(f.call(R"({"input":{"url":" https://STOWRA.app/a b"}})"), R"(reply 200 {"ok":true,"value":null})");
  EXPECT_EQ(f.opener.opened, std::vector<std::string>{"https://stowra.app/a%20b"});
}

TEST(HostOpenExternal, RefusesWithoutMessageAndOpensNothing) {
  Fixture f;
  // A refused link is a normal answer with status 200 and "ok" false. The page gets the code
  // alone, with no text saying which rule was broken.
  EXPECT_EQ(f.call(R"({"input":{"url":"https://user@stowra.app/"}})"),
            R"(reply 200 {"ok":false,"error":{"code":"route_not_allowed"}})");
  EXPECT_TRUE(f.opener.opened.empty());
}

TEST(HostOpenExternal, ReportsAFailedOpenerAsInternal) {
  Fixture f;
  // Makes the opener fail with this text. The exact reply below shows that the text does not reach
  // the page.
  f.opener.failure = "no default browser";
  EXPECT_EQ(f.call(R"({"input":{"url":"https://stowra.app/"}})"),
            R"(reply 200 {"ok":false,"error":{"code":"internal"}})");
}

TEST(HostOpenExternal, RefusesAMissingOrExtraFieldAtTheBridge) {
  Fixture f;
  // In turn: the url is missing, an unknown field stands beside a valid url, and the input itself
  // is missing.
  for (const char* body : {R"({"input":{}})", R"({"input":{"url":"https://stowra.app/","x":1}})", "{}"}) {
    SCOPED_TRACE(body);
    auto reply = f.call(body);
    // Any 4xx status will do. This sets a malformed call apart from a refused link, which is
    // answered with 200.
    EXPECT_TRUE(reply.starts_with("reply 4")) << reply;
  }
  // The second body holds an allowed link, so an empty list shows that the extra field stopped the
  // call before the opener was reached.
  EXPECT_TRUE(f.opener.opened.empty());
}

}  // namespace
}  // namespace stowra::host
