// secret_json.cpp: reading SecretJson from the file module's validating
// scanner and writing it compactly. Snapshots are up to 50 MiB: every text is
// allocated once at its final size (no regrowth leaves copies behind to wipe)
// and the written text is sized before it is written.
#include "security/secret_json.h"

#include <atomic>
#include <array>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <type_traits>

#include "common/json_escape.h"
#include "common/json_scan.h"

namespace stowra::security {
namespace {
std::atomic<WipeObserver> g_observer{nullptr};

// Objects and arrays nested 128 levels deep or more are refused.
constexpr std::size_t kMaxNesting = 127;

using Object = SecretJson::object_t;
using Array = SecretJson::array_t;

// Numbers as the document type's own reader classifies them: integers
// without sign as unsigned, with sign as signed, anything else (and integers
// out of range) as doubles; a double out of range is refused.
std::optional<SecretJson> number_value(const JsonNumber& n) {
  const char* first = n.raw.data();
  const char* last = first + n.raw.size();
  if (n.integer) {
    if (n.negative) {
      std::int64_t v = 0;
      if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last) return SecretJson(v);
    } else {
      std::uint64_t v = 0;
      if (auto r = std::from_chars(first, last, v); r.ec == std::errc() && r.ptr == last) return SecretJson(v);
    }
  }
  double v = 0;
  auto r = std::from_chars(first, last, v);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow rounds to the nearest representable value, as strtod does.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    if (c_locale == locale_t{}) return std::nullopt;
    SecretText copy(first, last);
    v = strtod_l(copy.c_str(), nullptr, c_locale);
    wipe(copy);
  } else if (r.ec != std::errc() || r.ptr != last) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return SecretJson(v);
}

// Builds the document from the scanner's events. Containers on the stack
// stay put: a parent gains no member while its newest child is open.
class Builder {
 public:
  ~Builder() { wipe(key_); }

  SecretJson root;

