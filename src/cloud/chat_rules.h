// chat_rules.h: the one chat completion shape the shell will send. The page
// picks the model, messages, token limit, price caps, answer schema and
// temperature; everything else is forbidden or pinned.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace stowra::cloud {

enum class ChatBodyRefusal {
  invalid_request,    // a rule of the body is broken
  request_too_large,  // the text to send is longer than the limit
};

// Tests every rule in order, then returns the text to send: a copy of the body
// with "stream": false, compact, members in ascending byte order of their names.
Result<std::string, ChatBodyRefusal> prepare_chat_body(const Json& body, std::size_t max_bytes);

// The charged cost: `usage.cost` when it is a finite number not below zero.
std::optional<double> chat_cost(const Json& response_body);

}  // namespace stowra::cloud
