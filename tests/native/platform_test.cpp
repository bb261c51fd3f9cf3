// The toolkit-free part of the platform: the transport's checks and event
// service as transcripts on the headless shell, the navigation and permission
// rules, exact asset serving, the listener registry and the collection of
// request bodies.
#include <gtest/gtest.h>

#include <thread>

#include "platform/asset_server.h"
#include "platform/body_blocks.h"
#include "platform/event_listeners.h"
#include "platform/headless/headless_shell.h"
#include "platform/navigation_policy.h"
#include "platform/page_runtime.h"
#include "platform/permission_policy.h"

using namespace stowra;
using namespace stowra::platform;
using headless::CallOptions;
using headless::HeadlessShell;

namespace {

// The event commands have to be granted like any other, although the shell answers them itself and
// the sink never sees them. "window_create" is left out on purpose, as the refusal test uses it as
// an ungranted name.
const std::vector<std::string> kGranted = {"bridge_version", "file_read", "plugin:event|listen",
                                           "plugin:event|unlisten"};

// Records what reached the dispatcher and answers on another thread, as a task would.
class EchoSink final : public CommandSink {
 public:
  // Filled on the calling thread before any answer is given, so a test can read it without locking
  // once its call has returned.
  std::vector<BridgeCall> calls;
  // Set to false to make the sink record the call and then decline it.
  bool answer = true;
  bool invoke(BridgeCall call, ResponderPtr responder) override {
    calls.push_back(call);
    if (!answer) return false;  // the responder is dropped unanswered
    // Joined at once: the answer still comes from a different thread, but it has been given by the
    // time invoke returns, so the tests need no waiting.
    std::thread([call, r = std::move(responder)]() mutable {
      // The request body is pasted in unquoted, so the reply is valid JSON only when the body is.
      // A body of {"input":{}} comes back as the value of "body".
      r->respond({200, "application/json", "{\"name\":\"" + call.name + "\",\"body\":" + call.body + "}"});
    }).join();
    return true;
  }
};

// A running headless shell with one page origin, one web view and the granted list above. The sink
// is shared so that tests can inspect it after the shell has used it.
struct Fixture {
  HeadlessShell shell;
  std::shared_ptr<EchoSink> sink = std::make_shared<EchoSink>();
  Fixture() {
    // Set before the shell is built and run, so the dispatcher side is in place from the first
    // call.
    shell.set_command_sink(sink);
    ShellConfig config;
    config.page_origin = "stowra://localhost";
    config.window.label = "main";
    config.granted_commands = kGranted;
    shell.build_and_run(config, nullptr);
  }
};

}  // namespace

TEST(BridgeTransport, GrantedCommandReachesTheDispatcherWithItsBodyUnchanged) {
  Fixture f;
  // Uses the default call options, which pass every check. The refusal test below changes one of
  // them at a time.
  auto reply = f.shell.call("bridge_version", "{\"input\":{}}");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->content_type, "application/json");
  EXPECT_EQ(reply->body, "{\"name\":\"bridge_version\",\"body\":{\"input\":{}}}");
  ASSERT_EQ(f.sink->calls.size(), 1u);
  EXPECT_EQ(f.sink->calls[0].web_view, "main");
}

TEST(BridgeTransport, RawBodiesPassByteExact) {
  Fixture f;
  // The length is given because the frame contains zero bytes; built from the bare literal, the
  // string would end after its first byte. The ten bytes also cover a byte that is not valid UTF-8
  // and a line ending, which any text handling on the way would alter.
  std::string frame("\x02\x00\x00\x00{}\x00\xff\r\n", 10);
  CallOptions raw;
  raw.content_type = "application/octet-stream";
  f.shell.call("file_read", frame, raw);
  ASSERT_EQ(f.sink->calls.size(), 1u);
  EXPECT_EQ(f.sink->calls[0].body, frame);
  EXPECT_EQ(f.sink->calls[0].content_type, "application/octet-stream");
}

