// asset_table_gen: the build-time generator of the embedded asset table.
// Reads every file of the built page, compresses it with Brotli, computes the
// script hashes for the content security policy and a perfect-hash map from
// request path to entry, and writes the table as C++ plus one blob of the
// compressed streams that the C++ file includes with .incbin.
//
// usage: stowra_asset_gen DIST_DIR OUT_CPP OUT_BLOB
#include <brotli/encode.h>
#include <openssl/evp.h>

#include <algorithm>
#include <mutex>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "context/asset_hash.h"
#include "context/asset_table.h"
#include "context/content_types.h"

namespace fs = std::filesystem;
using stowra::context::asset_bucket;
using stowra::context::asset_slot;

namespace {

struct Asset {
  std::string path;
  std::string content_type;
  std::string bytes;
  std::string compressed;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string base64(const unsigned char* data, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    std::uint32_t n = std::uint32_t{data[i]} << 16;
    if (i + 1 < size) n |= std::uint32_t{data[i + 1]} << 8;
    if (i + 2 < size) n |= data[i + 2];
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[n & 63] : '=';
  }
  return out;
}

std::string script_hash(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return "'sha256-" + base64(digest, length) + "'";
}

BrotliEncoderMode mode_for(const std::string& content_type) {
  if (content_type.starts_with("font/")) return BROTLI_MODE_FONT;
  if (content_type.starts_with("text/") || content_type == "application/json" ||
      content_type == "image/svg+xml")
    return BROTLI_MODE_TEXT;
  return BROTLI_MODE_GENERIC;
}

void compress(Asset& asset) {
  // Quality 9 keeps a full rebuild of the 44 MB page within seconds; 11 would
  // save a few percent at many times the build time.
  std::size_t bound = BrotliEncoderMaxCompressedSize(asset.bytes.size());
  if (bound == 0) bound = asset.bytes.size() + 1024;
  asset.compressed.resize(bound);
  std::size_t out_size = bound;
  if (!BrotliEncoderCompress(9, 24, mode_for(asset.content_type), asset.bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(asset.bytes.data()), &out_size,
                             reinterpret_cast<std::uint8_t*>(asset.compressed.data())))
    throw std::runtime_error("Brotli compression failed for " + asset.path);
  asset.compressed.resize(out_size);
}

void compress_all(std::vector<Asset>& assets) {
  std::atomic<std::size_t> next{0};
  unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  std::exception_ptr failure;
  std::mutex failure_lock;
  for (unsigned w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < assets.size();) {
        try {
          compress(assets[i]);
        } catch (...) {
          std::lock_guard lock(failure_lock);
          failure = std::current_exception();
        }
      }
    });
  for (auto& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> displacements;
  std::vector<std::uint32_t> slots;
};

// Hash and displace: keys are grouped into buckets by a first hash; the
// biggest buckets are placed first, each with the smallest displacement whose
// second hash sends all of its keys to free slots. A seed that leaves some
// bucket unplaceable is replaced by the next one.
PerfectHash build_perfect_hash(const std::vector<Asset>& assets) {
  const std::size_t n = assets.size();
  const std::size_t bucket_count = std::max<std::size_t>(1, (n + 3) / 4);
  const std::size_t slot_count = std::max<std::size_t>(1, n + n / 4 + 1);
  for (std::uint64_t seed = 1; seed < 10000; ++seed) {
    std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
    for (std::uint32_t i = 0; i < n; ++i) buckets[asset_bucket(assets[i].path, seed, bucket_count)].push_back(i);
    std::vector<std::uint32_t> order(bucket_count);
    for (std::uint32_t b = 0; b < bucket_count; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](auto a, auto b) { return buckets[a].size() > buckets[b].size(); });
    PerfectHash ph{seed, std::vector<std::uint32_t>(bucket_count, 0),
                   std::vector<std::uint32_t>(slot_count, stowra::context::kEmptySlot)};
    bool placed_all = true;
    for (auto b : order) {
      if (buckets[b].empty()) continue;
      bool placed = false;
      for (std::uint32_t d = 0; d < 100000 && !placed; ++d) {
        std::vector<std::uint64_t> taken;
        bool fits = true;
        for (auto i : buckets[b]) {
          auto s = asset_slot(assets[i].path, seed, d, slot_count);
          if (ph.slots[s] != stowra::context::kEmptySlot || std::find(taken.begin(), taken.end(), s) != taken.end()) {
            fits = false;
            break;
          }
          taken.push_back(s);
        }
        if (!fits) continue;
        for (std::size_t k = 0; k < taken.size(); ++k) ph.slots[taken[k]] = buckets[b][k];
        ph.displacements[b] = d;
        placed = true;
      }
      if (!placed) {
        placed_all = false;
        break;
      }
    }
    if (placed_all) return ph;
  }
  throw std::runtime_error("no perfect hash found for the asset paths");
}

