// libFuzzer target: dates and times written by people (the texts of the
// project's date conditions and of the uninstall record), and the format
// language they are printed with. The input is a date text, a zero byte and
// a format; its first byte picks the year that two-digit years lean to.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sg_core/datetime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string text = input.substr(0, split);
  const std::string format = split == std::string::npos ? std::string() : input.substr(split + 1);
  DateContext context;
  context.currentYear = 1900 + (size ? data[0] : 100);
  context.utcOffsetMinutes = size > 1 ? (static_cast<int>(data[1]) - 128) * 15 : 0;

  CalendarDate date;
  std::size_t end = 0;
  if (ParseDate(text, date, context.currentYear, &end) && end > text.size()) __builtin_trap();
  DateTime time;
  const bool parsed = ParseDateTime(text, time, context);
  if (parsed && !IsValidTime(time)) __builtin_trap();
  // Formatting takes any record, the parsed one and one with its date moved.
  FormatDateTime(time, format.c_str(), context.utcOffsetMinutes);
  if (parsed && IsValidDate(time)) {
    DateTime later = time;
    AddDays(later, 1000);
    AddHours(later, 30);
    FormatDateTime(later, format.c_str(), context.utcOffsetMinutes);
    CompareDateTimes(time, later, true);
  }
  return 0;
}
