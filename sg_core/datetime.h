// Calendar dates and times of day: day numbers, parsing of texts written by
// people, comparing, and the compact format language used for the
// installation log and the uninstall record.
//
// Everything here is pure arithmetic. What depends on the running system
// (today's year for two-digit years, the local offset from UTC) is passed
// in as a DateContext; sg_core/datetime_now.h supplies the system's values
// and the convenience forms that use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Marks a year that was never set.
constexpr std::int32_t kUnsetYear = INT32_MIN;

// A calendar date. dayNumber is the astronomical Julian Day Number minus
// one (Julian calendar up to 4 October 1582, Gregorian from 15 October
// 1582); 0 means the record holds no date.
struct CalendarDate {
  std::int32_t dayNumber = 0;
  std::int32_t month = 0;    // 1-12
  std::int32_t day = 0;      // 1-31
  std::int32_t year = 0;     // full year
  std::int32_t weekday = 0;  // 1 Sunday ... 7 Saturday; 0 without a date
};

// A date followed by a time of day; each time field is -1 without a time.
struct DateTime : CalendarDate {
  std::int32_t hour = -1;
  std::int32_t minute = -1;
  std::int32_t second = -1;
};

// What parsing and formatting need to know about the running system.
struct DateContext {
  std::int32_t currentYear = 2000;    // for two-digit years
  std::int32_t utcOffsetMinutes = 0;  // minutes east of UTC
};

bool IsLeapYear(std::int32_t year);
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);

// Stores the date and computes dayNumber and weekday (nothing is computed
// when month <= 0).
void SetDate(CalendarDate& date, std::int32_t month, std::int32_t day, std::int32_t year);
// Stores n and computes month, day, year and weekday; 0 clears the date.
void SetDayNumber(CalendarDate& date, std::int32_t n);
void AddDays(CalendarDate& date, std::int32_t n);
// Carry into the next unit and on into the date.
void AddHours(DateTime& time, std::int32_t n);
void AddMinutes(DateTime& time, std::int32_t n);

bool IsValidDate(const CalendarDate& date);
bool IsValidTime(const DateTime& time);

// Moves a year of 100 or less into the century nearest to currentYear
// (ties between the earlier and the current century go to the current one).
std::int32_t NearestCenturyYear(std::int32_t year, std::int32_t currentYear);

// Parses a date at the start of text (month first for numeric dates). On
// success fills the date, stores the offset just after it in *end (when
// given) and returns true; on failure clears the date and returns false.
bool ParseDate(const std::string& text, CalendarDate& date, std::int32_t currentYear, std::size_t* end = nullptr);
// Parses an optional date followed by a time of day and an optional zone
// (+hhmm / -hhmm, converted to local time). True only when a valid time was
// read; the date part is filled whenever it parsed.
bool ParseDateTime(const std::string& text, DateTime& time, const DateContext& context);

// -1, 0 or 1. Invalid dates sort before valid ones and equal each other.
int CompareDates(const CalendarDate& a, const CalendarDate& b);
// With withTime, equal dates compare by their times, a missing time counting
// as 00:00:00.
int CompareDateTimes(const DateTime& a, const DateTime& b, bool withTime);

// The default format, used for a null or empty format.
constexpr const char* kDefaultDateTimeFormat = "m/d/y h:ii:ssap";
std::string FormatDateTime(const DateTime& time, const char* format, std::int32_t utcOffsetMinutes);

// English words used by the format codes DD, Y and YY.
std::string CardinalWords(std::int64_t n);      // 24 -> "Twenty-Four"
std::string OrdinalWords(std::int64_t n);       // 5 -> "Fifth"
std::string YearWords(std::int64_t year);       // 2024 -> "Twenty Twenty-Four"
std::string TwoDigitYearWords(std::int64_t n);  // 5 -> "Oh Five", 24 -> "Twenty-Four"

// FILETIME ticks (100 ns since 1 January 1601) and back; a missing time
// counts as midnight, dates before 1601 give 0.
std::uint64_t FileTicksFromDateTime(const DateTime& time);
DateTime DateTimeFromFileTicks(std::uint64_t ticks);
