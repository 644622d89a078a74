// Calendar arithmetic, parsing, comparing and the format language.
#include "sg_core/datetime.h"

#include <gtest/gtest.h>

namespace {

// SetDate takes month, day, year in that order and also fills in dayNumber and weekday, which most
// tests here compare. Nothing is range-checked, so impossible dates such as 13/45/2024 can be
// built on purpose.
CalendarDate dateOf(int month, int day, int year) {
  CalendarDate d;
  SetDate(d, month, day, year);
  return d;
}

// The clock fields are stored exactly as given, after SetDate has dealt with the calendar part.
// Values such as hour 24 or -1 therefore reach IsValidTime unchanged.
DateTime timeOf(int month, int day, int year, int hour, int minute, int second) {
  DateTime t;
  SetDate(t, month, day, year);
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

// Pinning the current year keeps two-digit years independent of the day the tests run. The offset
// is in minutes, positive for zones ahead of UTC: 60 matches a written +0100.
DateContext context2024(int utcOffsetMinutes = 0) {
  DateContext c;
  c.currentYear = 2024;
  c.utcOffsetMinutes = utcOffsetMinutes;
  return c;
}

TEST(DayNumbers, KnownDatesAndWeekdays) {
  // Weekdays run from 1 for Sunday to 7 for Saturday. A weekday of 0 in the table means no fixed
  // value is expected for that row.
  struct Case {
    int month, day, year, dayNumber, weekday;
  } cases[] = {
      {1, 1, 2024, 2460310, 2},                              // a Monday
      {1, 5, 2024, 2460314, 6},                              // a Friday
      {1, 1, 2000, 2451544, 7},                              // a Saturday
      {2, 29, 2000, 2451603, 3},  {1, 1, 1970, 2440587, 5},  // a Thursday
      {1, 1, 1601, 2305813, 2},                              // FILETIME origin, a Monday
      {10, 4, 1582, 2299159, 5},                             // last Julian day, a Thursday
      {10, 15, 1582, 2299160, 6},                            // first Gregorian day, a Friday
      {3, 1, 1500, 2268992, 0},                              // Julian range; weekday checked below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year);
    CalendarDate d = dateOf(c.month, c.day, c.year);
    EXPECT_EQ(d.dayNumber, c.dayNumber);
    // Rows without a fixed weekday are still covered below, where the weekday from SetDate must
    // equal the one from SetDayNumber.
    if (c.weekday != 0) {
      EXPECT_EQ(d.weekday, c.weekday);
    }
    // The reverse conversion starts from a fresh object, so month, day, year and weekday can come
    // only from the day number.
    CalendarDate back;
    SetDayNumber(back, c.dayNumber);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.year, c.year);
    EXPECT_EQ(back.weekday, d.weekday);
  }
}

TEST(DayNumbers, CalendarReformKeepsDaysConsecutive) {
  // The calendar jumps from October 4 to October 15, 1582, but the dates in between get no
  // numbers: 2299160 - 2299159 is 1. Counting days across the reform therefore stays plain
  // subtraction.
  EXPECT_EQ(dateOf(10, 15, 1582).dayNumber - dateOf(10, 4, 1582).dayNumber, 1);
}

TEST(DayNumbers, EveryDayRoundTripsAndFollowsTheCalendar) {
  // Walk day by day from 1583 to 2400 and check the calendar step by step.
  CalendarDate prev = dateOf(1, 1, 1583);
  // Starting one past prev keeps prev on the day just before n throughout. The upper bound is
  // exclusive, so the last day checked is December 31, 2399.
  for (int n = prev.dayNumber + 1; n < dateOf(1, 1, 2400).dayNumber; ++n) {
    CalendarDate d;
    SetDayNumber(d, n);
    // ASSERT is used inside the loop because one broken rule would otherwise be reported for
    // nearly 300,000 days; the first failure ends the test.
    ASSERT_EQ(dateOf(d.month, d.day, d.year).dayNumber, n);
    ASSERT_TRUE(IsValidDate(d)) << n;
    // Weekdays cycle within 1 to 7: after 6 comes 6 % 7 + 1 = 7, and after 7 comes 7 % 7 + 1 = 1.
    ASSERT_EQ(d.weekday, prev.weekday % 7 + 1);
    // A day that is not the previous day plus one must open a new month. That is accepted only if
    // it is the 1st, the previous day was the last of its month, and the month moved on by one,
    // with 12 % 12 + 1 = 1 after December.
    if (d.day != prev.day + 1) {
      ASSERT_EQ(d.day, 1);
      ASSERT_EQ(prev.day, DaysInMonth(prev.month, prev.year));
      ASSERT_EQ(d.month, prev.month % 12 + 1);
    }
    prev = d;
  }
}

// Day number 0 stands for no date. The object starts out filled, so a field that SetDayNumber
// failed to clear would show.
TEST(DayNumbers, ZeroClearsTheDate) {
  CalendarDate d = dateOf(1, 5, 2024);
  SetDayNumber(d, 0);
  EXPECT_EQ(d.month, 0);
  EXPECT_EQ(d.day, 0);
  EXPECT_EQ(d.year, 0);
  EXPECT_EQ(d.weekday, 0);
  EXPECT_FALSE(IsValidDate(d));
}

// With a month of 0 SetDate leaves both computed fields at 0, the same values that a cleared date
// has.
TEST(DayNumbers, MonthZeroComputesNothing) {
  CalendarDate d = dateOf(0, 5, 2024);
  EXPECT_EQ(d.dayNumber, 0);
  EXPECT_EQ(d.weekday, 0);
}

// Years before the reform follow the Julian rule, where every fourth year is a leap year, so 1500
// and 1300 count. Later centuries need to be divisible by 400: 2000 is a leap year, 1900 and 2100
// are not. DaysInMonth has to agree with IsLeapYear for February.
TEST(Calendar, LeapYears) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1600, true}, {2000, true},  {1900, false}, {1500, true},  {1300, true},
               {2024, true}, {2023, false}, {2100, false}, {1582, false}, {1584, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInMonth(2, c.year), c.leap ? 29 : 28) << c.year;
  }
}