TEST(BridgeTransport, RefusesWithoutRunningAnything) {
  struct Case {
    const char* name;
    std::string command;
    CallOptions options;
  };
  CallOptions other_origin;
  other_origin.origin = "https://example.com";
  CallOptions no_origin;
  no_origin.origin = "";
  CallOptions lookalike_origin;
  // Begins with the whole of the real origin, so a check by prefix would let it through. The
  // comparison has to be exact.
  lookalike_origin.origin = "stowra://localhost.evil";
  CallOptions other_view;
  other_view.web_view = "";
  CallOptions get;
  get.method = "GET";
  // Each row differs from an accepted call in one respect, so a refusal can only come from that.
  // The first three show that names are matched whole and by case.
  const Case cases[] = {
      {"ungranted name", "window_create", {}},
      {"name differing in case", "Bridge_version", {}},
      {"name with a prefix", "bridge_version/x", {}},
      {"another origin", "bridge_version", other_origin},
      {"no origin", "bridge_version", no_origin},
      {"look-alike origin", "bridge_version", lookalike_origin},
      {"a view that is not main", "bridge_version", other_view},
      {"not a post", "bridge_version", get},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh shell and sink for each row, so the empty call list at the end speaks for this row
    // alone.
    Fixture f;
    auto reply = f.shell.call(c.command, "{}", c.options);
    ASSERT_TRUE(reply.has_value());
    // The exact refusal status is left open. What counts is that the page gets a plain-text reason
    // and that the sink is never reached.
    EXPECT_NE(reply->status, 200);
    EXPECT_EQ(reply->content_type, "text/plain");
    EXPECT_FALSE(reply->body.empty());
    EXPECT_TRUE(f.sink->calls.empty());
  }
}

TEST(BridgeTransport, UnrecognisedCallAnswersInternalInsteadOfHanging) {
  Fixture f;
  // The sink now drops its responder without answering. The page must still get a reply, or its
  // request would stay pending.
  f.sink->answer = false;
  auto reply = f.shell.call("bridge_version", "{}");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->status, 500);
  EXPECT_EQ(reply->body, "internal");
}

TEST(BridgeTransport, ResponderAnswersOnce) {
  auto slot = std::make_shared<headless::CapturingResponder::Slot>();
  {
    // The inner scope ends the responder's life before the check, so anything it might send on
    // destruction would be counted too. The slot is shared and outlives it.
    headless::CapturingResponder r(slot);
    r.respond({200, "application/json", "1"});
    r.respond({200, "application/json", "2"});
  }
  ASSERT_EQ(slot->replies.size(), 1u);
  EXPECT_EQ(slot->replies[0].body, "1");
}

TEST(EventService, ListenDeliversAndUnlistenStops) {
  Fixture f;
  auto listen = f.shell.call("plugin:event|listen",
                             R"({"event":"desktop:menu","target":{"kind":"AnyLabel","label":"main"},"handler":7})");
  ASSERT_TRUE(listen.has_value());
  ASSERT_EQ(listen->status, 200);
  // The reply body is the bare listener id as JSON. The same number appears as "id" in the
  // delivered script and is what unlisten takes as eventId.
  const std::string event_id = listen->body;
  EXPECT_EQ(event_id, "1");
  f.shell.events().emit("main", "desktop:menu", R"({"action":"save"})");
  // Nobody listens for this name, so it must add nothing to the record.
  f.shell.events().emit("main", "desktop:other", R"({})");
  auto delivered = f.shell.recorded_events().delivered();
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].web_view, "main");
  // The script first tests that the host object exists, so it does nothing in a page without it.
  // The payload is inserted as a JSON value, not as a quoted string, so the handler receives an
  // object.
  EXPECT_EQ(delivered[0].script,
            "window.__STOWRA_HOST__&&window.__STOWRA_HOST__.deliverEvent({\"event\":\"desktop:menu\","
            "\"id\":1,\"handler\":7,\"payload\":{\"action\":\"save\"}})");

  auto unlisten = f.shell.call("plugin:event|unlisten", R"({"event":"desktop:menu","eventId":1})");
  ASSERT_TRUE(unlisten.has_value());
  EXPECT_EQ(unlisten->status, 200);
  EXPECT_EQ(unlisten->body, "null");
  f.shell.events().emit("main", "desktop:menu", R"({"action":"save"})");
  // The record is not cleared in between: the one entry is the delivery from before unlisten, and
  // the second emit added none.
  EXPECT_EQ(f.shell.recorded_events().delivered().size(), 1u);
  EXPECT_TRUE(f.sink->calls.empty());
}

