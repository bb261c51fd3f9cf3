// Linked only into stowra-foreign-contract: a host that reports a contract of
// another major version, which the page must refuse.
#include "host/host_contract.h"

namespace stowra::host {

std::string_view reported_host_contract() { return "2.0.0"; }

}  // namespace stowra::host
