// http.cpp: the live transport on libcurl's multi interface. Each send takes
// an idle (multi, easy) pair from a small pool, so kept-alive connections in a
// pair's cache serve later requests, runs the exchange while polling for the
// abort signal, and gives the pair back.
#include "cloud/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <mutex>

#include "cloud/http_client_settings.h"

namespace stowra::cloud {
namespace {

constexpr long kConnectTimeoutMs = 15'000;
constexpr long kIdleConnectionSeconds = 90;
constexpr long kKeepAliveSeconds = 15;
constexpr std::size_t kMaxIdlePairs = 16;
// How long one poll may sleep; the abort callback wakes it earlier.
constexpr int kPollMs = 100;


bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

// libcurl sends header values as given, so a CR or LF would let a caller's
// text start a header or a request of its own.
bool is_safe_header_value(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7F;
  });
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// UTF-8 decoding that replaces each maximal invalid subpart with U+FFFD.
std::string utf8_lossy(std::string_view in) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    }
    std::size_t j = i + 1;
    bool ok = need > 0;
    for (std::size_t k = 0; ok && k < need; ++k, ++j) {
      if (j >= in.size()) {
        ok = false;
        break;
      }
      const auto c = static_cast<unsigned char>(in[j]);
      const unsigned char min = k == 0 ? lo : 0x80;
      const unsigned char max = k == 0 ? hi : 0xBF;
      if (c < min || c > max) ok = false;
      if (!ok) break;
    }
    if (ok) {
      out.append(in.substr(i, need + 1));
      i += need + 1;
    } else {
      out.append(kReplacement);
      i = std::max(j, i + 1);
    }
  }
  return out;
}

// Keeps all entries of one name together, in arrival order.
void add_grouped(std::vector<HttpHeader>& headers, std::string name, std::string value) {
  auto last = std::find_if(headers.rbegin(), headers.rend(), [&](const HttpHeader& h) { return h.name == name; });
  if (last == headers.rend()) {
    headers.emplace_back(std::move(name), std::move(value));
  } else {
    headers.emplace(last.base(), std::move(name), std::move(value));
  }
}

struct CurlPair {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
};

void destroy_pair(CurlPair pair) {
  if (pair.easy) curl_easy_cleanup(pair.easy);
  if (pair.multi) curl_multi_cleanup(pair.multi);
}

// libcurl copies each header line; the copies hold the key and cookies.
struct HeaderList {
  curl_slist* list = nullptr;
  HeaderList() = default;
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;
  ~HeaderList() {
    for (curl_slist* item = list; item; item = item->next) wipe_bytes(item->data, std::char_traits<char>::length(item->data));
    curl_slist_free_all(list);
  }
  bool append(std::string line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    wipe(line);
    if (!next) return false;
    list = next;
    return true;
  }
};

// What the callbacks collect during one exchange.
struct Exchange {
  std::uint64_t cap = 0;
  bool head_request = false;
  bool head_done = false;
  int status = 0;
  std::vector<HttpHeader> headers;
  std::string body;
  std::optional<TransportErrorKind> verdict;  // set when a callback stopped the transfer
};

std::optional<std::uint64_t> declared_length(const Exchange& ex) {
  // A transfer coding makes any content length meaningless.
  if (ex.head_request || ex.status == 204 || ex.status == 304) return std::nullopt;
  const HttpHeader* found = nullptr;
  for (const auto& h : ex.headers) {
    if (h.name == "transfer-encoding") return std::nullopt;
    if (h.name == "content-length") found = &h;
  }
  if (!found) return std::nullopt;
  const std::string& text = found->value.view();
  if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(text);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  // Trailers after the body are not part of the head.
  if (ex.head_done) return length;
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);

  if (line.starts_with("HTTP/")) {
    // A new head begins (after an interim 1xx head, for instance).
    ex.headers.clear();
    const auto space = line.find(' ');
    const auto code = space == std::string_view::npos ? std::string_view() : line.substr(space + 1, 3);
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      ex.verdict = TransportErrorKind::network;
      return 0;
    }
    ex.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    return length;
  }
  if (line.empty()) {
    if (ex.status < 200) return length;  // interim head; the final one follows
    ex.head_done = true;
    if (ex.status >= 300 && ex.status <= 399) {
      ex.verdict = TransportErrorKind::redirect_refused;
      return 0;
    }
    if (auto declared = declared_length(ex); declared && *declared > ex.cap) {
      ex.verdict = TransportErrorKind::response_too_large;
      return 0;
    }
    return length;
  }
  if (line.front() == ' ' || line.front() == '\t') {
    // An obsolete folded line continues the previous value.
    if (!ex.headers.empty()) {
      std::string& value = ex.headers.back().value.mutable_value();
      value += ' ';
      value += utf8_lossy(trim_ows(line));
    }
    return length;
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return length;
  add_grouped(ex.headers, ascii_lower(line.substr(0, colon)), utf8_lossy(trim_ows(line.substr(colon + 1))));
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const std::size_t length = size * count;
  if (ex.body.size() + length > ex.cap) {
    ex.verdict = TransportErrorKind::response_too_large;
    return 0;  // the chunk is not kept and the transfer stops
  }
  ex.body.append(data, length);
  return length;
}

