// entropy.h: random bytes from the system's entropy source.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace stowra {

// Fills `out` from getentropy; a failing entropy source is a fatal stop.
void fill_random(std::span<std::uint8_t> out);
// 16 random bytes as 32 lowercase hex characters (close requests, file handles).
std::string random_id_hex();
// A version 4 UUID in canonical lowercase text.
std::string random_uuid();

}  // namespace stowra
