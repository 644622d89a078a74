// Numbers as English words, for the spelled-out date codes of the format
// language. Words are capitalised and tens joined by a hyphen
// ("Twenty-Four"); no "and" is used ("One Hundred Five").
#include <cstring>

#include "sg_core/datetime.h"

namespace {

const char* const kOnes[20] = {"Zero",     "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                               "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                               "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// Words of 0 < n < 1000 appended to out.
void appendBelowThousand(std::string& out, std::int64_t n) {
  if (n >= 100) {
    out += kOnes[n / 100];
    out += " Hundred";
    n %= 100;
    if (n == 0) return;
    out += ' ';
  }
  if (n < 20) {
    out += kOnes[n];
    return;
  }
  out += kTens[n / 10];
  if (n % 10 != 0) {
    out += '-';
    out += kOnes[n % 10];
  }
}

}  // namespace

std::string CardinalWords(std::int64_t n) {
  if (n == 0) return kOnes[0];
  std::string out;
  // Work on the magnitude as unsigned so that the most negative value is safe.
  std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  if (n < 0) out = "Minus ";
  static const char* const kScales[] = {"",          " Thousand",    " Million",    " Billion",
                                        " Trillion", " Quadrillion", " Quintillion"};
  std::int64_t groups[7] = {};
  int count = 0;
  for (; magnitude != 0; magnitude /= 1000) groups[count++] = static_cast<std::int64_t>(magnitude % 1000);
  bool first = true;
  for (int i = count - 1; i >= 0; --i) {
    if (groups[i] == 0) continue;
    if (!first) out += ' ';
    appendBelowThousand(out, groups[i]);
    out += kScales[i];
    first = false;
  }
  return out;
}

std::string OrdinalWords(std::int64_t n) {
  std::string words = CardinalWords(n);
  // Only the last word changes: "Twenty-One" -> "Twenty-First".
  static const struct {
    const char* cardinal;
    const char* ordinal;
  } kIrregular[] = {{"One", "First"},    {"Two", "Second"}, {"Three", "Third"},   {"Five", "Fifth"},
                    {"Eight", "Eighth"}, {"Nine", "Ninth"}, {"Twelve", "Twelfth"}};
  std::size_t cut = words.find_last_of(" -");
  std::size_t lastStart = cut == std::string::npos ? 0 : cut + 1;
  std::string last = words.substr(lastStart);
  for (const auto& entry : kIrregular) {
    if (last == entry.cardinal) return words.substr(0, lastStart) + entry.ordinal;
  }
  if (last.back() == 'y') return words.substr(0, words.size() - 1) + "ieth";
  return words + "th";
}

std::string YearWords(std::int64_t year) {
  if (year < 0) return "Minus " + YearWords(year == INT64_MIN ? INT64_MAX : -year);
  if (year < 100) return CardinalWords(year);
  // The first years of a millennium are read as a number: "Two Thousand Five".
  if (year >= 1000 && year % 1000 < 10) return CardinalWords(year);
  std::int64_t high = year / 100, low = year % 100;
  if (low == 0) return CardinalWords(high) + " Hundred";
  return CardinalWords(high) + " " + TwoDigitYearWords(low);
}

std::string TwoDigitYearWords(std::int64_t n) { return n < 10 ? "Oh " + CardinalWords(n) : CardinalWords(n); }