TEST(Calendar, Validity) {
  struct Case {
    int month, day, year;
    bool valid;
  } cases[] = {{1, 5, 2024, true},   {2, 29, 2024, true},  {2, 29, 2023, false}, {4, 31, 2024, false},
               {12, 31, 2024, true}, {13, 1, 2024, false}, {1, 0, 2024, false},  {1, 32, 2024, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDate(dateOf(c.month, c.day, c.year)), c.valid) << c.month << "/" << c.day << "/" << c.year;
  }
  CalendarDate unset = dateOf(1, 5, 2024);
  // Only the year is overwritten, so dayNumber still holds the value for January 5, 2024.
  // IsValidDate must look at the year itself and not just at a non-zero day number.
  unset.year = kUnsetYear;
  EXPECT_FALSE(IsValidDate(unset));

  struct TimeCase {
    int hour, minute, second;
    bool valid;
  } times[] = {{0, 0, 0, true},    {23, 59, 59, true}, {24, 0, 0, false},
               {12, 60, 0, false}, {12, 0, 60, false}, {-1, -1, -1, false}};
  // Hours run from 0 to 23, minutes and seconds from 0 to 59. The row of three -1 values is what
  // ParseDateTime leaves when it finds no time.
  for (const TimeCase& t : times) {
    EXPECT_EQ(IsValidTime(timeOf(1, 1, 2024, t.hour, t.minute, t.second)), t.valid) << t.hour << ":" << t.minute;
  }
}