  bool begin_object() { return open(SecretJson::value_t::object); }
  bool begin_array() { return open(SecretJson::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(JsonText k) {
    key_.clear();
    key_.reserve(k.raw.size());
    append_decoded_json_text(k, key_);
    return true;
  }
  bool text(JsonText t) {
    SecretText value;
    value.reserve(t.raw.size());
    append_decoded_json_text(t, value);
    place(SecretJson(std::move(value)));
    wipe(value);  // a short text stays behind in the moved-from inline buffer
    return true;
  }
  bool number(JsonNumber n) {
    auto value = number_value(n);
    if (!value) return false;
    place(std::move(*value));
    return true;
  }
  bool boolean(bool b) {
    place(SecretJson(b));
    return true;
  }
  bool null() {
    place(SecretJson(nullptr));
    return true;
  }

 private:
  std::vector<SecretJson*> stack_;
  SecretText key_;

  bool open(SecretJson::value_t kind) {
    stack_.push_back(place(SecretJson(kind)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  // A repeated member name keeps its last value.
  SecretJson* place(SecretJson&& value) {
    if (stack_.empty()) {
      root = std::move(value);
      return &root;
    }
    SecretJson& parent = *stack_.back();
    if (parent.is_array()) {
      auto& array = parent.get_ref<Array&>();
      array.push_back(std::move(value));
      return &array.back();
    }
    auto& object = parent.get_ref<Object&>();
    auto found = object.find(key_);
    if (found != object.end()) {
      found->second = std::move(value);
      return &found->second;
    }
    return &object.emplace(key_, std::move(value)).first->second;
  }
};

[[noreturn]] void invalid_utf8() {
  throw nlohmann::detail::type_error::create(316, "invalid UTF-8 byte in a text", static_cast<const SecretJson*>(nullptr));
}

// Writes at the end of a text through a pointer: the text is opened to its
// whole capacity, written, and cut to what was written by finish(). Growing
// copies the text to a larger buffer and wipes the old one, so a secret
// leaves no copy in freed memory whatever the string's allocator.
template <class String>
class TextCursor {
 public:
  explicit TextCursor(String& s) : s_(s) { open(s.size()); }
  TextCursor(const TextCursor&) = delete;
  TextCursor& operator=(const TextCursor&) = delete;

  void append(const char* data, std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
    std::memcpy(at_, data, n);
    at_ += n;
  }
  TextCursor& operator+=(char c) {
    if (at_ == end_) grow(1);
    *at_++ = c;
    return *this;
  }
  TextCursor& operator+=(std::string_view text) {
    append(text.data(), text.size());
    return *this;
  }
  void finish() { s_.resize(static_cast<std::size_t>(at_ - s_.data())); }

 private:
  String& s_;
  char* at_ = nullptr;
  char* end_ = nullptr;

  void open(std::size_t used) {
    s_.resize(s_.capacity());
    at_ = s_.data() + used;
    end_ = s_.data() + s_.size();
  }
  [[gnu::noinline]] void grow(std::size_t n) {
    const std::size_t used = static_cast<std::size_t>(at_ - s_.data());
    const std::size_t wanted = std::max(s_.capacity() * 2, used + n);
    s_.resize(used);
    if constexpr (std::is_same_v<String, std::string>) {
      reserve_wiped(s_, wanted);
    } else {
      s_.reserve(wanted);  // the allocator wipes the old buffer
    }
    open(used);
  }
};

// Writes the compact form the document type's own writer produces (ASCII
// not forced, invalid UTF-8 refused), sizing it first.
template <class Out>
class BasicWriter {
 public:
  static std::size_t size_of(const SecretJson& v) {
    switch (v.type()) {
      case SecretJson::value_t::object: {
        const auto& object = v.get_ref<const Object&>();
        std::size_t n = 2 + (object.empty() ? 0 : object.size() - 1);  // braces and commas
        for (const auto& [name, member] : object) n += text_size(name) + 1 + size_of(member);
        return n;
      }
      case SecretJson::value_t::array: {
        const auto& array = v.get_ref<const Array&>();
        std::size_t n = 2 + (array.empty() ? 0 : array.size() - 1);
        for (const auto& element : array) n += size_of(element);
        return n;
      }
      case SecretJson::value_t::string: return text_size(v.get_ref<const SecretText&>());
      case SecretJson::value_t::number_float: {
        std::array<char, 64> buffer;
        return float_text(v.get<double>(), buffer).size();
      }
      case SecretJson::value_t::number_integer:
      case SecretJson::value_t::number_unsigned: {
        std::array<char, 24> buffer;
        return integer_text(v, buffer).size();
      }
      case SecretJson::value_t::boolean: return v.get<bool>() ? 4 : 5;
      case SecretJson::value_t::null: return 4;
      default: return v.dump().size();
    }
  }

  explicit BasicWriter(Out& out) : out_(out) {}

  void write(const SecretJson& v) {
    switch (v.type()) {
      case SecretJson::value_t::object: {
        out_ += '{';
        bool first = true;
        for (const auto& [name, member] : v.get_ref<const Object&>()) {
          if (!first) out_ += ',';
          first = false;
          write_text(std::string_view(name.data(), name.size()));
          out_ += ':';
          write(member);
        }
        out_ += '}';
        return;
      }
      case SecretJson::value_t::array: {
        out_ += '[';
        bool first = true;
        for (const auto& element : v.get_ref<const Array&>()) {
          if (!first) out_ += ',';
          first = false;
          write(element);
        }
        out_ += ']';
        return;
      }
      case SecretJson::value_t::string: {
        const auto& text = v.get_ref<const SecretText&>();
        write_text(std::string_view(text.data(), text.size()));
        return;
      }
      case SecretJson::value_t::number_float: {
        std::array<char, 64> buffer;
        out_ += float_text(v.get<double>(), buffer);
        return;
      }
      case SecretJson::value_t::number_integer:
      case SecretJson::value_t::number_unsigned: {
        std::array<char, 24> buffer;
        out_ += integer_text(v, buffer);
        return;
      }
      case SecretJson::value_t::boolean: out_ += v.get<bool>() ? "true" : "false"; return;
      case SecretJson::value_t::null: out_ += "null"; return;
      default: {
        SecretText other = v.dump();
        out_ += std::string_view(other.data(), other.size());
        wipe(other);
      }
    }
  }

  static std::string_view float_text(double x, std::array<char, 64>& buffer) {
    if (!std::isfinite(x)) return "null";
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
  }

  static std::string_view integer_text(const SecretJson& v, std::array<char, 24>& buffer) {
    auto r = v.is_number_unsigned() ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), v.get<std::uint64_t>())
                                    : std::to_chars(buffer.data(), buffer.data() + buffer.size(), v.get<std::int64_t>());
    return {buffer.data(), static_cast<std::size_t>(r.ptr - buffer.data())};
  }

  // Quoted and escaped size; checks the UTF-8 on the way.
  static std::size_t text_size(const SecretText& s) {
    const std::string_view text(s.data(), s.size());
    std::size_t n = 2;
    for (std::size_t i = 0; i < text.size();) {
      auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        n += kJsonEscapedSizes[byte];
        ++i;
        continue;
      }
      std::size_t length = json_scan_detail::utf8_sequence_length(text, i);
      if (length == 0) invalid_utf8();
      n += length;
      i += length;
    }
    return n;
  }

  void write_text(std::string_view s) { append_json_string(out_, s); }

 private:
  Out& out_;
};
using Writer = BasicWriter<SecretText>;

// Writes snapshot text the scanner accepted, one value at a time. Each
// object's members are listed first (names and where their values stand),
// then written in name order; a nested value is found again from its place,
// so only the members of the objects open at a time are held. Every byte goes
// to `out` through a TextCursor; finish() ends the text.
template <class String>
class SnapshotRewriter {
 public:
  enum class Place { other, root, personal_ai, settings };

  SnapshotRewriter(std::string_view text, std::string_view api_key, String& out, SnapshotKey& found)
      : s_(text), key_(api_key), out_(out), found_(found) {
    levels_.reserve(kMaxNesting + 1);  // a list stays put while the objects inside it are written
  }

  bool settings_seen = false;
  void finish() { out_.finish(); }

  // Writes the value at `pos`; false for a number the document type refuses.
  bool value(std::size_t& pos, Place place) {
    switch (s_[pos]) {
      case '{': return object(pos, place);
      case '[': return array(pos);
      case '"': {
        ++pos;
        JsonText t;
        json_scan_detail::scan_text(s_, pos, t);
        write_text(t);
        return true;
      }
      case 't': return literal(pos, "true");
      case 'f': return literal(pos, "false");
      case 'n': return literal(pos, "null");
      default: return number(pos);
    }
  }

 private:
  struct Member {
    std::string_view raw;  // the name as it stands, when it holds no escape
    SecretText decoded;    // the name, when it does
    bool escaped = false;
    std::size_t value_at = 0;
    std::string_view name() const { return escaped ? std::string_view(decoded.data(), decoded.size()) : raw; }
  };

  std::string_view s_;
  std::string_view key_;
  TextCursor<String> out_;
  SnapshotKey& found_;
  // The member lists of the objects open at a time, one per depth, kept for
  // the next object at that depth so each object does not allocate its own.
  std::vector<std::vector<Member>> levels_;
  std::size_t depth_ = 0;

  void white(std::size_t& pos) const { json_scan_detail::skip_white_space(s_, pos); }

  bool literal(std::size_t& pos, std::string_view word) {
    out_ += word;
    pos += word.size();
    return true;
  }

  // An integer the document type holds exactly is written as it stands: no
  // sign of zero, no leading zeros, and few enough digits for 64 bits. Any
  // other number is read and written again.
  bool number(std::size_t& pos) {
    JsonNumber n;
    json_scan_detail::scan_number(s_, pos, n);
    if (n.integer && n.raw.size() <= 19 && n.raw != "-0") {
      out_ += n.raw;
      return true;
    }
    auto number = number_value(n);
    if (!number) return false;
    BasicWriter<TextCursor<String>>(out_).write(*number);
    return true;
  }

  // A text without escapes is written as it stands: it can hold nothing the
  // writer would escape. Any other is decoded and written again.
  void write_text(const JsonText& t) {
    if (!t.escaped) {
      out_ += '"';
      out_ += t.raw;
      out_ += '"';
      return;
    }
    SecretText decoded;
    decoded.reserve(t.raw.size());
    append_decoded_json_text(t, decoded);
    BasicWriter<TextCursor<String>>(out_).write_text(std::string_view(decoded.data(), decoded.size()));
    wipe(decoded);
  }

  bool array(std::size_t& pos) {
    out_ += '[';
    ++pos;
    white(pos);
    bool first = true;
    while (s_[pos] != ']') {
      if (!first) out_ += ',';
      first = false;
      if (!value(pos, Place::other)) return false;
      white(pos);
      if (s_[pos] == ',') {
        ++pos;
        white(pos);
      }
    }
    ++pos;
    out_ += ']';
    return true;
  }

  static Place child_place(Place place, std::string_view name) {
    if (place == Place::root && name == "personalAI") return Place::personal_ai;
    if (place == Place::personal_ai && name == "settings") return Place::settings;
    return Place::other;
  }

  void write_name(const Member& m) {
    if (m.escaped) {
      BasicWriter<TextCursor<String>>(out_).write_text(m.name());
    } else {
      out_ += '"';
      out_ += m.raw;
      out_ += '"';
    }
    out_ += ':';
  }

  void write_key() {
    out_ += R"("apiKey":)";
    BasicWriter<TextCursor<String>>(out_).write_text(key_);
  }

  // The apiKey the settings held, kept for the caller.
  void note_previous_key(std::size_t at) {
    if (s_[at] != '"') {
      found_.previous_key_not_text = true;
      return;
    }
    ++at;
    JsonText t;
    json_scan_detail::scan_text(s_, at, t);
    SecretText previous;
    previous.reserve(t.raw.size());
    append_decoded_json_text(t, previous);
    found_.previous_key = std::move(previous);
  }

  // The members of the object at `pos`, in the order they stand.
  void list_members(std::size_t& pos, std::vector<Member>& members) {
    ++pos;
    white(pos);
    while (s_[pos] != '}') {
      Member& m = members.emplace_back();
      ++pos;
      JsonText name;
      json_scan_detail::scan_text(s_, pos, name);
      m.escaped = name.escaped;
      if (name.escaped) {
        m.decoded.reserve(name.raw.size());
        append_decoded_json_text(name, m.decoded);
      } else {
        m.raw = name.raw;
      }
      white(pos);
      ++pos;  // the colon
      white(pos);
      m.value_at = pos;
      pos = skip_json_value(s_, pos);
      white(pos);
      if (s_[pos] == ',') {
        ++pos;
        white(pos);
      }
    }
    ++pos;
  }

  bool object(std::size_t& pos, Place place) {
    if (place == Place::settings) settings_seen = true;
    if (levels_.size() <= depth_) levels_.emplace_back();
    std::vector<Member>& members = levels_[depth_];
    list_members(pos, members);
    // Name order; of members with the same name the last one stays. Objects
    // written by this side are in order already.
    const auto before = [](const Member& a, const Member& b) { return a.name() < b.name(); };
    if (!std::is_sorted(members.begin(), members.end(), before)) std::stable_sort(members.begin(), members.end(), before);
    ++depth_;
    const bool written = write_members(members, place);
    --depth_;
    for (Member& m : members) wipe(m.decoded);  // a short name stays in the list's own storage
    members.clear();
    return written;
  }

  bool write_members(const std::vector<Member>& members, Place place) {
    out_ += '{';
    bool first = true;
    bool key_written = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i + 1 < members.size() && members[i + 1].name() == members[i].name()) continue;
      const Member& m = members[i];
      if (place == Place::settings && !key_written && m.name() >= "apiKey") {
        if (!first) out_ += ',';
        first = false;
        write_key();
        key_written = true;
        if (m.name() == "apiKey") {
          note_previous_key(m.value_at);
          continue;
        }
      }
      if (!first) out_ += ',';
      first = false;
      write_name(m);
      std::size_t at = m.value_at;
      if (!value(at, child_place(place, m.name()))) return false;
    }
    if (place == Place::settings && !key_written) {
      if (!first) out_ += ',';
      write_key();
    }
    out_ += '}';
    return true;
  }
};

