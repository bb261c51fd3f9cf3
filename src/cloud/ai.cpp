// ai.cpp: the AI broker's request steps. Each command checks its arguments,
// registers its id, loads the key only when the request needs it, sends, and
// releases the key and the registration on every path.
#include "cloud/ai.h"

#include <cmath>

#include "cloud/chat_rules.h"
#include "cloud/uuid_text.h"
#include "vault/ai_key.h"
#include "vault/vault_commands.h"

namespace stowra::cloud {
namespace {


// Builds "Bearer <key>" in one buffer that wipes itself, with no temporary
// copies of the key left behind.
std::string bearer(const SecretString& key) {
  std::string value;
  value.reserve(7 + key.view().size());
  value += "Bearer ";
  value += key.view();
  return value;
}

BrokerHttpRequest get_request(const AIConfig& config, std::string_view path, std::uint64_t cap) {
  BrokerHttpRequest request;
  request.method = "GET";
  request.url = config.base_url + std::string(path);
  request.headers.emplace_back("accept", "application/json");
  request.time_limit = config.info_timeout;
  request.response_cap = cap;
  return request;
}

bool is_exactly_true(const Json& object, const char* name) {
  auto it = object.find(name);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

AIKeyLoader vault_key_loader(std::shared_ptr<vault::VaultState> vault) {
  return [vault = std::move(vault)](std::string_view provider) -> Result<SecretString, CommandError> {
    auto key = vault::read_ai_key(*vault, provider);
    if (!key) return fail(vault::ai_key_error_to_command_error(key.error()));
    return std::move(*key);
  };
}


Json ai_reply_value(const AIResponse& response, std::optional<double> cost) {
  Json value = Json::object();
  value["status"] = response.status;
  value["body"] = response.body;
  if (cost && std::isfinite(*cost)) {
    value["cost"] = *cost;
  } else {
    value["cost"] = nullptr;
  }
  return value;
}

std::optional<ErrorCode> judge_key_answer(const AIResponse& response) {
  if (response.status >= 200 && response.status <= 299) {
    auto data = response.body.is_object() ? response.body.find("data") : response.body.end();
    if (!response.body.is_object() || data == response.body.end() || !data->is_object())
      return ErrorCode::credential_invalid;
    // Keys that administer an account are refused like keys the service rejects.
    if (is_exactly_true(*data, "is_management_key") || is_exactly_true(*data, "is_provisioning_key"))
      return ErrorCode::credential_invalid;
    return std::nullopt;
  }
  switch (response.status) {
    case 401:
    case 403:
      return ErrorCode::credential_invalid;
    case 429:
      return ErrorCode::ai_limit;
    default:
      return ErrorCode::network;
  }
}

Result<SecretString, CommandError> AIBroker::race_abort(std::string_view provider,
                                                        const AbortRegistration& registration,
                                                        const BlockingRunner& run_blocking) const {
  using Loaded = Result<SecretString, CommandError>;
  auto outcome = run_blocking_against_abort<Loaded>(run_blocking, registration.signal(),
                                                    [load = load_key_, provider = std::string(provider)] {
                                                      return load(provider);
                                                    });
  if (auto* ended = std::get_if<RaceEnd>(&outcome))
    return fail(CommandError(*ended == RaceEnd::aborted ? ErrorCode::aborted : ErrorCode::internal));
  return std::move(std::get<Loaded>(outcome));
}

Result<AIResponse, CommandError> AIBroker::send_and_read(BrokerHttpRequest request, std::stop_token abort) const {
  auto sent = transport_.send(std::move(request), std::move(abort));
  if (!sent) return fail(transport_error_code(sent.error()));
  if (sent->body.empty()) return fail(CommandError(ErrorCode::malformed_response));
  auto body = read_strict_json(sent->body);
  if (!body) return fail(CommandError(ErrorCode::malformed_response));
  return AIResponse{sent->status, std::move(*body)};
}

Result<Json, CommandError> AIBroker::models(const AIModelsRequest& request) {
  if (request.provider != vault::kOpenRouterProvider || !is_canonical_uuid(request.request_id))
    return fail(CommandError(ErrorCode::invalid_request));
  auto registration = aborts_.register_request(request.request_id);
  if (!registration) return fail(CommandError(ErrorCode::ai_busy));
  // The model list is public: the key is neither loaded nor sent.
  auto response = send_and_read(get_request(config_, "/api/v1/models", config_.max_response_bytes),
                                registration->signal());
  if (!response) return fail(response.error());
  return ai_reply_value(*response, std::nullopt);
}

Result<Json, CommandError> AIBroker::chat(const AIChatRequest& request, const BlockingRunner& run_blocking) {
  if (request.provider != vault::kOpenRouterProvider || (request.kind != "dialogue" && request.kind != "document"))
    return fail(CommandError(ErrorCode::invalid_request));
  Json body = Json::object();
  for (const auto& [name, value] : request.body) body[name] = value;
  // The body rules and the size come before the id: an invalid body is
  // refused even under an id already in flight, and costs no key load.
  auto text = prepare_chat_body(body, config_.max_request_bytes);
  if (!text) {
    return fail(CommandError(text.error() == ChatBodyRefusal::request_too_large ? ErrorCode::request_too_large
                                                                                : ErrorCode::invalid_request));
  }
  if (!is_canonical_uuid(request.request_id)) return fail(CommandError(ErrorCode::invalid_request));
  auto registration = aborts_.register_request(request.request_id);
  if (!registration) return fail(CommandError(ErrorCode::ai_busy));

  auto key = race_abort(vault::kOpenRouterProvider, *registration, run_blocking);
  if (!key) return fail(key.error());
  BrokerHttpRequest sent;
  sent.method = "POST";
  sent.url = config_.base_url + "/api/v1/chat/completions";
  sent.headers.emplace_back("accept", "application/json");
  sent.headers.emplace_back("content-type", "application/json");
  sent.headers.emplace_back("authorization", bearer(*key));
  sent.body = std::move(*text);
  sent.time_limit = config_.chat_timeout;
  sent.response_cap = config_.max_response_bytes;
  auto response = send_and_read(std::move(sent), registration->signal());
  if (!response) return fail(response.error());
  return ai_reply_value(*response, chat_cost(response->body));
}

Result<Unit, CommandError> AIBroker::check_key(const CredentialCheckRequest& request,
                                               const BlockingRunner& run_blocking) {
  if (request.provider != vault::kOpenRouterProvider || !is_canonical_uuid(request.request_id))
    return fail(CommandError(ErrorCode::invalid_request));
  auto registration = aborts_.register_request(request.request_id);
  if (!registration) return fail(CommandError(ErrorCode::ai_busy));
  auto key = race_abort(vault::kOpenRouterProvider, *registration, run_blocking);
  if (!key) return fail(key.error());
  BrokerHttpRequest sent = get_request(config_, "/api/v1/key", kKeyCheckResponseCap);
  sent.headers.emplace_back("authorization", bearer(*key));
  auto response = send_and_read(std::move(sent), registration->signal());
  if (!response) return fail(response.error());
  if (auto refused = judge_key_answer(*response)) return fail(CommandError(*refused));
  return Unit{};
}

}  // namespace stowra::cloud
