// Dates and times of the running system: today, the local offset from UTC,
// and the forms of parsing and formatting that use them.
#pragma once

#include "platform/types.h"
#include "sg_core/datetime.h"

CalendarDate CurrentDate();
DateTime CurrentDateTime();
// Minutes east of UTC, daylight saving time included when it is in effect.
std::int32_t LocalUtcOffset();
// Today's year and the local offset, for the pure parsing and formatting.
DateContext CurrentDateContext();

bool ParseDateTime(const std::string& text, DateTime& time);
std::string FormatDateTime(const DateTime& time, const char* format);
std::string FormatNow(const char* format);

// SYSTEMTIME and FILETIME of the platform layer (no time-zone conversion).
DateTime DateTimeFromSystemTime(const plat::SystemTime& time);
DateTime DateTimeFromFileTime(const plat::FileTime& time);
plat::FileTime FileTimeFromDateTime(const DateTime& time);
