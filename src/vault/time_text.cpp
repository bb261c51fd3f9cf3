// time_text.cpp: civil-date arithmetic on the system clock, no locale or TZ.
#include "vault/time_text.h"

#include <cstdio>

namespace stowra::vault {

std::string time_text(std::chrono::system_clock::time_point at) {
  using namespace std::chrono;
  const auto ns = time_point_cast<nanoseconds>(at);
  const auto day = floor<days>(ns);
  const year_month_day date{day};
  const int y = static_cast<int>(date.year());
  if (y < 0 || y > 9999) return {};
  const auto in_day = ns - day;
  const auto secs = floor<seconds>(in_day);
  const hh_mm_ss<seconds> clock{secs};
  const long long fraction = (in_day - secs).count();  // 0 .. 999,999,999

  char buf[48];
  int len = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02lld:%02lld:%02lld", y,
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          static_cast<long long>(clock.hours().count()),
                          static_cast<long long>(clock.minutes().count()),
                          static_cast<long long>(clock.seconds().count()));
  std::string text(buf, static_cast<std::size_t>(len));
  if (fraction != 0) {
    char frac[16];
    std::snprintf(frac, sizeof frac, "%09lld", fraction);
    std::string digits(frac);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += '.';
    text += digits;
  }
  text += 'Z';
  return text;
}

std::string now_time_text() { return time_text(std::chrono::system_clock::now()); }

}  // namespace stowra::vault
