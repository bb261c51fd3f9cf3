// asset_hash.h: the hash behind the asset table's perfect-hash map. Shared by
// the build-time generator and the run-time lookup, so both place a path in
// the same slot.
#pragma once

#include <cstdint>
#include <string_view>

namespace stowra::context {

// FNV-1a over the path, seeded, then a 64-bit finaliser so that the low bits
// used by the modulo are well mixed.
constexpr std::uint64_t asset_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ (seed * 0x9e3779b97f4a7c15ull);
  for (unsigned char c : key) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// The first level picks a bucket; the bucket's displacement picks the slot.
constexpr std::uint64_t asset_bucket(std::string_view key, std::uint64_t seed, std::uint64_t bucket_count) {
  return asset_hash(key, seed) % bucket_count;
}
constexpr std::uint64_t asset_slot(std::string_view key, std::uint64_t seed, std::uint32_t displacement,
                                   std::uint64_t slot_count) {
  return asset_hash(key, seed + 1 + displacement) % slot_count;
}

}  // namespace stowra::context
