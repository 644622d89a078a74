// Reading dates and times from texts written by people ("Jan 5th 2024",
// "1/5/2024 3:07:09 pm", "2024-01-05 15:07 +0100").
#include <cstring>

#include "sg_core/date_names.h"
#include "sg_core/datetime.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDateSeparator(char c) { return c == '/' || c == '.' || c == '-'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void skipBlanks(const char*& p) {
  while (isBlank(*p)) ++p;
}

// An optional sign and decimal digits; no digits give 0. Saturates instead
// of overflowing on absurdly long numbers.
std::int32_t readNumber(const char*& p) {
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::int64_t value = 0;
  for (; isDigit(*p); ++p) {
    if (value < INT32_MAX) value = value * 10 + (*p - '0');
  }
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<std::int32_t>(negative ? -value : value);
}

bool startsWithNoCase(const char* p, const char* prefix, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (lower(p[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// Index of the name at p, matched in full or by its first three letters,
// or -1; p is moved past the matched letters.
int matchName(const char*& p, const char* const* names, int count) {
  for (int i = 0; i < count; ++i) {
    std::size_t full = std::strlen(names[i]);
    if (startsWithNoCase(p, names[i], full)) {
      p += full;
      return i;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (startsWithNoCase(p, names[i], 3)) {
      p += 3;
      return i;
    }
  }
  return -1;
}

// The date grammar; fills month, day and year and leaves p after the date.
bool readDate(const char*& p, std::int32_t& month, std::int32_t& day, std::int32_t& year) {
  skipBlanks(p);
  if (*p == '\0') return false;
  if (isLetter(*p) && matchName(p, kWeekdayNames, 7) >= 0) {
    if (*p == ',') ++p;
    skipBlanks(p);
  }

  if (isLetter(*p)) {  // "January 5, 2024", "Jan 5th 2024", "Jan 2024"
    int m = matchName(p, kMonthNames, 12);
    if (m < 0) return false;
    month = m + 1;
    skipBlanks(p);
    day = readNumber(p);
    if (day == 0) return false;
    static const char* const kOrdinalEndings[] = {"th", "st", "nd", "rd"};
    for (const char* ending : kOrdinalEndings) {
      if (p[0] == ending[0] && p[1] == ending[1]) {
        p += 2;
        break;
      }
    }
    if (*p == ',') ++p;
    skipBlanks(p);
    const char* yearStart = p;
    year = readNumber(p);
    if (year > 0 && *p != ':') return true;
    // No year (or it was the hour of a time): the number was the year.
    year = day;
    day = 1;
    p = yearStart;
    return true;
  }

  std::int32_t n = readNumber(p);
  if (n == 0) return false;
  skipBlanks(p);
  bool separator = false;
  if (isDateSeparator(*p)) {
    ++p;
    separator = true;
  }
  if (isLetter(*p)) {  // "5 Jan 2024", "5-Jan-2024"
    int m = matchName(p, kMonthNames, 12);
    if (m < 0) return false;
    day = n;
    month = m + 1;
    if (isDateSeparator(*p)) {
      ++p;
    } else {
      skipBlanks(p);
    }
    year = readNumber(p);
    return true;
  }
  if (!separator) return false;
  std::int32_t second = readNumber(p);  // numeric dates are month first
  if (second == 0) return false;
  if (!isDateSeparator(*p)) {  // "1/2024"
    month = n;
    year = second;
    day = 1;
    return true;
  }
  ++p;
  std::int32_t third = readNumber(p);
  if (n > 1000 && third < 32) {  // "2024-01-05"
    year = n;
    month = second;
    day = third;
  } else {
    month = n;
    day = second;
    year = third;
  }
  return true;
}

// The time grammar after the date; fills hour, minute and second.
// False when no time starts here or it is not a valid time.
bool readTime(const char*& p, DateTime& time) {
  skipBlanks(p);
  if (!isDigit(*p)) return false;
  std::int32_t hour = readNumber(p);
  if (*p != ':') return false;
  ++p;
  time.hour = hour;
  time.minute = readNumber(p);
  skipBlanks(p);
  if (*p == ':') {
    ++p;
    time.second = readNumber(p);
    skipBlanks(p);
    char c = lower(*p);
    if (c == 'a' || c == 'p') {
      ++p;
      if (c == 'p' && time.hour < 12) time.hour += 12;
      if (*p == '.') ++p;
      if (*p == 'm') {
        ++p;
        if (*p == '.') ++p;
      }
    }
  } else {
    time.second = 0;
    if (lower(*p) == 'p' && time.hour < 12) time.hour += 12;
  }
  return IsValidTime(time);
}

}  // namespace

std::int32_t NearestCenturyYear(std::int32_t year, std::int32_t currentYear) {
  if (year > 100) return year;
  std::int64_t base = static_cast<std::int64_t>(year) + (currentYear - currentYear % 100);
  auto distance = [currentYear](std::int64_t y) { return y > currentYear ? y - currentYear : currentYear - y; };
  std::int64_t best = base;
  if (distance(base - 100) < distance(best)) best = base - 100;
  if (distance(base + 100) < distance(best)) best = base + 100;
  return static_cast<std::int32_t>(best);
}

bool ParseDate(const std::string& text, CalendarDate& date, std::int32_t currentYear, std::size_t* end) {
  const char* start = text.c_str();
  const char* p = start;
  std::int32_t month = 0, day = 0, year = 0;
  date = CalendarDate();
  if (!readDate(p, month, day, year)) return false;
  SetDate(date, month, day, NearestCenturyYear(year, currentYear));
  if (end) *end = static_cast<std::size_t>(p - start);
  return true;
}

bool ParseDateTime(const std::string& text, DateTime& time, const DateContext& context) {
  time = DateTime();
  std::size_t end = 0;
  const char* p = text.c_str();
  if (ParseDate(text, time, context.currentYear, &end)) {
    p += end;
    if (*p == ',' || *p == ':') ++p;
  }
  // Without a time the fields stay -1; a broken time keeps what was read.
  if (!readTime(p, time)) return false;
  skipBlanks(p);
  if (*p == '+' || *p == '-') {
    std::int32_t zone = readNumber(p);
    if (zone != 0) {
      std::int32_t zoneMinutes = zone / 100 * 60 + zone % 100;
      AddMinutes(time, context.utcOffsetMinutes - zoneMinutes);
    }
  }
  return true;
}