std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7f && c != '?') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

template <typename Numbers>
std::string number_list(const Numbers& values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += std::to_string(values[i]) + "u,";
    out += (i % 16 == 15) ? "\n    " : " ";
  }
  return out;
}

std::string asm_path(const fs::path& p) {
  std::string out;
  for (char c : p.string()) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: stowra_asset_gen DIST_DIR OUT_CPP OUT_BLOB\n";
    return 2;
  }
  try {
    const fs::path dist = argv[1];
    const fs::path out_cpp = argv[2];
    const fs::path out_blob = fs::absolute(argv[3]);
    if (!fs::is_directory(dist)) throw std::runtime_error("no built page at " + dist.string());

    std::vector<Asset> assets;
    for (const auto& item : fs::recursive_directory_iterator(dist)) {
      if (!item.is_regular_file()) continue;
      Asset a;
      a.path = "/" + item.path().lexically_relative(dist).generic_string();
      a.content_type = std::string(stowra::context::content_type_for(a.path));
      a.bytes = read_file(item.path());
      if (a.bytes.size() > 0xffffffffu) throw std::runtime_error("asset too large: " + a.path);
      assets.push_back(std::move(a));
    }
    std::sort(assets.begin(), assets.end(), [](const Asset& x, const Asset& y) { return x.path < y.path; });
    if (assets.empty()) throw std::runtime_error("the built page has no files");
    compress_all(assets);
    PerfectHash ph = build_perfect_hash(assets);

    std::string blob;
    std::vector<std::uint32_t> offsets;
    for (const auto& a : assets) {
      offsets.push_back(static_cast<std::uint32_t>(blob.size()));
      blob += a.compressed;
      if (blob.size() > 0xffffffffu) throw std::runtime_error("asset blob over 4 GiB");
    }
    {
      std::ofstream out(out_blob, std::ios::binary | std::ios::trunc);
      out.write(blob.data(), static_cast<std::streamsize>(blob.size()));
      if (!out) throw std::runtime_error("cannot write " + out_blob.string());
    }

    std::ostringstream cpp;
    cpp << "// Generated by stowra_asset_gen from the built page; do not edit.\n"
        << "// " << assets.size() << " assets, " << blob.size() << " bytes compressed.\n"
        << "#include \"context/asset_table.h\"\n\n"
        << "__asm__(\".section .rodata\\n.balign 16\\n.global stowra_embedded_asset_blob\\n"
        << ".hidden stowra_embedded_asset_blob\\nstowra_embedded_asset_blob:\\n.incbin \\\""
        << asm_path(out_blob) << "\\\"\\n.byte 0\\n.previous\\n\");\n"
        << "extern \"C\" const char stowra_embedded_asset_blob[];\n\n"
        << "namespace stowra::context {\nnamespace {\n\n"
        << "constexpr std::uint32_t kDisplacements[] = {\n    " << number_list(ph.displacements) << "\n};\n"
        << "constexpr std::uint32_t kSlots[] = {\n    " << number_list(ph.slots) << "\n};\n"
        << "constexpr AssetEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < assets.size(); ++i) {
      cpp << "    {" << cpp_string(assets[i].path) << ", " << cpp_string(assets[i].content_type) << ", "
          << offsets[i] << "u, " << assets[i].compressed.size() << "u, " << assets[i].bytes.size() << "u},\n";
    }
    cpp << "};\n";
    std::vector<std::string> hashes;
    for (const auto& a : assets)
      if (stowra::context::is_script_path(a.path)) hashes.push_back(script_hash(a.bytes));
    cpp << "constexpr std::string_view kScriptHashes[] = {\n";
    for (const auto& h : hashes) cpp << "    " << cpp_string(h) << ",\n";
    if (hashes.empty()) cpp << "    \"\",\n";
    cpp << "};\n\n}  // namespace\n\n"
        << "const GeneratedAssets& embedded_assets() {\n"
        << "  static const GeneratedAssets table{\n"
        << "      " << ph.seed << "u, kDisplacements, kSlots, kEntries,\n"
        << "      std::string_view(stowra_embedded_asset_blob, " << blob.size() << "u),\n"
        << "      std::span<const std::string_view>(kScriptHashes, " << hashes.size() << "u)};\n"
        << "  return table;\n}\n\n}  // namespace stowra::context\n";
    std::ofstream out(out_cpp, std::ios::trunc);
    out << cpp.str();
    if (!out) throw std::runtime_error("cannot write " + out_cpp.string());
  } catch (const std::exception& e) {
    std::cerr << "stowra_asset_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
