// http_testing.h: the transport's test seam. Only test executables link it:
// a client that trusts the given test CA instead of the system store and
// ignores proxies named in the environment.
#pragma once

#include <string>
#include <string_view>

#include "cloud/http.h"

namespace stowra::testing {

cloud::BrokerHttpClient build_test_http_client(const std::string& trusted_ca_pem,
                                               std::string_view version = "0.22.0");

}  // namespace stowra::testing