TransportErrorKind kind_of(CURLcode code, const Exchange& ex) {
  if (ex.verdict) return *ex.verdict;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return TransportErrorKind::timeout;
    case CURLE_TOO_MANY_REDIRECTS:
      return TransportErrorKind::redirect_refused;
    case CURLE_FILESIZE_EXCEEDED:
      return TransportErrorKind::response_too_large;
    default:
      return TransportErrorKind::network;
  }
}

long limit_in_ms(std::chrono::nanoseconds limit) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
  // Zero would mean "no limit" to libcurl.
  return static_cast<long>(std::clamp<std::int64_t>(ms, 1, LONG_MAX));
}

TransportError failure(TransportErrorKind kind) { return TransportError{kind, {}}; }

}  // namespace

class BrokerHttpClient::Impl {
 public:
  explicit Impl(detail::HttpClientSettings settings) : settings_(std::move(settings)) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    for (auto& pair : idle_) destroy_pair(pair);
  }

  Result<BrokerHttpResponse, TransportError> send(BrokerHttpRequest& request, const std::stop_token& abort) const;

  bool make_pair(CurlPair& pair) const {
    pair.multi = curl_multi_init();
    pair.easy = curl_easy_init();
    if (pair.multi && pair.easy) return true;
    destroy_pair(pair);
    pair = {};
    return false;
  }

 private:
  bool take_pair(CurlPair& pair) const {
    {
      std::lock_guard lock(idle_lock_);
      if (!idle_.empty()) {
        pair = idle_.back();
        idle_.pop_back();
        return true;
      }
    }
    return make_pair(pair);
  }

  void give_back(CurlPair pair) const {
    {
      std::lock_guard lock(idle_lock_);
      if (idle_.size() < kMaxIdlePairs) {
        idle_.push_back(pair);
        return;
      }
    }
    destroy_pair(pair);
  }

  bool configure(CURL* easy, const BrokerHttpRequest& request, HeaderList& headers, Exchange& ex) const;

  detail::HttpClientSettings settings_;
  mutable std::mutex idle_lock_;
  mutable std::vector<CurlPair> idle_;
};

bool BrokerHttpClient::Impl::configure(CURL* easy, const BrokerHttpRequest& request, HeaderList& headers,
                                       Exchange& ex) const {
  bool has_content_type = false;
  bool has_expect = false;
  for (const auto& h : request.headers) {
    has_content_type = has_content_type || equals_ignoring_case(h.name, "content-type");
    has_expect = has_expect || equals_ignoring_case(h.name, "expect");
    // "name;" is libcurl's way to send an empty value; "name:" would remove the header.
    // Reserved up front so that growing never leaves a copy of the value in
    // a released buffer.
    std::string line;
    line.reserve(h.name.size() + 2 + h.value.view().size());
    line += h.name;
    if (h.value.empty()) {
      line += ';';
    } else {
      line += ": ";
      line += h.value.view();
    }
    if (!headers.append(std::move(line))) return false;
  }
  // libcurl would add headers of its own otherwise: a form content type for
  // bodies and a 100-continue handshake for large ones.
  if (!has_expect && !headers.append("Expect:")) return false;
  if (request.body && !has_content_type && !headers.append("Content-Type:")) return false;

  const auto set = [&](CURLoption option, auto value) { return curl_easy_setopt(easy, option, value) == CURLE_OK; };
  bool ok = set(CURLOPT_URL, request.url.c_str()) && set(CURLOPT_PROTOCOLS_STR, "https") &&
            set(CURLOPT_REDIR_PROTOCOLS_STR, "https") && set(CURLOPT_FOLLOWLOCATION, 0L) &&
            set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
            set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) && set(CURLOPT_SSL_VERIFYPEER, 1L) &&
            set(CURLOPT_SSL_VERIFYHOST, 2L) && set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) &&
            set(CURLOPT_TIMEOUT_MS, limit_in_ms(request.time_limit)) &&
            set(CURLOPT_MAXAGE_CONN, kIdleConnectionSeconds) && set(CURLOPT_TCP_KEEPALIVE, 1L) &&
            set(CURLOPT_TCP_KEEPIDLE, kKeepAliveSeconds) && set(CURLOPT_TCP_KEEPINTVL, kKeepAliveSeconds) &&
            set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && set(CURLOPT_USERAGENT, settings_.user_agent.c_str()) &&
            set(CURLOPT_HTTPHEADER, headers.list) && set(CURLOPT_CUSTOMREQUEST, request.method.c_str()) &&
            set(CURLOPT_HEADERFUNCTION, on_header) && set(CURLOPT_HEADERDATA, &ex) &&
            set(CURLOPT_WRITEFUNCTION, on_body) && set(CURLOPT_WRITEDATA, &ex);
  if (ok && request.method == "HEAD") ok = set(CURLOPT_NOBODY, 1L);
  if (ok && request.body) {
    ok = set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size())) &&
         set(CURLOPT_POSTFIELDS, request.body->data());
  }
  if (ok && !settings_.use_environment_proxies) ok = set(CURLOPT_PROXY, "");
  if (ok && settings_.trusted_ca_pem) {
    curl_blob blob{const_cast<char*>(settings_.trusted_ca_pem->data()), settings_.trusted_ca_pem->size(),
                   CURL_BLOB_COPY};
    ok = set(CURLOPT_CAINFO_BLOB, &blob);
  }
  return ok;
}

