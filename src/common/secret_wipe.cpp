// secret_wipe.cpp: volatile-safe wiping that the optimiser cannot drop.
#include "common/secret_wipe.h"

#include <cstring>

namespace stowra {

void wipe_bytes(void* data, std::size_t size) {
  if (data == nullptr || size == 0) return;
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
  // A compiler barrier so the stores are not treated as dead.
  asm volatile("" : : "r"(data) : "memory");
}

void wipe(std::string& s) {
  // The capacity, not the size: short-string storage and spare bytes may hold
  // earlier contents too.
  wipe_bytes(s.data(), s.capacity());
  s.clear();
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
