// Calendar arithmetic: day numbers, weekdays, carrying, validity, comparing.
#include "sg_core/datetime.h"

namespace {

// Truncation towards zero, as the day-number formulas are defined.
std::int32_t trunc32(double x) { return static_cast<std::int32_t>(x); }

// Weekday of a non-zero day number (1 Sunday ... 7 Saturday).
std::int32_t weekdayOf(std::int32_t dayNumber) {
  // Day number 2451544 (1 January 2000) gives 2451546 % 7 = 6, returned as 7, a Saturday.
  std::int32_t r = (dayNumber + 2) % 7;
  if (r < 0) r += 7;
  return r + 1;
}

// Sign of a difference as -1, 0 or 1.
int order(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Day number of 1 January 1601, the origin of FILETIME.
constexpr std::int32_t kFileTimeEpochDay = 2305813;
constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::uint64_t kTicksPerDay = 86400ull * kTicksPerSecond;

}  // namespace

bool IsLeapYear(std::int32_t year) {
  if (year < 1582) return year % 4 == 0;
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t DaysInMonth(std::int32_t month, std::int32_t year) {
  static const std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

void SetDate(CalendarDate& date, std::int32_t month, std::int32_t day, std::int32_t year) {
  date.month = month;
  date.day = day;
  date.year = year;
  // The earlier dayNumber and weekday stay as they were.
  if (month <= 0) return;
  // 64-bit intermediates: the year comes from outside text.
  std::int64_t y = static_cast<std::int64_t>(year) + (year < 0 ? 1 : 0) - (month < 3 ? 1 : 0);
  // January and February count as months 13 and 14 of the year before, so that the leap day comes
  // last. Negative years were moved up by one because there is no year 0.
  std::int64_t m = month < 3 ? month + 12 : month;
  std::int64_t k = 1720994;
  // The test packs year, month and day into one number, 15821015 being 15 October 1582; from there
  // on the century leap days are corrected. For 1 January 2000, y = 1999 and m = 13: k = 1720996 +
  // 4 - 19 = 1720981, and n = 730134 + 428 + 1 + 1720981 = 2451544.
  if ((m + 100 * y) * 100 + day >= 15821015) k = 1720996 + y / 400 - y / 100;
  std::int64_t n = static_cast<std::int64_t>(365.25 * static_cast<double>(y)) +
                   static_cast<std::int64_t>(30.6001 * static_cast<double>(m + 1)) + day + k;
  date.dayNumber = static_cast<std::int32_t>(n);
  date.weekday = date.dayNumber != 0 ? weekdayOf(date.dayNumber) : 0;
}

void SetDayNumber(CalendarDate& date, std::int32_t n) {
  date.dayNumber = n;
  if (n == 0) {
    date.month = date.day = date.year = 0;
    date.weekday = 0;
    return;
  }
  double b = static_cast<double>(n) + 1;
  // 2299160 is 15 October 1582; from that day on, the leap days the Gregorian calendar omits are
  // added back, so the steps below can count in Julian years.
  if (n >= 2299160) {
    std::int32_t c = trunc32((b - 1867216.25) / 36524.25);
    b = b + c - trunc32(c / 4) + 1;
  }
  // The two offsets differ by 366, the length of the skipped leap year 0: the day before 1 January
  // of year 1 falls in year -1.
  b = b > 1721423 ? b + 1524 : b + 1158;
  std::int32_t c = trunc32((b - 122.1) / 365.25);
  std::int32_t d = trunc32(365.25 * c);
  std::int32_t e = trunc32((b - d) / 30.6001);
  date.day = static_cast<std::int32_t>(b) - trunc32(30.6001 * e) - d;
  // e runs from 4 for March to 15 for February; 14 and 15 belong to the next calendar year, hence
  // the 1 added below.
  date.month = e < 14 ? e - 1 : e - 13;
  date.year = c - 4716 + (date.month < 3 ? 1 : 0);
  date.weekday = weekdayOf(n);
}

void AddDays(CalendarDate& date, std::int32_t n) { SetDayNumber(date, date.dayNumber + n); }

void AddHours(DateTime& time, std::int32_t n) {
  std::int32_t q = n / 24;
  // n % 24 lies within -23 to 23, so a valid hour needs at most one correction: 1:00 minus 3 hours
  // gives -2, then 22 with q = -1.
  time.hour += n % 24;
  if (n <= 0 && time.hour < 0) {
    time.hour += 24;
    --q;
  }
  if (n > 0 && time.hour >= 24) {
    time.hour -= 24;
    ++q;
  }
  if (q != 0) AddDays(time, q);
}

// For 15:07 and n = -90, q = -1 and the minute becomes -23, then 37 with q = -2, and AddHours
// gives 13:37.
void AddMinutes(DateTime& time, std::int32_t n) {
  std::int32_t q = n / 60;
  time.minute += n % 60;
  if (n <= 0 && time.minute < 0) {
    time.minute += 60;
    --q;
  }
  if (n > 0 && time.minute >= 60) {
    time.minute -= 60;
    ++q;
  }
  AddHours(time, q);
}

// The weekday test also rejects a date filled in without SetDate or SetDayNumber, whose weekday is
// still 0.
bool IsValidDate(const CalendarDate& date) {
  return date.month >= 1 && date.month <= 12 && date.weekday >= 1 && date.weekday <= 7 && date.year != kUnsetYear &&
         date.day >= 1 && date.day <= DaysInMonth(date.month, date.year);
}

bool IsValidTime(const DateTime& time) {
  return time.hour >= 0 && time.hour <= 23 && time.minute >= 0 && time.minute <= 59 && time.second >= 0 &&
         time.second <= 59;
}

int CompareDates(const CalendarDate& a, const CalendarDate& b) {
  bool va = IsValidDate(a), vb = IsValidDate(b);
  if (!va || !vb) return order(va, vb);
  return order(a.dayNumber, b.dayNumber);
}

int CompareDateTimes(const DateTime& a, const DateTime& b, bool withTime) {
  int byDate = CompareDates(a, b);
  if (byDate != 0 || !withTime) return byDate;
  // A missing (or broken) time counts as midnight.
  auto secondsOf = [](const DateTime& t) -> std::int64_t {
    if (!IsValidTime(t)) return 0;
    return t.hour * 3600 + t.minute * 60 + t.second;
  };
  return order(secondsOf(a), secondsOf(b));
}

std::uint64_t FileTicksFromDateTime(const DateTime& time) {
  // Checked before the subtraction, whose negative result would turn into a huge unsigned number.
  if (time.dayNumber < kFileTimeEpochDay) return 0;
  std::uint64_t ticks = static_cast<std::uint64_t>(time.dayNumber - kFileTimeEpochDay) * kTicksPerDay;
  if (IsValidTime(time)) {
    std::uint64_t seconds = static_cast<std::uint64_t>(time.hour) * 3600 + time.minute * 60 + time.second;
    ticks += seconds * kTicksPerSecond;
  }
  return ticks;
}

DateTime DateTimeFromFileTicks(std::uint64_t ticks) {
  DateTime t;
  SetDayNumber(t, kFileTimeEpochDay + static_cast<std::int32_t>(ticks / kTicksPerDay));
  // Fractions of a second are dropped here, so ticks converted there and back can come out lower.
  std::uint64_t seconds = (ticks % kTicksPerDay) / kTicksPerSecond;
  t.hour = static_cast<std::int32_t>(seconds / 3600);
  t.minute = static_cast<std::int32_t>(seconds / 60 % 60);
  t.second = static_cast<std::int32_t>(seconds % 60);
  return t;
}
