// http_testing.h: the transport's test seam. Only test executables link it:
// a client that trusts the given test CA instead of the system store and
// ignores proxies named in the environment.
#pragma once

#include <string>
#include <string_view>

#include "cloud/http.h"

namespace stowra::testing {

inline constexpr std::string_view kTestUserAgent = "Stowra-Desktop/0.22.0 (linux; test)";

cloud::BrokerHttpClient build_test_http_client(const std::string& trusted_ca_pem,
                                               std::string_view user_agent = kTestUserAgent);

}  // namespace stowra::testing
