// http_testing.cpp: builds the test client from the transport's settings.
#include "support/http_testing.h"

#include "cloud/http_client_settings.h"

namespace stowra::testing {

cloud::BrokerHttpClient build_test_http_client(const std::string& trusted_ca_pem, std::string_view user_agent) {
  cloud::detail::HttpClientSettings settings;
  settings.user_agent = std::string(user_agent);
  settings.trusted_ca_pem = trusted_ca_pem;
  settings.use_environment_proxies = false;
  return cloud::detail::build_http_client_with(settings);
}

}  // namespace stowra::testing
