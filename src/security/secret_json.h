// secret_json.h: a JSON document type whose every allocation is wiped before
// it is released, for snapshots that carry the AI key or decrypted plaintext.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/large_buffer.h"
#include "common/result.h"
#include "common/secret_wipe.h"

namespace stowra::security {

// Called after a block has been wiped and just before it is freed; lets tests
// check that released memory holds only zeros. Not for production use.
using WipeObserver = void (*)(const void* data, std::size_t bytes);
void set_wipe_observer(WipeObserver observer);
void notify_wiped(const void* data, std::size_t bytes);

template <typename T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <typename U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = ::operator new(n * sizeof(T));
    advise_large_buffer(p, n * sizeof(T));
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    wipe_bytes(p, n * sizeof(T));
    notify_wiped(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <typename U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

using SecretText = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// std::map keeps object members in ascending byte order of their names, which
// is the order every snapshot this side writes must have.
using SecretJson = nlohmann::basic_json<std::map, std::vector, SecretText, bool, std::int64_t, std::uint64_t, double,
                                        WipingAllocator>;

// Parses one JSON text (only whitespace may follow; a leading byte-order mark
// is skipped). Refuses nesting of 128 levels or more, counting the outermost
// value as level 1, and doubles out of range. A repeated member name keeps
// its last value.
std::optional<SecretJson> parse_secret_json(std::string_view text);

// Compact text with members in ascending byte order of their names, exactly
// as nlohmann's compact dump writes it; throws type_error for invalid UTF-8.
SecretText dump_secret_json(const SecretJson& value);

// A snapshot text written as dump_secret_json would write its document, with
// personalAI.settings.apiKey set to `api_key`, but straight from the text:
// no document tree is built, which for a 50 MiB snapshot of small records
// would take many times the text. A repeated member name keeps its last value,
// as parse_secret_json does. `malformed`: not JSON parse_secret_json accepts;
// `no_settings`: not an object, or personalAI or its settings not objects.
enum class SnapshotTextError { malformed, no_settings };
struct SnapshotKey {
  std::optional<SecretText> previous_key;  // the apiKey text the snapshot held
  bool previous_key_not_text = false;      // apiKey was there but not a text
};
struct RewrittenSnapshot : SnapshotKey {
  SecretText text;
};
Result<RewrittenSnapshot, SnapshotTextError> rewrite_snapshot_text(std::string_view snapshot,
                                                                   std::string_view api_key);
// The same text appended to `out`, for a reply that carries the snapshot,
// with room for `room_after` more bytes. `out` never leaves a copy behind
// when it grows, and on failure what was appended is wiped away.
Result<SnapshotKey, SnapshotTextError> append_rewritten_snapshot(std::string& out, std::string_view snapshot,
                                                                 std::string_view api_key, std::size_t room_after);

// Empties the text with nothing left behind: a buffer of its own is freed
// now (the allocator wipes it on the way), a short text kept inline is
// wiped where it stands.
inline void wipe(SecretText& s) {
  if (s.capacity() > SecretText().capacity()) {
    SecretText().swap(s);
  } else {
    wipe_bytes(s.data(), s.capacity());
    s.clear();
  }
}

}  // namespace stowra::security
