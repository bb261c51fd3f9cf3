// http_client_settings.h: how a live client is configured. Production code
// builds it only through build_broker_http_client; the test support library
// and the automation build's loopback service origins use it to trust a test
// certificate authority. Not for other callers.
#pragma once

#include <optional>
#include <string>

#include "cloud/http.h"

namespace stowra::cloud::detail {

struct HttpClientSettings {
  std::string user_agent;
  // PEM certificates of a test authority (tests and automation runs only).
  std::optional<std::string> trusted_ca_pem;
  // Loopback test servers must not be reached through a proxy from the
  // environment of whoever runs the tests.
  bool use_environment_proxies = true;
};

BrokerHttpClient build_http_client_with(const HttpClientSettings& settings);

}  // namespace stowra::cloud::detail
