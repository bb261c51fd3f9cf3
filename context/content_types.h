// content_types.h: the content type of an embedded asset, by its extension.
#pragma once

#include <string_view>

namespace stowra::context {

// Lowercase extension match; anything unknown is served as bytes.
std::string_view content_type_for(std::string_view path);
// Script modules get a hash in the content security policy.
bool is_script_path(std::string_view path);

}  // namespace stowra::context