// Checks the text as parse_secret_json reads it, building nothing.
struct SnapshotCheck : AcceptAnyJson {};

}  // namespace

namespace {

// Cuts `out` back to `size`, wiping what was written after it.
void wipe_from(SecretText& out, std::size_t size) {
  wipe_bytes(out.data() + size, out.capacity() - size);
  out.resize(size);
}
void wipe_from(std::string& out, std::size_t size) {
  wipe_bytes(out.data() + size, out.capacity() - size);
  out.resize(size);
}

template <class String>
Result<SnapshotKey, SnapshotTextError> append_rewritten(String& out, std::string_view snapshot,
                                                        std::string_view api_key, std::size_t room_after) {
  SnapshotCheck check;
  JsonScanOptions options{.max_depth = kMaxNesting, .allow_byte_order_mark = true};
  if (!scan_json(snapshot, check, options)) return fail(SnapshotTextError::malformed);
  if (snapshot.starts_with("\xEF\xBB\xBF")) snapshot.remove_prefix(3);
  std::size_t pos = 0;
  json_scan_detail::skip_white_space(snapshot, pos);
  if (snapshot[pos] != '{') return fail(SnapshotTextError::no_settings);
  const std::size_t start = out.size();
  // Escapes written shorter or numbers written longer change the size a little.
  const std::size_t wanted = start + snapshot.size() + api_key.size() + 64 + room_after;
  if constexpr (std::is_same_v<String, std::string>) {
    reserve_wiped(out, wanted);
  } else {
    out.reserve(wanted);
  }
  SnapshotKey found;
  SnapshotRewriter<String> writer(snapshot, api_key, out, found);
  const bool written = writer.value(pos, SnapshotRewriter<String>::Place::root);
  writer.finish();
  if (!written) {
    wipe_from(out, start);
    return fail(SnapshotTextError::malformed);
  }
  if (!writer.settings_seen) {
    wipe_from(out, start);
    return fail(SnapshotTextError::no_settings);
  }
  return found;
}

}  // namespace

