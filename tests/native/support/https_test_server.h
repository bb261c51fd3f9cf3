// https_test_server.h: a loopback HTTPS/1.1 server for broker tests. Each
// request is recorded and handed to a scripted handler that writes whatever
// bytes the case needs (a normal reply, a redirect, a slow or oversized body,
// nothing at all). It listens on 127.0.0.1 only.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_ca.h"

namespace stowra::testing {

struct RecordedRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // lowercase names, arrival order
  std::string body;

  // The first value under a lowercase name, or nullptr.
  const std::string* header(std::string_view name) const;
  std::size_t count(std::string_view name) const;
};

class HttpsTestServer;

// The server side of one accepted connection, for the handler.
class TestConnection {
 public:
  // Writes raw bytes; false once the peer is gone or the server stops.
  bool write(std::string_view bytes);
  // Sleeps, but returns false at once when the server stops.
  bool pause(std::chrono::milliseconds duration);
  // Ends the connection after the handler returns.
  void close() { close_after_ = true; }

 private:
  friend class HttpsTestServer;
  TestConnection(HttpsTestServer& server, void* ssl) : server_(server), ssl_(ssl) {}
  HttpsTestServer& server_;
  void* ssl_;
  bool close_after_ = false;
};

using TestHandler = std::function<void(const RecordedRequest&, TestConnection&)>;

// A complete response with a content length, "connection: keep-alive".
std::string http_response(int status, std::string_view content_type, std::string_view body,
                          const std::vector<std::pair<std::string, std::string>>& extra_headers = {});

class HttpsTestServer {
 public:
  enum class Mode {
    serve,   // TLS and HTTP, requests go to the handler
    silent,  // accepts TCP connections and never says a word
  };

  HttpsTestServer(const ServerCredentials& credentials, TestHandler handler, Mode mode = Mode::serve);
  ~HttpsTestServer();
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port>"
  std::string origin() const;

  std::vector<RecordedRequest> requests() const;
  std::size_t connections_accepted() const { return accepted_.load(); }
  // Waits until `n` requests were recorded or the timeout passed.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;

 private:
  friend class TestConnection;
  void accept_loop();
  void serve_connection(int fd);
  bool stopping() const { return stopping_.load(); }

  TestHandler handler_;
  Mode mode_;
  void* ssl_ctx_ = nullptr;
  int listen_fd_ = -1;
  int wake_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> accepted_{0};

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<RecordedRequest> requests_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

}  // namespace stowra::testing