Result<BrokerHttpResponse, TransportError> BrokerHttpClient::Impl::send(BrokerHttpRequest& request,
                                                                        const std::stop_token& abort) const {
  if (request.url.size() < 8 || std::string_view(request.url).substr(0, 8) != "https://")
    return fail(failure(TransportErrorKind::insecure_transport));
  if (!is_token(request.method)) return fail(TransportError{TransportErrorKind::internal, "method"});
  for (const auto& h : request.headers) {
    if (!is_token(h.name) || !is_safe_header_value(h.value.view())) return fail(failure(TransportErrorKind::network));
  }
  if (abort.stop_requested()) return fail(failure(TransportErrorKind::aborted));

  CurlPair pair;
  if (!take_pair(pair)) return fail(failure(TransportErrorKind::network));
  curl_easy_reset(pair.easy);

  Exchange ex;
  ex.cap = request.response_cap;
  ex.head_request = request.method == "HEAD";
  HeaderList headers;
  std::optional<TransportErrorKind> outcome;
  CURLcode code = CURLE_OK;

  if (!configure(pair.easy, request, headers, ex) || curl_multi_add_handle(pair.multi, pair.easy) != CURLM_OK) {
    outcome = TransportErrorKind::network;
  } else {
    // The callback lives only in this scope, so it never wakes a pair that
    // another send has taken from the pool.
    std::stop_callback wake(abort, [multi = pair.multi] { curl_multi_wakeup(multi); });
    bool done = false;
    while (!done) {
      if (abort.stop_requested()) {
        outcome = TransportErrorKind::aborted;
        break;
      }
      int running = 0;
      if (curl_multi_perform(pair.multi, &running) != CURLM_OK) {
        outcome = TransportErrorKind::network;
        break;
      }
      int queued = 0;
      while (CURLMsg* msg = curl_multi_info_read(pair.multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
          done = true;
          code = msg->data.result;
        }
      }
      if (done) break;
      if (curl_multi_poll(pair.multi, nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
        outcome = TransportErrorKind::network;
        break;
      }
    }
    curl_multi_remove_handle(pair.multi, pair.easy);
  }
  give_back(pair);

  if (!outcome && (code != CURLE_OK || !ex.head_done)) outcome = kind_of(code, ex);
  if (outcome) return fail(failure(*outcome));
  BrokerHttpResponse response;
  response.status = static_cast<std::uint16_t>(ex.status);
  response.headers = std::move(ex.headers);
  response.body = std::move(ex.body);
  return response;
}

const std::string* BrokerHttpResponse::header(std::string_view lowercase_name) const {
  for (const auto& h : headers)
    if (h.name == lowercase_name) return &h.value.view();
  return nullptr;
}

Result<BrokerHttpResponse, TransportError> BrokerHttpClient::send(BrokerHttpRequest request,
                                                                  std::stop_token abort) const {
  // The request's header values wipe themselves when `request` goes away;
  // the body can hold a password (a sign-in), so it is wiped here.
  struct BodyWipe {
    std::optional<std::string>& body;
    ~BodyWipe() {
      if (body) wipe(*body);
    }
  } body_wipe{request.body};
  if (!impl_) return fail(failure(TransportErrorKind::network));
  return impl_->send(request, abort);
}

namespace detail {

BrokerHttpClient build_http_client_with(const HttpClientSettings& settings) {
  static const bool global_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!global_ready) return BrokerHttpClient();
  if (!is_safe_header_value(settings.user_agent)) return BrokerHttpClient();
  auto impl = std::make_shared<BrokerHttpClient::Impl>(settings);
  // A client that cannot make even one handle is no client.
  CurlPair probe;
  if (!impl->make_pair(probe)) return BrokerHttpClient();
  destroy_pair(probe);
  return BrokerHttpClient(std::move(impl));
}

}  // namespace detail

BrokerHttpClient build_broker_http_client(std::string_view user_agent) {
  detail::HttpClientSettings settings;
  settings.user_agent = std::string(user_agent);
  return detail::build_http_client_with(settings);
}

}  // namespace stowra::cloud
