// File times and the fake clock: FILETIME <-> SYSTEMTIME arithmetic and
// the local time offset of the fake machine.
#include "platform/fake/state.h"
#include "platform/files.h"

namespace plat {

using namespace fake::detail;

namespace {

// Converts between tick counts from 1601 and calendar fields by splitting a count into whole days
// and the rest of the day. The day number is shifted to a 1970 base for the two civil-date
// helpers, which are inverses of each other. Local time is UTC plus the machine's offset, applied
// to the ticks. The current-time calls send the shared clock, nowTicks, through these same
// conversions.
const std::uint64_t kTicksPerMs = 10000;
const std::uint64_t kTicksPerDay = 86400000ull * kTicksPerMs;
// 369 years of 365 days plus 89 leap days.
const std::int64_t kDays1601To1970 = 134774;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and the leap
  // day comes last, where it cannot shift other months.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  // Division truncates toward zero, so negative days are moved down first to round to the earlier
  // 400-year era.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that dividing by 365 gives a year of era from 0 to
  // 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<std::int64_t>(yoe) + era * 400 + (*m <= 2);
}

bool leap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int64_t offsetTicks() {
  // Widened before multiplying: one hour is already 36000000000 ticks, beyond 32 bits.
  return static_cast<std::int64_t>(state().machine.utcOffsetMinutes) * 60 * 1000 * static_cast<std::int64_t>(kTicksPerMs);
}

}  // namespace

bool fileTimeToSystemTime(const FileTime& in, SystemTime* out) {
  // Also catches a local time that fell below zero, since fileTimeToLocalFileTime then wraps it to
  // a value with the top bit set.
  if (in.ticks >= 0x8000000000000000ull) return fail(kErrorInvalidParameter);
  std::uint64_t days = in.ticks / kTicksPerDay;
  std::uint64_t rest = in.ticks % kTicksPerDay;
  std::int64_t y;
  unsigned m, d;
  civilFromDays(static_cast<std::int64_t>(days) - kDays1601To1970, &y, &m, &d);
  out->year = static_cast<std::uint16_t>(y);
  out->month = static_cast<std::uint16_t>(m);
  out->day = static_cast<std::uint16_t>(d);
  out->dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
  std::uint64_t ms = rest / kTicksPerMs;
  out->hour = static_cast<std::uint16_t>(ms / 3600000);
  out->minute = static_cast<std::uint16_t>(ms / 60000 % 60);
  out->second = static_cast<std::uint16_t>(ms / 1000 % 60);
  out->milliseconds = static_cast<std::uint16_t>(ms % 1000);
  return true;
}

bool systemTimeToFileTime(const SystemTime& in, FileTime* out) {
  static const unsigned char monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must pass before it indexes monthDays below. The year range keeps the day count from
  // going negative and the ticks within what fileTimeToSystemTime accepts; dayOfWeek is ignored.
  if (in.year < 1601 || in.year > 30827 || in.month < 1 || in.month > 12 || in.day < 1 || in.hour > 23 ||
      in.minute > 59 || in.second > 59 || in.milliseconds > 999)
    return fail(kErrorInvalidParameter);
  // 29 February passes in 2000 but not in 1900.
  unsigned limit = monthDays[in.month - 1] + (in.month == 2 && leap(in.year) ? 1 : 0);
  if (in.day > limit) return fail(kErrorInvalidParameter);
  std::int64_t days = daysFromCivil(in.year, in.month, in.day) + kDays1601To1970;
  std::uint64_t ms = ((in.hour * 60ull + in.minute) * 60 + in.second) * 1000 + in.milliseconds;
  out->ticks = static_cast<std::uint64_t>(days) * kTicksPerDay + ms * kTicksPerMs;
  return true;
}

bool fileTimeToLocalFileTime(const FileTime& in, FileTime* out) {
  out->ticks = static_cast<std::uint64_t>(static_cast<std::int64_t>(in.ticks) + offsetTicks());
  return true;
}

bool localFileTimeToFileTime(const FileTime& in, FileTime* out) {
  out->ticks = static_cast<std::uint64_t>(static_cast<std::int64_t>(in.ticks) - offsetTicks());
  return true;
}

void getSystemTime(SystemTime* out) { fileTimeToSystemTime(FileTime{state().nowTicks}, out); }

void getLocalTime(SystemTime* out) {
  FileTime local;
  // Shifting before the split lets the date roll over: 23:30 UTC at +60 minutes becomes 00:30 on
  // the next day.
  fileTimeToLocalFileTime(FileTime{state().nowTicks}, &local);
  fileTimeToSystemTime(local, out);
}

std::int32_t localUtcOffsetMinutes() { return state().machine.utcOffsetMinutes; }

}  // namespace plat