// Negative amounts need a borrow from the date. C++ division truncates toward zero, so -1 / 1440
// is 0 and not -1; midnight minus one minute must nevertheless land on 23:59 the day before. The
// last row goes back 2925 minutes, two days and 45 minutes, from 10:30 on the 5th to 9:45 on the
// 3rd.
TEST(Calendar, AddingCarriesIntoTheDate) {
  struct Case {
    DateTime start;
    int minutes;
    DateTime expected;
  } cases[] = {
      {timeOf(1, 5, 2024, 23, 59, 0), 1, timeOf(1, 6, 2024, 0, 0, 0)},
      {timeOf(1, 5, 2024, 0, 0, 0), -1, timeOf(1, 4, 2024, 23, 59, 0)},
      {timeOf(1, 5, 2024, 10, 30, 0), 1440, timeOf(1, 6, 2024, 10, 30, 0)},
      {timeOf(1, 5, 2024, 1, 0, 0), -61, timeOf(1, 4, 2024, 23, 59, 0)},
      {timeOf(12, 31, 2023, 23, 0, 0), 90, timeOf(1, 1, 2024, 0, 30, 0)},
      {timeOf(3, 1, 2024, 0, 15, 0), -30, timeOf(2, 29, 2024, 23, 45, 0)},
      {timeOf(1, 5, 2024, 10, 30, 0), 0, timeOf(1, 5, 2024, 10, 30, 0)},
      {timeOf(1, 5, 2024, 10, 30, 0), -2 * 1440 - 45, timeOf(1, 3, 2024, 9, 45, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    DateTime t = c.start;
    AddMinutes(t, c.minutes);
    // dayNumber is compared along with the fields so that the two views of the date cannot drift
    // apart after a carry.
    EXPECT_EQ(t.dayNumber, c.expected.dayNumber);
    EXPECT_EQ(t.day, c.expected.day);
    EXPECT_EQ(t.month, c.expected.month);
    EXPECT_EQ(t.year, c.expected.year);
    EXPECT_EQ(t.hour, c.expected.hour);
    EXPECT_EQ(t.minute, c.expected.minute);
  }
  // 2023 is not a leap year, so the day after February 28 is already March 1.
  CalendarDate d = dateOf(2, 28, 2023);
  AddDays(d, 1);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 1);
}

// Years from 0 to 100 move to the century that puts them closest to the current year, and a tie
// goes to the later one. In 2024, 74 is 50 years away either way and becomes 2074, while 75 would
// be 51 years ahead and becomes 1975. From 101 on a year is taken literally.
TEST(Calendar, TwoDigitYearsGoToTheNearestCentury) {
  struct Case {
    int year, current, expected;
  } cases[] = {{99, 2024, 1999}, {74, 2024, 2074},  {75, 2024, 1975}, {5, 2024, 2005},
               {0, 2024, 2000},  {100, 2024, 2000}, {101, 2024, 101}, {2024, 2024, 2024},
               {50, 2000, 2050}, {51, 2000, 1951},  {1, 2099, 2101}};
  for (const Case& c : cases) {
    EXPECT_EQ(NearestCenturyYear(c.year, c.current), c.expected) << c.year << " in " << c.current;
  }
}

TEST(ParseDate, Texts) {
  // A true result means the text has the shape of a date, not that the day exists: 13/45/2024
  // parses. A missing day becomes 1, a zero month or day is refused, and numbers separated only by
  // spaces are refused unless a month name is present. A digit run too long for an int stops at
  // INT32_MAX instead of wrapping.
  struct Case {
    const char* text;
    bool ok;
    int month, day, year;
  } cases[] = {
      {"January 5, 2024", true, 1, 5, 2024},
      {"Jan 5th 2024", true, 1, 5, 2024},
      {"Friday, Jan 5 2024", true, 1, 5, 2024},
      {"fri jan 5 2024", true, 1, 5, 2024},
      {"JANUARY 5 2024", true, 1, 5, 2024},
      {"1/5/2024", true, 1, 5, 2024},
      {"1-5-24", true, 1, 5, 2024},
      {"1.5.2024", true, 1, 5, 2024},
      {"  \t1/5/2024", true, 1, 5, 2024},
      {"Jan 2nd, 2024", true, 1, 2, 2024},
      {"Jan 22nd 2024", true, 1, 22, 2024},
      {"Jan 1st 2024", true, 1, 1, 2024},
      {"Mar 3rd 2024", true, 3, 3, 2024},
      {"2024-01-05", true, 1, 5, 2024},
      {"2024/12/31", true, 12, 31, 2024},
      {"Jan 2024", true, 1, 1, 2024},
      {"1/2024", true, 1, 1, 2024},
      {"13/45/2024", true, 13, 45, 2024},
      {"5 Jan 2024", true, 1, 5, 2024},
      {"5-Jan-2024", true, 1, 5, 2024},
      {"5/January/2024", true, 1, 5, 2024},
      {"1/5/99", true, 1, 5, 1999},
      {"1/5/75", true, 1, 5, 1975},
      {"1/5/74", true, 1, 5, 2074},
      {"", false, 0, 0, 0},
      {"   ", false, 0, 0, 0},
      {"hello", false, 0, 0, 0},
      {"Friday", false, 0, 0, 0},
      {"Jan", false, 0, 0, 0},
      {"Jan 0 2024", false, 0, 0, 0},
      {"0/5/2024", false, 0, 0, 0},
      {"1/0/2024", false, 0, 0, 0},
      {"1 5 2024", false, 0, 0, 0},
      {"5 Foo 2024", false, 0, 0, 0},
      {"99999999999999999999/5/2024", true, INT32_MAX, 5, 2024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The unrelated starting date exposes fields left over from before: a failed parse must reset
    // month, day and year to 0.
    CalendarDate d = dateOf(7, 7, 1977);
    EXPECT_EQ(ParseDate(c.text, d, 2024), c.ok);
    EXPECT_EQ(d.month, c.month);
    EXPECT_EQ(d.day, c.day);
    EXPECT_EQ(d.year, c.year);
    // Rows with an impossible month or day are left out here because they parse without being
    // valid dates.
    if (c.ok && c.month <= 12 && c.day <= 31) {
      EXPECT_EQ(d.dayNumber, dateOf(c.month, c.day, c.year).dayNumber);
      EXPECT_TRUE(IsValidDate(d));
    }
    if (!c.ok) {
      EXPECT_EQ(d.dayNumber, 0);
    }
  }
  CalendarDate bad;
  // Callers that need a real day must follow ParseDate with IsValidDate, as this pair of results
  // shows.
  ASSERT_TRUE(ParseDate("13/45/2024", bad, 2024));
  EXPECT_FALSE(IsValidDate(bad));
}

TEST(ParseDate, ReportsWhereTheDateEnds) {
  struct Case {
    const char* text;
    // Offset of the first character not consumed. In "1/5/2024 3:07" the date fills 0 to 7, so 8
    // is the space; in "Jan 5, 2024, 10:00" 11 is the second comma. The month-and-year form also
    // takes the space behind the year, so 9 points at the x.
    std::size_t end;
  } cases[] = {{"1/5/2024 3:07", 8}, {"Jan 5, 2024, 10:00", 11}, {"Jan 2024 x", 9}, {"5-Jan-2024", 10}};
  for (const Case& c : cases) {
    CalendarDate d;
    std::size_t end = 0;
    ASSERT_TRUE(ParseDate(c.text, d, 2024, &end)) << c.text;
    EXPECT_EQ(end, c.end) << c.text;
  }
}

// The date is optional but the time is not: "9:05:01" succeeds without a date, while "1/5/2024"
// alone fails. Seconds that are not written become 0.
TEST(ParseDateTime, Texts) {
  struct Case {
    const char* text;
    // Minutes by which local time is ahead of UTC, passed in through the context and used when the
    // text carries a zone.
    int utcOffset;
    bool ok;
    int month, day, year;  // 0 when no date
    int hour, minute, second;
  } cases[] = {
      {"1/5/2024 3:07:09 pm", 0, true, 1, 5, 2024, 15, 7, 9},
      {"1/5/2024 3:07:09 PM", 0, true, 1, 5, 2024, 15, 7, 9},
      {"1/5/2024 3:07:09 p.m.", 0, true, 1, 5, 2024, 15, 7, 9},
      {"1/5/2024 3:07:09 a.m.", 0, true, 1, 5, 2024, 3, 7, 9},
      {"1/5/2024 12:07:09 pm", 0, true, 1, 5, 2024, 12, 7, 9},
      {"1/5/2024 15:07", 0, true, 1, 5, 2024, 15, 7, 0},
      {"1/5/2024 3:07p", 0, true, 1, 5, 2024, 15, 7, 0},
      {"1/5/2024 3:07 P", 0, true, 1, 5, 2024, 15, 7, 0},
      {"1/5/2024,10:00:00", 0, true, 1, 5, 2024, 10, 0, 0},
      {"Jan 5, 2024 10:00", 0, true, 1, 5, 2024, 10, 0, 0},
      {"12:30 am", 0, true, 0, 0, 0, 12, 30, 0},
      {"  9:05:01", 0, true, 0, 0, 0, 9, 5, 1},
      {"1/5/2024", 0, false, 1, 5, 2024, -1, -1, -1},
      {"1/5/2024 3", 0, false, 1, 5, 2024, -1, -1, -1},
      {"1/5/2024 x", 0, false, 1, 5, 2024, -1, -1, -1},
      {"1/5/2024 25:00", 0, false, 1, 5, 2024, 25, 0, 0},
      {"1/5/2024 10:61:00", 0, false, 1, 5, 2024, 10, 61, 0},
      {"", 0, false, 0, 0, 0, -1, -1, -1},
      // Zones: the time is moved from the written zone into local time.
      {"1/5/2024 10:00 +0100", 0, true, 1, 5, 2024, 9, 0, 0},
      {"1/5/2024 10:00 +0100", 60, true, 1, 5, 2024, 10, 0, 0},
      {"1/5/2024 10:00 +0000", 120, true, 1, 5, 2024, 10, 0, 0},
      {"1/5/2024 10:00 -0000", 120, true, 1, 5, 2024, 10, 0, 0},
      {"1/5/2024 00:30 +0100", 0, true, 1, 4, 2024, 23, 30, 0},
      {"1/5/2024 23:30 -0100", 0, true, 1, 6, 2024, 0, 30, 0},
      {"1/5/2024 10:00 -0530", 0, true, 1, 5, 2024, 15, 30, 0},
      {"1/5/2024 10:00:00 pm -0200", -120, true, 1, 5, 2024, 22, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " offset " << c.utcOffset);
    DateTime t;
    // The fields are compared after a failure too. A date that was read is kept with the clock at
    // -1, and an out-of-range time such as 25:00 stays in the fields although the result is false.
    EXPECT_EQ(ParseDateTime(c.text, t, context2024(c.utcOffset)), c.ok);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.hour, c.hour);
    EXPECT_EQ(t.minute, c.minute);
    EXPECT_EQ(t.second, c.second);
    // Zone shifts can cross midnight: 23:30 -0100 becomes 0:30 on January 6 when local time is
    // UTC. The day number has to follow the shifted date, not the written one.
    if (c.month != 0) {
      EXPECT_EQ(t.dayNumber, dateOf(c.month, c.day, c.year).dayNumber);
    }
  }
}

TEST(CompareDates, InvalidBeforeValidThenByDayAndTime) {
  // A default-constructed date counts as invalid. All invalid dates compare equal, so 13/45/2024
  // and this one give 0 and keep a sort order consistent.
  CalendarDate invalid;
  CalendarDate jan5 = dateOf(1, 5, 2024), jan6 = dateOf(1, 6, 2024);
  struct Case {
    CalendarDate a, b;
    int expected;
  } dates[] = {{invalid, invalid, 0},
               {invalid, jan5, -1},
               {jan5, invalid, 1},
               {jan5, jan5, 0},
               {jan5, jan6, -1},
               {jan6, jan5, 1},
               {dateOf(13, 45, 2024), invalid, 0}};
  for (const Case& c : dates) {
    EXPECT_EQ(CompareDates(c.a, c.b), c.expected) << c.a.dayNumber << " vs " << c.b.dayNumber;
  }

  // Only the date is set, leaving the time unset. Such a value compares equal to midnight and
  // before 0:00:01.
  DateTime noTime;
  SetDate(noTime, 1, 5, 2024);
  DateTime midnight = timeOf(1, 5, 2024, 0, 0, 0), oneSecond = timeOf(1, 5, 2024, 0, 0, 1);
  DateTime noon = timeOf(1, 5, 2024, 12, 0, 0), noonPlusMinute = timeOf(1, 5, 2024, 12, 1, 0);
  DateTime nextDay = timeOf(1, 6, 2024, 0, 0, 0);
  struct TimeCase {
    DateTime a, b;
    // When false, the clock is ignored and two times on the same day are equal: noon and 12:01
    // give 0.
    bool withTime;
    int expected;
  } times[] = {
      {noTime, midnight, true, 0},      {noTime, oneSecond, true, -1},
      {oneSecond, noTime, true, 1},     {noon, noonPlusMinute, true, -1},
      {noon, noonPlusMinute, false, 0}, {noonPlusMinute, nextDay, true, -1},
      {nextDay, noon, false, 1},        {noon, noon, true, 0},
  };
  int i = 0;
  for (const TimeCase& c : times) {
    EXPECT_EQ(CompareDateTimes(c.a, c.b, c.withTime), c.expected) << "case " << i++;
  }
}

// The case and the length of a letter run pick the form: m is 1, mm 01, M Jan, MM January. Minutes
// use i because m is the month. The longest known code is taken first, so yyy is yy followed by y,
// 2024 then 24. Text that is no code, including a lone a, is copied through.
TEST(FormatDateTime, Codes) {
  const DateTime t = timeOf(1, 5, 2024, 15, 7, 9);  // a Friday
  struct Case {
    const char* format;
    int utcOffset;
    const char* expected;
  } cases[] = {
      {"", 0, "1/5/24 3:07:09p"},
      {"m/d/y h:ii:ssap", 0, "1/5/24 3:07:09p"},
      {"d-M-yy h:ii:ssap", 0, "5-Jan-2024 3:07:09p"},
      {"m/d/yy HH:ii:ss", 0, "1/5/2024 15:07:09"},
      {"dd.mm.yy", 0, "05.01.2024"},
      {"D MM", 0, "5th January"},
      {"DD", 0, "Fifth"},
      {"w ww W WW", 0, "6 06 Fri Friday"},
      {"hh:i:s H", 0, "03:7:9 15"},
      {"AP ap", 0, "p.m. p"},
      {"Y / YY", 0, "Twenty-Four / Twenty Twenty-Four"},
      {"a A", 0, "a A"},
      {"yyy", 0, "202424"},
      {"x-z!", 0, "x-z!"},
      {"b", 60, "+0100"},
      {"b", -300, "-0500"},
      {"b", 0, "+0000"},
      {"b", 330, "+0530"},
  };
  for (const Case& c : cases) {
    // The offset feeds only the b code and does not move the clock: 330 minutes prints as +0530,
    // five hours and 30 minutes.
    EXPECT_EQ(FormatDateTime(t, c.format, c.utcOffset), c.expected) << c.format;
  }
  // A null format selects the same default layout as an empty one.
  EXPECT_EQ(FormatDateTime(t, nullptr, 0), "1/5/24 3:07:09p");
}

// On the twelve-hour clock both 0 and 12 show as 12 and differ only in the a or p. Hour 13 shows
// as 1, or 01 for hh.
TEST(FormatDateTime, ClockAndOrdinalEdges) {
  struct Case {
    int hour;
    const char* expected;  // "h hh ap AP"
  } hours[] = {
      {0, "12 12 a a.m."}, {11, "11 11 a a.m."}, {12, "12 12 p p.m."}, {13, "1 01 p p.m."}, {23, "11 11 p p.m."}};
  for (const Case& c : hours) {
    EXPECT_EQ(FormatDateTime(timeOf(1, 5, 2024, c.hour, 0, 0), "h hh ap AP", 0), c.expected) << c.hour;
  }
  // 11, 12 and 13 end in th despite their last digit, while 21, 22 and 23 go back to st, nd and
  // rd.
  struct DayCase {
    int day;
    const char* ordinal;
    const char* words;
  } days[] = {{1, "1st", "First"},           {2, "2nd", "Second"},         {3, "3rd", "Third"},
              {4, "4th", "Fourth"},          {11, "11th", "Eleventh"},     {12, "12th", "Twelfth"},
              {13, "13th", "Thirteenth"},    {20, "20th", "Twentieth"},    {21, "21st", "Twenty-First"},
              {22, "22nd", "Twenty-Second"}, {23, "23rd", "Twenty-Third"}, {30, "30th", "Thirtieth"},
              {31, "31st", "Thirty-First"}};
  for (const DayCase& c : days) {
    DateTime t = timeOf(1, c.day, 2024, 0, 0, 0);
    EXPECT_EQ(FormatDateTime(t, "D", 0), c.ordinal);
    EXPECT_EQ(FormatDateTime(t, "DD", 0), c.words);
  }
  // A year below ten within its century keeps its leading zero in digits and is spoken with Oh in
  // words.
  EXPECT_EQ(FormatDateTime(timeOf(1, 5, 2005, 0, 0, 0), "y Y", 0), "05 Oh Five");
  // The four-digit form is padded too, so the year 987 keeps a fixed width.
  EXPECT_EQ(FormatDateTime(timeOf(1, 5, 987, 0, 0, 0), "yy", 0), "0987");
}

TEST(NumberWords, CardinalsAndYears) {
  struct Case {
    std::int64_t n;
    const char* words;
  } cardinals[] = {{0, "Zero"},
                   {7, "Seven"},
                   {15, "Fifteen"},
                   {40, "Forty"},
                   {99, "Ninety-Nine"},
                   {100, "One Hundred"},
                   {105, "One Hundred Five"},
                   {1000, "One Thousand"},
                   {2024, "Two Thousand Twenty-Four"},
                   {1000001, "One Million One"},
                   {-3, "Minus Three"}};
  // Groups that are zero are left out, so 1000001 reads One Million One with no thousands between.
  for (const Case& c : cardinals) EXPECT_EQ(CardinalWords(c.n), c.words) << c.n;
  // The magnitude of INT64_MIN does not fit in an int64, so plain negation would overflow. The
  // test asks only for some text, not for exact words.
  EXPECT_FALSE(CardinalWords(INT64_MIN).empty());

  // Years are read as two pairs, 19 and 05 giving Nineteen Oh Five, and an empty second pair gives
  // Hundred. 2000 to 2009 are read as plain numbers instead, and pairs resume with 2010.
  Case years[] = {
      {2024, "Twenty Twenty-Four"}, {1999, "Nineteen Ninety-Nine"}, {2000, "Two Thousand"}, {2005, "Two Thousand Five"},
      {1900, "Nineteen Hundred"},   {1905, "Nineteen Oh Five"},     {2010, "Twenty Ten"},   {5, "Five"},
      {105, "One Oh Five"},         {-44, "Minus Forty-Four"}};
  for (const Case& c : years) EXPECT_EQ(YearWords(c.n), c.words) << c.n;
}

// Ticks are 100-nanosecond units counted from January 1, 1601. For 1970 the day numbers differ by
// 2440587 - 2305813 = 134774, and 134774 days of 864000000000 ticks give 116444736000000000.
TEST(FileTicks, ConvertBothWays) {
  struct Case {
    DateTime time;
    std::uint64_t ticks;
  } cases[] = {
      {timeOf(1, 1, 1601, 0, 0, 0), 0},
      {timeOf(1, 1, 1970, 0, 0, 0), 116444736000000000ull},
      {timeOf(1, 15, 2024, 10, 0, 0), 133497864000000000ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileTicksFromDateTime(c.time), c.ticks);
    DateTime back = DateTimeFromFileTicks(c.ticks);
    EXPECT_EQ(back.dayNumber, c.time.dayNumber);
    EXPECT_EQ(back.hour, c.time.hour);
    EXPECT_EQ(back.minute, c.time.minute);
    EXPECT_EQ(back.second, c.time.second);
  }
  DateTime noTime;
  // With no time set, the conversion takes the start of the day.
  SetDate(noTime, 1, 1, 1970);
  EXPECT_EQ(FileTicksFromDateTime(noTime), 116444736000000000ull);
  // Ticks are unsigned and cannot express a moment before 1601, so an unset date and the year 1600
  // both give 0. That is also the value of the origin itself, so 0 alone does not prove a failure.
  EXPECT_EQ(FileTicksFromDateTime(DateTime()), 0u);
  EXPECT_EQ(FileTicksFromDateTime(timeOf(1, 1, 1600, 0, 0, 0)), 0u);
  // Parts of a second are dropped.
  EXPECT_EQ(DateTimeFromFileTicks(116444736000000000ull + 9999999).second, 0);
}

}  // namespace
