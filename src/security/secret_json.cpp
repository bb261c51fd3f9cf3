// secret_json.cpp: parsing with a depth bound and compact writing of SecretJson.
#include "security/secret_json.h"

#include <atomic>

namespace stowra::security {
namespace {
std::atomic<WipeObserver> g_observer{nullptr};

constexpr int kMaxDepth = 128;

struct TooDeep {};
}  // namespace

void set_wipe_observer(WipeObserver observer) { g_observer.store(observer); }

void notify_wiped(const void* data, std::size_t bytes) {
  if (auto observer = g_observer.load()) observer(data, bytes);
}

std::optional<SecretJson> parse_secret_json(std::string_view text) {
  // The callback sees the nesting depth before a container opens (0 for the
  // outermost), so a container at depth 127 would be level 128.
  auto bound = [](int depth, SecretJson::parse_event_t event, SecretJson&) {
    if ((event == SecretJson::parse_event_t::object_start || event == SecretJson::parse_event_t::array_start) &&
        depth >= kMaxDepth - 1)
      throw TooDeep{};
    return true;
  };
  try {
    SecretJson value = SecretJson::parse(text.begin(), text.end(), bound, /*allow_exceptions=*/true);
    return value;
  } catch (const TooDeep&) {
    return std::nullopt;
  } catch (const SecretJson::exception&) {
    return std::nullopt;
  }
}

SecretText dump_secret_json(const SecretJson& value) {
  // error_handler strict: invalid UTF-8 in a text cannot have come from the
  // parser, which already refused it.
  return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::strict);
}

}  // namespace stowra::security