TEST(EventService, RefusesMalformedListenArguments) {
  // The arguments are read strictly: unknown keys, repeated keys and text after the closing brace
  // are all refused, and so are an empty event name and a negative handler. A target of kind
  // AnyLabel needs its label, and one of kind Any may not carry a "window" key.
  const char* bodies[] = {
      "[]", "{}", R"({"event":"x"})", R"({"event":"x","handler":-1})", R"({"event":"","handler":1})",
      R"({"event":"x","handler":1,"target":{"kind":"Nowhere"}})", R"({"event":"x","handler":1,"target":{"kind":"AnyLabel"}})",
      R"({"event":"x","handler":1,"extra":0})", R"({"event":"x","event":"y","handler":1})",
      R"({"event":"x","handler":1,"target":{"kind":"Any","window":"main"}})", R"({"event":"x","handler":1} junk)",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    // A new shell for each body, so nothing registered by one can affect the next.
    Fixture f;
    auto reply = f.shell.call("plugin:event|listen", body);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, kBadRequestStatus);
  }
}

TEST(EventService, RefusesMalformedUnlistenArguments) {
  // The same strictness as for listen: a missing eventId, an extra key, a repeated key and
  // trailing text each fail.
  for (const char* body : {"{}", R"({"event":"x"})", R"({"event":"x","eventId":1,"extra":0})",
                           R"({"event":"x","eventId":1,"eventId":2})", R"({"event":"x","eventId":1}x)"}) {
    SCOPED_TRACE(body);
    Fixture f;
    auto reply = f.shell.call("plugin:event|unlisten", body);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->status, kBadRequestStatus);
  }
}

TEST(EventListeners, TargetsDecideWhoHears) {
  EventListeners l;
  // The third argument is the target: true hears everything, while false hears only the given
  // label. All three listeners live in the view "main"; the label says which emits they want, not
  // where they are.
  l.listen("main", "e", {true, ""}, 1);
  l.listen("main", "e", {false, "main"}, 2);
  l.listen("main", "e", {false, "other"}, 3);
  // Gives the number of deliveries for one emit target, always for the event "e" with a valid
  // payload.
  auto handlers = [&](std::string_view target) {
    std::vector<std::string> out;
    for (const auto& d : l.deliveries(target, "e", "1")) out.push_back(d.script.substr(d.script.find("handler")));
    return out.size();
  };
  EXPECT_EQ(handlers("main"), 2u);   // Any and AnyLabel main
  EXPECT_EQ(handlers("*"), 3u);      // every web view hears a broadcast
  EXPECT_EQ(handlers("other"), 0u);  // no web view "other" exists
  // The payload becomes part of a script, so text that does not parse as JSON produces no delivery
  // at all, even with listeners present.
  EXPECT_TRUE(l.deliveries("*", "e", "{not json").empty());
  // Forgetting a view removes all its listeners whatever their target, including the one labelled
  // "other".
  l.forget_web_view("main");
  EXPECT_TRUE(l.deliveries("*", "e", "1").empty());
}

