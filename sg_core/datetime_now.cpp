// The system's clock and time zone behind the pure date code.
#include "sg_core/datetime_now.h"

#include "platform/files.h"

DateTime DateTimeFromSystemTime(const plat::SystemTime& st) {
  DateTime t;
  // SetDate works out the weekday and day number from the date, so nothing in st needs to supply
  // them.
  SetDate(t, st.month, st.day, st.year);
  t.hour = st.hour;
  t.minute = st.minute;
  t.second = st.second;
  return t;
}

DateTime CurrentDateTime() {
  plat::SystemTime now;
  plat::getLocalTime(&now);
  return DateTimeFromSystemTime(now);
}

// The conversion to CalendarDate keeps the date fields and drops the time.
CalendarDate CurrentDate() { return CurrentDateTime(); }

std::int32_t LocalUtcOffset() { return plat::localUtcOffsetMinutes(); }

DateContext CurrentDateContext() {
  DateContext context;
  plat::SystemTime now;
  plat::getLocalTime(&now);
  context.currentYear = now.year;
  context.utcOffsetMinutes = LocalUtcOffset();
  return context;
}

bool ParseDateTime(const std::string& text, DateTime& time) { return ParseDateTime(text, time, CurrentDateContext()); }

std::string FormatDateTime(const DateTime& time, const char* format) {
  // DateTime carries no zone, so the offset printed for code "b" is the one reported during this
  // call.
  return FormatDateTime(time, format, LocalUtcOffset());
}

std::string FormatNow(const char* format) { return FormatDateTime(CurrentDateTime(), format); }

// No zone shift is made, so UTC ticks give UTC fields, not local ones.
DateTime DateTimeFromFileTime(const plat::FileTime& time) { return DateTimeFromFileTicks(time.ticks); }

plat::FileTime FileTimeFromDateTime(const DateTime& time) {
  plat::FileTime out;
  out.ticks = FileTicksFromDateTime(time);
  return out;
}
