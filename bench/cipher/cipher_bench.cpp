// cipher_bench: PBKDF2 at 600,000 iterations natively (the derivation the
// cipher runs), and opening plus sealing a 50 MiB snapshot; prints the native
// figures as JSON members. With "small-records": a 50 MiB snapshot of small
// placement records sealed and opened through the secret commands.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "security/commands.h"
#include "security/envelope_cipher.h"
#include "security/pbkdf2.h"
#include "security/secret_staging.h"
#include "vault/ai_key.h"
#include "vault/vault_state.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double median_ms(int runs, F&& fn) {
  fn();  // warm-up
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    fn();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// The commands as the bridge runs them: the dispatcher's own call path, a
// memory vault holding the key, and the reply body handed back.
class CommandRun {
 public:
  CommandRun() : services_{states_, events_, [this]() -> stowra::Runtime& { return runtime_; }} {
    stowra::vault::VaultConfig config;
    config.service = "com.stowra.cargo.desktop";
    config.platform_store = false;
    vault_ = &states_.emplace<stowra::vault::VaultState>(std::make_shared<stowra::vault::VaultCore>(config));
    states_.emplace<stowra::security::SecretStaging>();
  }
  stowra::vault::VaultState& vault() { return *vault_; }

  std::string call(const std::string& name, std::string body) {
    stowra::Handler handler = nullptr;
    for (const auto& entry : stowra::security::secret_commands())
      if (entry.name == name) handler = entry.handler;
    std::string reply;
    stowra::app::OnceResponder once(std::make_unique<Keep>(reply));
    stowra::app::run_call(stowra::app::Route{stowra::app::find_command(name), handler},
                          stowra::BridgeCall{name, "application/json", std::move(body), "main"}, once, services_);
    return reply;
  }

 private:
  struct Keep final : stowra::Responder {
    explicit Keep(std::string& out) : out_(out) {}
    void respond(stowra::BridgeReply reply) override { out_ = std::move(reply.body); }
    std::string& out_;
  };
  struct Quiet final : stowra::EventEmitter {
    void emit(std::string_view, std::string_view, std::string) override {}
  };
  stowra::StateRegistry states_;
  Quiet events_;
  stowra::Runtime runtime_{stowra::RuntimeOptions{.workers = 1, .max_blocking_threads = 2}};
  stowra::CommandServices services_;
  stowra::vault::VaultState* vault_ = nullptr;
};

// A snapshot of close to 50 MiB made of small placement records, as the page
// writes them, sealed through secret_encode and opened through secret_stage.
// Run in a process of its own, so that its peak memory is its own.
int small_records() {
  using namespace stowra::security;
  const char* password = "benchmark password";
  CommandRun run;
  const std::string key = "sk-or-v1-benchmarkbenchmarkbenchmark";
  if (!stowra::vault::set_ai_key(run.vault(), "openrouter", key, false)) return 1;
  const std::string record =
      R"({"unitId":"row-0012:3","cargoId":"row-0012","instance":3,"container":0,"x":1234.5,"y":0,"z":45.25,"length":20,"width":20,"height":20,"step":1})";
  auto encode_body = [&] {
    std::string body = R"({"input":{"snapshot":{"personalAI":{"settings":{"apiKey":""}},"workspace":{"placements":[)";
    body.reserve(kMaxPlaintextBytes + 256);
    while (body.size() + record.size() + 512 < kMaxPlaintextBytes) {
      body += record;
      body += ',';
    }
    body.back() = ']';
    body += R"(}},"password":")";
    body += password;
    body += R"("}})";
    return body;
  };
  double ms = median_ms(5, [&] {
    std::string sealed = run.call("secret_encode", encode_body());
    // The envelope's JSON text goes on as it stands into the next request.
    constexpr std::string_view kHead = R"({"ok":true,"value":{"envelope":)";
    constexpr std::string_view kTail = R"(,"includesSecrets":true}})";
    if (!sealed.starts_with(kHead) || !sealed.ends_with(kTail)) std::abort();
    std::string body = R"({"input":{"envelope":)";
    body.reserve(sealed.size() + 128);
    body.append(sealed, kHead.size(), sealed.size() - kHead.size() - kTail.size());
    std::string().swap(sealed);
    body += R"(,"password":")";
    body += password;
    body += R"(","rememberKey":"discard"}})";
    std::string opened = run.call("secret_stage", std::move(body));
    if (!opened.starts_with(R"({"ok":true,"value":{"stageId":null,"snapshot":{"personalAI")")) std::abort();
  });
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\"openSealSmallRecords50MiBMs\":%.1f,\"smallRecordsPeakRssBytes\":%ld", ms, usage.ru_maxrss * 1024L);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "small-records") return small_records();
  using namespace stowra::security;
  const char* password = "benchmark password";
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> key{};
  double pbkdf2 = median_ms(5, [&] { pbkdf2_hmac_sha256(password, salt, kKdfIterations, key); });

  // A snapshot whose compact text is close to the 50 MiB plaintext limit.
  SecretJson snapshot = *parse_secret_json(R"({"personalAI":{"settings":{"apiKey":""}},"workspace":{}})");
  SecretText filler(kMaxPlaintextBytes - 1024, 'x');
  snapshot["workspace"]["notes"] = std::move(filler);
  const std::string key_text = "sk-or-v1-benchmarkbenchmarkbenchmark";
  double open_seal = median_ms(5, [&] {
    auto sealed = seal_workspace_envelope(snapshot, password, key_text);
    auto opened = open_workspace_envelope(*sealed, password);
    if (!opened) std::abort();
  });

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\"pbkdf2NativeMs\":%.1f,\"openSeal50MiBMs\":%.1f,\"peakRssBytes\":%ld", pbkdf2, open_seal,
              usage.ru_maxrss * 1024L);
  std::fflush(stdout);

  return 0;
}
