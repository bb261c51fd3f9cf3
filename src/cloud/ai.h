// ai.h: the AI broker, the native gateway to the AI model service. The page
// never holds the user's key and never opens a connection to the service: the
// broker adds the key, sends through the shared transport and hands back the
// service's answer. It also serves the key check.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cloud/abort_registry.h"
#include "cloud/http.h"
#include "common/command_outcome.h"
#include "common/json.h"
#include "common/record.h"
#include "common/result.h"
#include "common/secret_wipe.h"
#include "vault/vault_state.h"

namespace stowra::cloud {

inline constexpr std::uint64_t kKeyCheckResponseCap = 65'536;

struct AIConfig {
  std::string base_url;  // the service's https origin (context::kAiOrigin), no trailing slash
  std::chrono::nanoseconds info_timeout = std::chrono::seconds(20);  // model list and key check
  std::chrono::nanoseconds chat_timeout = std::chrono::seconds(90);
  std::size_t max_request_bytes = 4'194'304;
  std::size_t max_response_bytes = 2'500'000;
};

// Reads the stored AI key for a provider. It may block on the keychain, so
// the broker runs it on the blocking pool only.
using AIKeyLoader = std::function<Result<SecretString, CommandError>(std::string_view provider)>;

// The loader setup gives the broker: read_ai_key on the vault state, its
// failures turned into their error codes.
AIKeyLoader vault_key_loader(std::shared_ptr<vault::VaultState> vault);

// A response whose body is one JSON text; the status is not judged here.
struct AIResponse {
  std::uint16_t status = 0;
  Json body;
};

// The request records, decoded strictly by the command edge.
struct AIModelsRequest {
  std::string provider;
  std::string request_id;
  static constexpr auto fields() {
    return std::tuple{field("provider", &AIModelsRequest::provider), field("requestId", &AIModelsRequest::request_id)};
  }
};

struct AIChatRequest {
  std::string provider;
  std::string request_id;
  std::string kind;
  std::map<std::string, Json> body;  // a JSON object: anything else fails decoding
  static constexpr auto fields() {
    return std::tuple{field("provider", &AIChatRequest::provider), field("requestId", &AIChatRequest::request_id),
                      field("kind", &AIChatRequest::kind), field("body", &AIChatRequest::body)};
  }
};

struct AIAbortRequest {
  std::string request_id;
  static constexpr auto fields() { return std::tuple{field("requestId", &AIAbortRequest::request_id)}; }
};

struct CredentialCheckRequest {
  std::string provider;
  std::string request_id;
  static constexpr auto fields() {
    return std::tuple{field("provider", &CredentialCheckRequest::provider),
                      field("requestId", &CredentialCheckRequest::request_id)};
  }
};

// The managed state of the AI side. Everything but the abort registry is
// fixed for the life of the process.
class AIBroker {
 public:
  AIBroker(AIConfig config, BrokerHttpClient transport, AIKeyLoader load_key)
      : config_(std::move(config)), transport_(std::move(transport)), load_key_(std::move(load_key)) {}
  AIBroker(const AIBroker&) = delete;
  AIBroker& operator=(const AIBroker&) = delete;

  const AIConfig& config() const { return config_; }
  AbortRegistry& aborts() { return aborts_; }

  // The key load raced against the request's abort signal: the key, the
  // loader's error, `aborted`, or `internal` when the load ended without a
  // result. A key read after an abort is wiped unused.
  Result<SecretString, CommandError> race_abort(std::string_view provider, const AbortRegistration& registration,
                                                const BlockingRunner& run_blocking) const;

  // One exchange: transport failures become their codes, an empty or non-JSON
  // body is `malformed_response`, anything else is the response.
  Result<AIResponse, CommandError> send_and_read(BrokerHttpRequest request, std::stop_token abort) const;

  // The command bodies after decoding. Success values are the AI reply value
  // {status, body, cost}; an abort is the error `aborted`.
  Result<Json, CommandError> models(const AIModelsRequest& request);
  Result<Json, CommandError> chat(const AIChatRequest& request, const BlockingRunner& run_blocking);
  void abort(const AIAbortRequest& request) { aborts_.cancel(request.request_id); }
  // The key check: success when the service takes the key as an ordinary one.
  Result<Unit, CommandError> check_key(const CredentialCheckRequest& request, const BlockingRunner& run_blocking);

 private:
  AIConfig config_;
  BrokerHttpClient transport_;
  AIKeyLoader load_key_;
  AbortRegistry aborts_;
};

// The AI reply value, members in order: status, body, cost (null when absent
// or not finite).
Json ai_reply_value(const AIResponse& response, std::optional<double> cost);

// How the key check judges the service's answer: nullopt for a good key.
std::optional<ErrorCode> judge_key_answer(const AIResponse& response);

}  // namespace stowra::cloud
