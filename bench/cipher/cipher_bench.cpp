// cipher_bench: PBKDF2 at 600,000 iterations natively (the derivation the
// cipher runs), and opening plus sealing a 50 MiB snapshot; prints the native
// figures as JSON members.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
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
  return 0;
}
