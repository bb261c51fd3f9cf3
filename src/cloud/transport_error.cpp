// transport_error.cpp: the one place a transport failure becomes a
// CommandError, for both brokers.
#include "cloud/http.h"

#include "common/kind_table.h"

namespace stowra::cloud {
namespace {

struct Translation {
  TransportErrorKind kind;
  ErrorCode code;
};
constexpr Translation kTranslations[] = {
    {TransportErrorKind::network, ErrorCode::network},
    {TransportErrorKind::timeout, ErrorCode::timeout},
    {TransportErrorKind::aborted, ErrorCode::aborted},
    {TransportErrorKind::redirect_refused, ErrorCode::redirect_refused},
    {TransportErrorKind::response_too_large, ErrorCode::response_too_large},
    {TransportErrorKind::insecure_transport, ErrorCode::insecure_transport},
    {TransportErrorKind::internal, ErrorCode::internal},
};
static_assert(std::size(kTranslations) == kTransportErrorKindCount);
static_assert(rows_in_kind_order(kTranslations));

}  // namespace

CommandError transport_error_code(const TransportError& error) {
  CommandError out(kTranslations[static_cast<std::size_t>(error.kind)].code);
  if (error.kind == TransportErrorKind::internal) out.message = error.text;
  return out;
}

}  // namespace stowra::cloud