Result<RewrittenSnapshot, SnapshotTextError> rewrite_snapshot_text(std::string_view snapshot,
                                                                   std::string_view api_key) {
  RewrittenSnapshot out;
  auto found = append_rewritten(out.text, snapshot, api_key, 0);
  if (!found) return fail(found.error());
  out.previous_key = std::move(found->previous_key);
  out.previous_key_not_text = found->previous_key_not_text;
  return out;
}

Result<SnapshotKey, SnapshotTextError> append_rewritten_snapshot(std::string& out, std::string_view snapshot,
                                                                 std::string_view api_key, std::size_t room_after) {
  return append_rewritten(out, snapshot, api_key, room_after);
}

void set_wipe_observer(WipeObserver observer) { g_observer.store(observer); }

void notify_wiped(const void* data, std::size_t bytes) {
  if (auto observer = g_observer.load()) observer(data, bytes);
}

std::optional<SecretJson> parse_secret_json(std::string_view text) {
  Builder builder;
  JsonScanOptions options{.max_depth = kMaxNesting, .allow_byte_order_mark = true};
  if (!scan_json(text, builder, options)) return std::nullopt;
  return std::move(builder.root);
}

SecretText dump_secret_json(const SecretJson& value) {
  SecretText out;
  out.reserve(Writer::size_of(value));
  Writer(out).write(value);
  return out;
}

}  // namespace stowra::security
