// cipher_bench: PBKDF2 at 600,000 iterations natively (the derivation the
// cipher runs), and opening plus sealing a 50 MiB snapshot; prints the native
// figures as JSON members.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "security/envelope_cipher.h"
#include "security/pbkdf2.h"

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

}  // namespace

int main() {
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

  // For the log only, after the figures above are taken: a snapshot of the
  // same size made of many small placement records, as real workspaces are.
  // It shows what the document tree costs beside the text.
  std::string text = R"({"personalAI":{"settings":{"apiKey":""}},"workspace":{"placements":[)";
  const std::string record = R"({"id":"u-0000000","row":"r-0012","x":1234.5,"y":0,"z":45.25,"orientation":"xyz:+++"})";
  while (text.size() + record.size() + 8 < kMaxPlaintextBytes - 1024) text += record + ",";
  text.back() = ']';
  text += "}}";
  SecretJson records = *parse_secret_json(text);
  double records_ms = median_ms(3, [&] {
    auto sealed = seal_workspace_envelope(records, password, key_text);
    auto opened = open_workspace_envelope(*sealed, password);
    if (!opened) std::abort();
  });
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "small records, %zu bytes of text: open plus seal %.1f ms, peak memory %ld bytes\n",
               text.size(), records_ms, usage.ru_maxrss * 1024L);
  return 0;
}
