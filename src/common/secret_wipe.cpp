// secret_wipe.cpp: volatile-safe wiping that the optimiser cannot drop.
#include "common/secret_wipe.h"

#include <string.h>

#include "common/large_buffer.h"

namespace stowra {

void wipe_bytes(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  // explicit_bzero is a full-speed memset the compiler may not drop as a
  // dead store, which matters for multi-megabyte plaintext buffers.
  explicit_bzero(data, size);
}

void wipe(std::string& s) {
  // The capacity, not the size: short-string storage and spare bytes may hold
  // earlier contents too.
  wipe_bytes(s.data(), s.capacity());
  s.clear();
}

void reserve_wiped(std::string& s, std::size_t capacity) {
  if (capacity <= s.capacity()) return;
  std::string bigger;
  bigger.reserve(capacity);
  advise_large_buffer(bigger.data(), bigger.capacity());
  bigger.append(s);
  wipe(s);
  s.swap(bigger);
}

void wipe(std::vector<unsigned char>& v) {
  wipe_bytes(v.data(), v.capacity());
  v.clear();
}

void wipe(std::vector<char>& v) {
  wipe_bytes(v.data(), v.capacity());
  v.clear();
}

}  // namespace stowra
