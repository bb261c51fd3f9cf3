// slot_file.cpp: building slot files and the ordered checks of the reader.
#include "recovery/slot_file.h"

#include <stdexcept>
#include <tuple>

#include "common/hex.h"
#include "common/json.h"
#include "common/record.h"
#include "files/envelope_check.h"
#include "files/service.h"
#include "files/sha256.h"
#include "common/text_utf8.h"

namespace stowra::recovery {
namespace {

constexpr std::string_view kMagicLine = "QVXR1\n";
constexpr std::size_t kMaxHeaderLine = 4'095;
constexpr std::size_t kMaxFileNameChars = 160;
constexpr std::size_t kMaxSavedAtBytes = 40;

struct SlotHeader {
  std::uint64_t revision = 0;
  std::string file_name;
  std::optional<std::string> saved_digest;
  std::string saved_at;
  bool encrypted = false;
  std::uint64_t envelope_len = 0;
  std::string envelope_sha256;
  static constexpr auto fields() {
    return std::tuple{field("revision", &SlotHeader::revision),
                      field("fileName", &SlotHeader::file_name),
                      field("savedDigest", &SlotHeader::saved_digest),
                      field("savedAt", &SlotHeader::saved_at),
                      field("encrypted", &SlotHeader::encrypted),
                      field("envelopeLen", &SlotHeader::envelope_len),
                      field("envelopeSha256", &SlotHeader::envelope_sha256)};
  }
};

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool file_name_ok(std::string_view name) {
  if (name.empty() || !is_valid_utf8(name)) return false;
  std::u32string chars = decode_utf8(name);
  if (chars.size() > kMaxFileNameChars) return false;
  for (char32_t c : chars)
    if (is_control(c) || c == U'/' || c == U'\\') return false;
  return true;
}

bool saved_at_ok(std::string_view text) {
  if (text.empty() || text.size() > kMaxSavedAtBytes) return false;
  for (char c : text) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '+' && c != '-' && c != '.' && c != ':') return false;
  }
  return true;
}

SlotState corrupt() { return SlotState{SlotState::Kind::corrupt, std::nullopt}; }

}  // namespace

std::string_view slot_file_name(std::size_t index) {
  if (index == 0) return "slot-a.qvxr";
  if (index == 1) return "slot-b.qvxr";
  throw std::logic_error("recovery slot index out of range");
}

Result<Unit, files::FileErrorKind> validate_recovery_record(const RecoveryRecord& record) {
  if (!file_name_ok(record.file_name)) return fail(files::FileErrorKind::bad_record);
  if (record.saved_digest && !is_hex_lower(*record.saved_digest, 64)) return fail(files::FileErrorKind::bad_record);
  if (!saved_at_ok(record.saved_at)) return fail(files::FileErrorKind::bad_record);
  return Unit{};
}

SlotState read_recovery_slot(const std::filesystem::path& dir, std::size_t index) {
  auto content = files::read_file_bounded(dir / std::string(slot_file_name(index)), kSlotFileLimit);
  if (!content) {
    if (content.error() == files::FileErrorKind::not_found) return SlotState{};
    return corrupt();
  }
  std::string& bytes = content->bytes;
  if (!std::string_view(bytes).starts_with(kMagicLine)) return corrupt();

  // The header's line feed must come within 4,095 bytes after the magic line.
  const std::size_t start = kMagicLine.size();
  const std::size_t scan_end = std::min(bytes.size(), start + kMaxHeaderLine + 1);
  std::size_t line_feed = std::string_view(bytes).substr(0, scan_end).find('\n', start);
  if (line_feed == std::string_view::npos) return corrupt();

  auto header_json = read_strict_json(std::string_view(bytes).substr(start, line_feed - start));
  if (!header_json || !header_json->is_object()) return corrupt();
  auto header = decode_record<SlotHeader>(*header_json);
  if (!header || header->revision == 0) return corrupt();

  const std::size_t envelope_at = line_feed + 1;
  std::string_view envelope = std::string_view(bytes).substr(envelope_at);
  if (envelope.size() != header->envelope_len) return corrupt();
  if (files::digest_hex(files::sha256(envelope)) != header->envelope_sha256) return corrupt();

  RecoveryRecord record{std::move(header->file_name), std::move(header->saved_digest), std::move(header->saved_at)};
  if (!validate_recovery_record(record)) return corrupt();
  auto shape = files::check_workspace_envelope(envelope);
  if (!shape || shape->encrypted != header->encrypted) return corrupt();

  // Dropping the slot's own lines in place keeps the buffer's capacity, which
  // leaves room in front for a reply frame's header.
  bytes.erase(0, envelope_at);
  SlotCopy copy{header->revision, std::move(record), header->encrypted, std::move(bytes)};
  return SlotState{SlotState::Kind::record, std::move(copy)};
}

void build_slot_file_into(std::string& out, std::uint64_t revision, const RecoveryRecord& record, bool encrypted,
                          std::string_view envelope) {
  Json header = Json::object();
  header["revision"] = revision;
  header["fileName"] = record.file_name;
  header["savedDigest"] = record.saved_digest ? Json(*record.saved_digest) : Json(nullptr);
  header["savedAt"] = record.saved_at;
  header["encrypted"] = encrypted;
  header["envelopeLen"] = static_cast<std::uint64_t>(envelope.size());
  header["envelopeSha256"] = files::digest_hex(files::sha256(envelope));
  auto line = write_compact(header);
  // The record passed validate_recovery_record, so every text is valid UTF-8.
  if (!line) throw std::logic_error("recovery header always serialises");

  out.clear();
  out.reserve(kMagicLine.size() + line->size() + 1 + envelope.size());
  out += kMagicLine;
  out += *line;
  out += '\n';
  out += envelope;
}

std::string build_slot_file(std::uint64_t revision, const RecoveryRecord& record, bool encrypted,
                            std::string_view envelope) {
  std::string file;
  build_slot_file_into(file, revision, record, encrypted, envelope);
  return file;
}

}  // namespace stowra::recovery
