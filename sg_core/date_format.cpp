// The format language for dates and times ("m/d/y h:ii:ssap",
// "d-M-yy h:ii:ssap"): at each position the longest code that starts there
// is replaced, everything else is copied.
#include <cstdio>
#include <cstring>

#include "sg_core/date_names.h"
#include "sg_core/datetime.h"

namespace {

// Each value is one output form: kCodes ties it to its letters and appendCode writes it, so a new
// code needs an entry in both.
enum class Code {
  Day, Day2, DayOrdinal, DayWords,
  Month, Month2, MonthShort, MonthName,
  Weekday, Weekday2, WeekdayShort, WeekdayName,
  Year2, Year4, Year2Words, YearWords,
  Hour12, Hour12Two, Hour24, Hour24Two,
  Minute, Minute2, Second, Second2,
  AmPm, AmPmDotted, UtcOffset,
};

struct FormatCode {
  const char* text;
  Code code;
};

// Two-letter codes come first so that the longest match wins.
const FormatCode kCodes[] = {
    {"dd", Code::Day2},      {"DD", Code::DayWords},    {"mm", Code::Month2},   {"MM", Code::MonthName},
    {"ww", Code::Weekday2},  {"WW", Code::WeekdayName}, {"yy", Code::Year4},    {"YY", Code::YearWords},
    {"hh", Code::Hour12Two}, {"HH", Code::Hour24Two},   {"ii", Code::Minute2},  {"ss", Code::Second2},
    {"ap", Code::AmPm},      {"AP", Code::AmPmDotted},  {"d", Code::Day},       {"D", Code::DayOrdinal},
    {"m", Code::Month},      {"M", Code::MonthShort},   {"w", Code::Weekday},   {"W", Code::WeekdayShort},
    {"y", Code::Year2},      {"Y", Code::Year2Words},   {"h", Code::Hour12},    {"H", Code::Hour24},
    {"i", Code::Minute},     {"s", Code::Second},       {"b", Code::UtcOffset},
};

// The format must hold exactly one %lld conversion. A 64-bit value takes at most 20 characters, so
// the 32-byte buffer does not cut it off.
void appendf(std::string& out, const char* format, std::int64_t value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, static_cast<long long>(value));
  out += buffer;
}

// "st", "nd", "rd" or "th" for a day of the month.
const char* ordinalEnding(std::int32_t n) {
  // Only the last two digits decide. Days 11 to 13 fall in the 4 to 20 range and get "th", while
  // 21 goes on to the switch, where 21 % 10 = 1 gives "st".
  std::int32_t lastTwo = (n < 0 ? -n : n) % 100;
  if (lastTwo >= 4 && lastTwo <= 20) return "th";
  switch (lastTwo % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

// First three letters or the whole name; out-of-range numbers give nothing.
void appendName(std::string& out, const char* const* names, int count, std::int32_t number, bool full) {
  if (number < 1 || number > count) return;
  const char* name = names[number - 1];
  // The shortest name in either table is "May", so taking three letters never reads past the end.
  out.append(name, full ? std::strlen(name) : 3);
}

// Midnight and noon both leave remainder 0 and show as 12; 15 becomes 3.
std::int32_t hour12(std::int32_t hour) {
  std::int32_t h = hour % 12;
  return h == 0 ? 12 : h;
}

// The remainder takes the sign of the year, so the sign is dropped: 2005 gives 5 and -44 gives 44.
std::int32_t yearModulo100(std::int32_t year) {
  std::int32_t y = year % 100;
  return y < 0 ? -y : y;
}

// Numbers are printed as stored, without a validity check, whereas a month or weekday outside its
// name table adds no name.
void appendCode(std::string& out, Code code, const DateTime& t, std::int32_t utcOffsetMinutes) {
  switch (code) {
    case Code::Day: appendf(out, "%lld", t.day); break;
    case Code::Day2: appendf(out, "%02lld", t.day); break;
    case Code::DayOrdinal:
      appendf(out, "%lld", t.day);
      out += ordinalEnding(t.day);
      break;
    case Code::DayWords: out += OrdinalWords(t.day); break;
    case Code::Month: appendf(out, "%lld", t.month); break;
    case Code::Month2: appendf(out, "%02lld", t.month); break;
    case Code::MonthShort: appendName(out, kMonthNames, 12, t.month, false); break;
    case Code::MonthName: appendName(out, kMonthNames, 12, t.month, true); break;
    case Code::Weekday: appendf(out, "%lld", t.weekday); break;
    case Code::Weekday2: appendf(out, "%02lld", t.weekday); break;
    case Code::WeekdayShort: appendName(out, kWeekdayNames, 7, t.weekday, false); break;
    case Code::WeekdayName: appendName(out, kWeekdayNames, 7, t.weekday, true); break;
    case Code::Year2: appendf(out, "%02lld", yearModulo100(t.year)); break;
    case Code::Year4: appendf(out, "%04lld", t.year); break;
    case Code::Year2Words: out += TwoDigitYearWords(yearModulo100(t.year)); break;
    case Code::YearWords: out += YearWords(t.year); break;
    case Code::Hour12: appendf(out, "%lld", hour12(t.hour)); break;
    case Code::Hour12Two: appendf(out, "%02lld", hour12(t.hour)); break;
    case Code::Hour24: appendf(out, "%lld", t.hour); break;
    case Code::Hour24Two: appendf(out, "%02lld", t.hour); break;
    case Code::Minute: appendf(out, "%lld", t.minute); break;
    case Code::Minute2: appendf(out, "%02lld", t.minute); break;
    case Code::Second: appendf(out, "%lld", t.second); break;
    case Code::Second2: appendf(out, "%02lld", t.second); break;
    case Code::AmPm: out += t.hour < 12 ? "a" : "p"; break;
    case Code::AmPmDotted: out += t.hour < 12 ? "a.m." : "p.m."; break;
    // Writes sign, hours and minutes without a colon: -90 gives '-', then 90 / 60 = 01 and 90 % 60
    // = 30, so "-0130". Zero counts as positive and gives "+0000".
    case Code::UtcOffset: {
      // Widened before negating, since the negative of INT32_MIN does not fit in 32 bits.
      std::int64_t magnitude = utcOffsetMinutes < 0 ? -static_cast<std::int64_t>(utcOffsetMinutes) : utcOffsetMinutes;
      out += utcOffsetMinutes < 0 ? '-' : '+';
      appendf(out, "%02lld", magnitude / 60);
      appendf(out, "%02lld", magnitude % 60);
      break;
    }
  }
}

}  // namespace

// Walks the format once, left to right. With the default format, 5 January 2024 15:07:09 gives
// "1/5/24 3:07:09p".
std::string FormatDateTime(const DateTime& time, const char* format, std::int32_t utcOffsetMinutes) {
  if (format == nullptr || *format == '\0') format = kDefaultDateTimeFormat;
  std::string out;
  for (const char* p = format; *p != '\0';) {
    const FormatCode* match = nullptr;
    // The first hit in table order wins, so "ddd" is read as "dd" then "d", and day 5 comes out as
    // "055".
    for (const FormatCode& candidate : kCodes) {
      std::size_t length = std::strlen(candidate.text);
      if (std::strncmp(p, candidate.text, length) == 0) {
        match = &candidate;
        break;
      }
    }
    // There is no escape for literal text: code letters are replaced even inside a word, while an
    // "a" without a following "p" is copied.
    if (match == nullptr) {
      out += *p++;
      continue;
    }
    appendCode(out, match->code, time, utcOffsetMinutes);
    p += std::strlen(match->text);
  }
  return out;
}
