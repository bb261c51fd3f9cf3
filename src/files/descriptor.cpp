// descriptor.cpp: describing files to the page.
#include "files/descriptor.h"

#include <sys/stat.h>

#include <cstdio>

namespace stowra::files {
namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month, day;
};

// Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's algorithm),
// exact for negative days too, unlike gmtime on some platforms.
CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const unsigned day = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned month = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

std::optional<FileTime> modified_time_of(const struct stat& status) {
  return FileTime{static_cast<std::int64_t>(status.st_mtim.tv_sec),
                  static_cast<std::uint32_t>(status.st_mtim.tv_nsec)};
}

std::optional<std::string> format_modified_at(const FileTime& time) {
  if (time.nanoseconds >= 1'000'000'000u) return std::nullopt;
  std::int64_t days = time.seconds / 86400;
  std::int64_t second_of_day = time.seconds % 86400;
  if (second_of_day < 0) {
    second_of_day += 86400;
    days -= 1;
  }
  CivilDate date = civil_from_days(days);
  if (date.year < 0 || date.year > 9999) return std::nullopt;
  char buffer[48];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year),
                        date.month, date.day, static_cast<int>(second_of_day / 3600),
                        static_cast<int>(second_of_day / 60 % 60), static_cast<int>(second_of_day % 60));
  std::string text(buffer, static_cast<std::size_t>(n));
  if (time.nanoseconds != 0) {
    std::snprintf(buffer, sizeof buffer, ".%09u", time.nanoseconds);
    std::string fraction(buffer);
    while (fraction.back() == '0') fraction.pop_back();
    text += fraction;
  }
  text += 'Z';
  return text;
}

FileDescriptor describe_file(const std::string& ref, const std::filesystem::path& path, const FileStamp& stamp) {
  FileDescriptor d;
  d.ref = ref;
  d.display_name = file_name_text(path).value_or("");
  d.size = stamp.size;
  d.digest = digest_hex(stamp.digest);
  if (stamp.modified) d.modified_at = format_modified_at(*stamp.modified);
  auto extension = path_extension(path);
  d.kind = file_kind_of(extension ? std::optional<std::string_view>(*extension) : std::nullopt);
  return d;
}

nlohmann::ordered_json descriptor_json(const FileDescriptor& d) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["ref"] = d.ref;
  j["displayName"] = d.display_name;
  j["size"] = d.size;
  j["digest"] = d.digest;
  j["modifiedAt"] = d.modified_at ? nlohmann::ordered_json(*d.modified_at) : nlohmann::ordered_json(nullptr);
  j["kind"] = std::string(file_kind_text(d.kind));
  return j;
}

}  // namespace stowra::files