TEST(EventListeners, EventNamesCannotBreakOutOfTheScript) {
  EventListeners l;
  // The name would close the string, the object and the call if it were pasted in as it stands.
  l.listen("main", "a\"});alert(1);({\"", {true, ""}, 1);
  auto d = l.deliveries("main", "a\"});alert(1);({\"", "null");
  ASSERT_EQ(d.size(), 1u);
  // The quotes inside the name must appear escaped, which keeps the whole name within one string
  // literal. The lookup still works on the raw name, as the single delivery shows.
  EXPECT_NE(d[0].script.find(R"("event":"a\"});alert(1);({\"")"), std::string::npos);
}

TEST(NavigationPolicy, OnlyThePagesOwnOrigin) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // The hosts ending in ".evil", the port and the "@" form all start with the text of the real
  // origin, so what follows the origin matters: the end of the address or a slash is accepted. A
  // blob address is judged by the origin inside it.
  const Case cases[] = {
      {"stowra://localhost/index.html", true},
      {"stowra://localhost/index.html?lang=de", true},
      {"stowra://localhost", true},
      {"blob:stowra://localhost/5d1c", true},
      {"about:blank", true},
      {"stowra://localhost.evil/index.html", false},
      {"stowra://localhost:8080/index.html", false},
      {"stowra://localhost@evil.com/", false},
      {"https://stowra.app/", false},
      {"http://127.0.0.1/", false},
      {"blob:https://example.com/5d1c", false},
      {"file:///etc/passwd", false},
      {"ipc://localhost/bridge_version", false},
      {"javascript:alert(1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(navigation_allowed(c.url, "stowra://localhost"), c.allowed);
  }
}

namespace {
// Carries a path and a query, so the grants below also show that neither affects the origin check.
constexpr const char* kPage = "stowra://localhost/index.html?lang=de";
}  // namespace

TEST(PermissionPolicy, GrantsOnlyThePointerLockAndTheCameraToThePageInTheMainView) {
  using Kind = PermissionAsk::Kind;
  struct Case {
    const char* name;
    PermissionAsk ask;
    bool granted;
  };
  // The flags are audio, video and display, in that order. By default the ask comes from the main
  // view showing the page, so a row spells out only what it changes.
  auto media = [](bool audio, bool video, bool display, bool main = true, const char* url = kPage) {
    return PermissionAsk{Kind::user_media, main, url, audio, video, display};
  };
  // The camera is granted only when video is the sole device asked for; with a microphone the
  // whole request is refused, not cut down. The rule is stricter than navigation: a blob document
  // of the page and about:blank may be opened, yet neither gets the camera.
  const Case cases[] = {
      {"pointer lock for the page", {Kind::pointer_lock, true, kPage}, true},
      {"pointer lock for another view", {Kind::pointer_lock, false, kPage}, false},
      {"camera for the page", media(false, true, false), true},
      {"camera for the page's start address", media(false, true, false, true, "stowra://localhost"), true},
      {"microphone alone", media(true, false, false), false},
      {"camera with microphone", media(true, true, false), false},
      {"screen sharing", media(false, true, true), false},
      {"screen sharing without a video flag", media(false, false, true), false},
      {"no device at all", media(false, false, false), false},
      {"camera for another view", media(false, true, false, false), false},
      {"camera for another origin", media(false, true, false, true, "https://stowra.app/app/"), false},
      {"camera for a look-alike host", media(false, true, false, true, "stowra://localhost.evil/index.html"), false},
      {"camera for another port", media(false, true, false, true, "stowra://localhost:8080/index.html"), false},
      {"camera for a blob document", media(false, true, false, true, "blob:stowra://localhost/5d1c"), false},
      {"camera for a blank view", media(false, true, false, true, "about:blank"), false},
      {"camera before anything is shown", media(false, true, false, true, ""), false},
      {"any other request (geolocation, notifications…)", {Kind::other, true, kPage}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(permission_granted(c.ask, "stowra://localhost"), c.granted);
  }
}

TEST(AssetServer, ServesExactPathsWithThePolicy) {
  ShellConfig config;
  config.content_security_policy = "default-src 'self'";
  // Compares whole paths, so the test sees exactly what the server asks for. The name with a space
  // can only be found if the request path was percent-decoded first.
  config.assets = [](std::string_view path) -> std::optional<ServedAsset> {
    if (path == "/index.html") return ServedAsset{"<html>", "text/html"};
    if (path == "/a b.js") return ServedAsset{"x", "text/javascript"};
    return std::nullopt;
  };
  auto page = serve_page_request(config, "localhost", "/index.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.body, "<html>");
  EXPECT_EQ(page.content_type, "text/html");
  EXPECT_EQ(page.content_security_policy, "default-src 'self'");
  EXPECT_EQ(serve_page_request(config, "localhost", "/a%20b.js").status, 200);
  // "/" is not turned into the index page, and a different host fails even for an existing path.
  // An encoded zero byte must not cut the path down to "/index.html", and "%zz" is not a valid
  // escape. The first pair names the element type, so the rest can be bare braces.
  for (auto [host, path] : {std::pair{"localhost", "/missing"}, {"localhost", "/"}, {"elsewhere", "/index.html"},
                            {"localhost", "/index.html%00"}, {"localhost", "/index.html%zz"}}) {
    SCOPED_TRACE(path);
    auto r = serve_page_request(config, host, path);
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.content_security_policy.empty());
  }
}

TEST(PageRuntime, DefinesTheInternalsOnce) {
  auto script = page_runtime_script();
  // The event scripts call deliverEvent on this object, so the two names must stay the same here
  // and in the listener registry, or events would no longer reach the page.
  EXPECT_NE(script.find("__STOWRA_HOST__"), std::string_view::npos);
  EXPECT_NE(script.find("deliverEvent"), std::string_view::npos);
  EXPECT_NE(script.find("ipc://localhost/"), std::string_view::npos);
}

// Bodies arrive in reads of whatever size the stream gives; the joined string
// must be the same bytes whatever the read sizes and block boundaries.
TEST(BodyBlocks, JoinsReadsOfAnySizeIntoTheSameBytes) {
  constexpr std::size_t kBlock = BodyBlocks::kBlockBytes;
  struct Case {
    std::size_t size;
    std::size_t max_read;
  };
  // The sizes sit on both sides of a block edge: one byte short, exactly full, one byte over. Size
  // 0 never enters the loop and must join to an empty string, and three blocks plus five bytes
  // leaves a partly filled last block.
  const Case cases[] = {{0, 65536},          {1, 65536},         {kBlock - 1, 65536}, {kBlock, kBlock},
                        {kBlock + 1, 7919},  {3 * kBlock + 5, kBlock}, {2 * kBlock, 1 << 20}};
  for (const Case& c : cases) {
    std::string source(c.size, '\0');
    // The first term alone repeats every 256 bytes, so swapped blocks could look the same. The
    // second moves the pattern on by one every 4099 bytes: byte 0 is 0, while byte 4352, a
    // multiple of 256, is 1.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 131 + i / 4099) & 0xff);
    BodyBlocks blocks;
    std::size_t offset = 0;
    while (offset < source.size()) {
      std::span<char> room = blocks.space();
      // Stops the test at once, because an empty span would make every read zero bytes long and
      // the loop would never end.
      ASSERT_FALSE(room.empty());
      // A read is limited by the room offered, by the case's read size and by what is left of the
      // source, so it may fill only part of the span. Commit then tells how much of it counts.
      std::size_t n = std::min({room.size(), c.max_read, source.size() - offset});
      std::copy_n(source.data() + offset, n, room.data());
      blocks.commit(n);
      offset += n;
    }
    // Checked before joining, since join is called on an rvalue and uses the blocks up.
    EXPECT_EQ(blocks.size(), c.size);
    std::string joined = std::move(blocks).join();
    EXPECT_EQ(joined.size(), c.size) << c.size;
    // Compared as a plain condition so that a failure prints the short message and not megabytes
    // of raw bytes.
    EXPECT_TRUE(joined == source) << "bytes differ for size " << c.size << " read " << c.max_read;
  }
}
