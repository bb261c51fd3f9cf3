// text_request.h: the secret commands' request records read from the body's
// text. The one large member (the snapshot or the envelope) stays a view of
// that text, so a 50 MiB snapshot of small records is never held as a
// document tree; the record around it is decoded exactly as decode_input
// decodes it, with the same checks and the same refusals.
#pragma once

#include <optional>
#include <string_view>

#include "common/command.h"

namespace stowra::security {

namespace text_request_detail {
// The body as a document in which the value of input's member `large` (or
// the first element of an input given as an array) is a small stand-in of
// the same JSON type, its text put in `large_text`. A body the quick check
// does not settle is read whole, as before, and `large_text` stays empty.
Result<Json, Reply> input_document(const Context& ctx, std::string_view large,
                                   std::optional<std::string_view>& large_text);
void wipe_strings(Json& value);
}  // namespace text_request_detail

template <class T>
Result<T, Reply> decode_text_input(const Context& ctx, std::string_view large,
                                   std::optional<std::string_view>& large_text) {
  auto doc = text_request_detail::input_document(ctx, large, large_text);
  if (!doc) return fail(std::move(doc.error()));
  // The record holds the password: the document's copy is wiped.
  struct Wiped {
    Json& doc;
    ~Wiped() { text_request_detail::wipe_strings(doc); }
  } wiped{*doc};
  if (!doc->is_object()) return fail(command_detail::missing_input(ctx));
  auto input = doc->find("input");
  if (input == doc->end()) return fail(command_detail::missing_input(ctx));
  auto decoded = decode_json<T>(*input);
  if (!decoded) return fail(command_detail::invalid_args(ctx, decoded.error().message));
  return std::move(*decoded);
}

}  // namespace stowra::security
