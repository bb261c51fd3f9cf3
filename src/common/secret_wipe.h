// secret_wipe.h: wiping of buffers that held keys, passwords or plaintext.
#pragma once

#include <string>
#include <vector>

namespace stowra {

// Overwrites the whole allocation (contents and spare capacity), then empties it.
void wipe(std::string& s);
void wipe(std::vector<unsigned char>& v);
void wipe(std::vector<char>& v);
void wipe_bytes(void* data, std::size_t size);
// Makes room for `capacity` bytes without leaving a copy behind: the text
// moves to a larger buffer and the old one is wiped before it is freed.
void reserve_wiped(std::string& s, std::size_t capacity);

// A string that wipes itself when it goes away.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string value) : value_(std::move(value)) {}
  SecretString(const SecretString&) = delete;
  SecretString& operator=(const SecretString&) = delete;
  SecretString(SecretString&& other) noexcept : value_(std::move(other.value_)) { wipe(other.value_); }
  SecretString& operator=(SecretString&& other) noexcept {
    if (this != &other) {
      wipe(value_);
      value_ = std::move(other.value_);
      wipe(other.value_);
    }
    return *this;
  }
  ~SecretString() { wipe(value_); }
  const std::string& view() const { return value_; }
  std::string& mutable_value() { return value_; }
  bool empty() const { return value_.empty(); }

 private:
  std::string value_;
};

}  // namespace stowra
