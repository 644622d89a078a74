/*
 * Gives typed access to TOML tables and gathers the problems found on the way. The typed getters
 * fetch their value through node(), which notes the key as asked for, then check type and limits
 * before handing the value over. finish() compares the keys in the table with those notes and
 * reports the rest, so it must run after the reading is done. Problems go to a Diagnostics shared
 * by reference, so nested readers add to one list, and reading continues after an error to report
 * more than the first.
 */
#include "builder/project_toml.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "builder/ansi_text.h"

namespace builder {

namespace {

// A limit as people write it: 20, 0.5.
std::string numberText(double v) {
  // "%g" drops trailing zeros and keeps six significant digits, so 20.0 is shown as "20"; 32
  // characters are ample for that.
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

}  // namespace

// Builds the "source:line:column: message" form, such as "project.toml:12:5: ...". A stored line
// is also what makes ok() false, so reporting a problem is enough to fail the project.
void Diagnostics::at(const toml::source_region& where, const std::string& message) {
  lines_.push_back(source_ + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column) +
                   ": " + message);
}

void Diagnostics::general(const std::string& message) { lines_.push_back(source_ + ": " + message); }

std::string Diagnostics::text() const {
  std::string out;
  for (const std::string& l : lines_) out += l + "\n";
  return out;
}

const char* tomlTypeName(const toml::node& n) {
  switch (n.type()) {
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date-time";
    default: return "nothing";
  }
}

// Table and diagnostics are kept as references and must outlive the reader. An empty name stands
// for the top level, where path() returns the bare key.
TableReader::TableReader(const toml::table& table, std::string name, Diagnostics& diagnostics)
    : table_(table), name_(std::move(name)), diagnostics_(diagnostics) {}

std::string TableReader::path(const char* key) const { return name_.empty() ? key : name_ + "." + key; }

const toml::node* TableReader::node(const char* key) {
  // The key is noted before the lookup, whether or not it is present or has the right type, so a
  // wrong value is not reported a second time as an unknown key. has() and table().get() do not
  // note it.
  known_.push_back(key);
  return table_.get(key);
}

// Always returns false, so that a getter can report and fail in one statement.
bool TableReader::wrongType(const toml::node& n, const char* key, const char* expected) {
  problem(n, path(key) + " must be " + expected + ", not " + tomlTypeName(n));
  return false;
}

bool TableReader::text(const char* key, std::string& out) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (!n->is_string()) return wrongType(*n, key, "a string");
  std::string ansi, why;
  if (!utf8ToAnsi(n->as_string()->get(), &ansi, &why)) {
    problem(*n, path(key) + ": " + why);
    return false;
  }
  if (ansi.find('\0') != std::string::npos) {
    problem(*n, path(key) + " must not contain a zero character");
    return false;
  }
  // Assigned only after all the checks, so a refused text leaves the previous value in place.
  out = ansi;
  return true;
}

bool TableReader::boolean(const char* key, bool& out) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (!n->is_boolean()) return wrongType(*n, key, "true or false");
  out = n->as_boolean()->get();
  return true;
}

bool TableReader::real(const char* key, double& out, double min, double max) {
  const toml::node* n = node(key);
  if (!n) return true;
  double v;
  if (n->is_integer())
    v = static_cast<double>(n->as_integer()->get());
  else if (n->is_floating_point())
    v = n->as_floating_point()->get();
  else
    return wrongType(*n, key, "a number");
  // TOML has inf and nan; the comparison also refuses nan.
  if (!(v >= min && v <= max)) {
    problem(*n, path(key) + " must be a number from " + numberText(min) + " to " + numberText(max));
    return false;
  }
  out = v;
  return true;
}

bool TableReader::integer(const char* key, std::int64_t& out, std::int64_t min, std::int64_t max) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (!n->is_integer()) return wrongType(*n, key, "an integer");
  const std::int64_t v = n->as_integer()->get();
  // Both limits are included. The template overload in the header relies on this check when it
  // casts the result to a narrower type.
  if (v < min || v > max) {
    problem(*n, path(key) + " must be between " + std::to_string(min) + " and " + std::to_string(max));
    return false;
  }
  out = v;
  return true;
}

bool TableReader::byteSize(const char* key, std::int64_t& out) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (n->is_integer()) {
    out = n->as_integer()->get();
    if (out < 0) {
      problem(*n, path(key) + " must not be negative");
      return false;
    }
    return true;
  }
  if (!n->is_string()) return wrongType(*n, key, "a byte count");
  const std::string& s = n->as_string()->get();
  char* end = nullptr;
  // strtod reads the leading number and leaves `end` at the unit. For "1.44 MB" the value is 1.44
  // and the rest " MB", which becomes "MB" without the space; 1.44 * 1048576 is 1509949.44,
  // rounded down to 1509949.
  const double value = std::strtod(s.c_str(), &end);
  std::string unit(end);
  unit.erase(std::remove(unit.begin(), unit.end(), ' '), unit.end());
  std::transform(unit.begin(), unit.end(), unit.begin(), [](unsigned char c) { return std::toupper(c); });
  // Stays 0 for an unknown unit, which the check below uses to refuse the text. The units are
  // powers of 1024, with or without the "I".
  double scale = 0;
  if (unit.empty() || unit == "B") scale = 1;
  else if (unit == "K" || unit == "KB" || unit == "KIB") scale = 1024;
  else if (unit == "M" || unit == "MB" || unit == "MIB") scale = 1024.0 * 1024;
  else if (unit == "G" || unit == "GB" || unit == "GIB") scale = 1024.0 * 1024 * 1024;
  // Refuses a text without a leading number, an unknown unit, and negative or nan values. The
  // limit of 9e18 lies just below the largest 64-bit integer, so the cast that follows cannot
  // overflow; it also stops an infinite value.
  if (end == s.c_str() || scale == 0 || !(value >= 0) || value * scale > 9e18) {
    problem(*n, path(key) + ": \"" + s + "\" is not a byte count (such as 1048576, \"650M\" or \"64K\")");
    return false;
  }
  out = static_cast<std::int64_t>(std::floor(value * scale));
  return true;
}

bool TableReader::colour(const char* key, std::int32_t& out) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (n->is_integer()) {
    const std::int64_t v = n->as_integer()->get();
    if (v < INT32_MIN || v > INT32_MAX) {
      problem(*n, path(key) + " does not fit 32 bits");
      return false;
    }
    out = static_cast<std::int32_t>(v);
    return true;
  }
  if (!n->is_string()) return wrongType(*n, key, "a colour (\"#RRGGBB\" or an integer)");
  const std::string& s = n->as_string()->get();
  // The length is tested first, so s[0] and the six characters behind it exist. Requiring hex
  // digits throughout means strtoul cannot stop early.
  const bool hex = s.size() == 7 && s[0] == '#' &&
                   std::all_of(s.begin() + 1, s.end(), [](unsigned char c) { return std::isxdigit(c); });
  if (!hex) {
    problem(*n, path(key) + ": \"" + s + "\" is not a colour of the form \"#RRGGBB\"");
    return false;
  }
  const unsigned long rgb = std::strtoul(s.c_str() + 1, nullptr, 16);
  // Red and blue change places and green stays: "#FF8000" is read as 0xFF8000 and stored as
  // 0x0080FF. The result has at most 24 bits, so it is never negative.
  out = static_cast<std::int32_t>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  return true;
}

bool TableReader::choice(const char* key, int& out, const std::vector<const char*>& names) {
  const toml::node* n = node(key);
  if (!n) return true;
  if (!n->is_string()) return wrongType(*n, key, "a string");
  const std::string& s = n->as_string()->get();
  std::string all;
  // The comparison is exact, including case. The result is the position in `names`, which callers
  // store or map, so reordering a list changes what a project means. `all` is complete only when
  // nothing matched, which is when it is needed.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (s == names[i]) {
      out = static_cast<int>(i);
      return true;
    }
    all += (i ? ", \"" : "\"") + std::string(names[i]) + "\"";
  }
  problem(*n, path(key) + ": \"" + s + "\" is not one of " + all);
  return false;
}

bool TableReader::time(const char* key, std::int32_t fields[6]) {
  const toml::node* n = node(key);
  if (!n) return true;
  // Only false means "no time"; true falls through to the type message below.
  if (n->is_boolean() && !n->as_boolean()->get()) {
    const std::int32_t none[6] = {0, 0, 0, -1, 0, 0};
    std::copy(none, none + 6, fields);
    return true;
  }
  toml::date d;
  // The hour stays -1 when the value is a date alone, which sets it apart from midnight, hour 0.
  std::int32_t hour = -1, minute = 0, second = 0;
  if (n->is_date_time()) {
    const toml::date_time& dt = n->as_date_time()->get();
    if (dt.offset) {
      problem(*n, path(key) + " must be a local date-time, without a time zone (the installer sets local time)");
      return false;
    }
    d = dt.date;
    hour = dt.time.hour;
    minute = dt.time.minute;
    second = dt.time.second;
  } else if (n->is_date()) {
    d = n->as_date()->get();
  } else {
    return wrongType(*n, key, "a date-time such as 2024-05-01T12:00:00, a date, or false");
  }
  // 2024-05-01T12:00:00 gives 2024, 5, 1, 12, 0, 0, and the date 2024-05-01 gives 2024, 5, 1, -1,
  // 0, 0. Fractions of a second are dropped.
  const std::int32_t v[6] = {d.year, d.month, d.day, hour, minute, second};
  std::copy(v, v + 6, fields);
  return true;
}

const toml::table* TableReader::subtable(const char* key) {
  const toml::node* n = node(key);
  if (!n) return nullptr;
  if (!n->is_table()) {
    wrongType(*n, key, "a table");
    return nullptr;
  }
  return n->as_table();
}

const toml::array* TableReader::array(const char* key) {
  const toml::node* n = node(key);
  if (!n) return nullptr;
  if (!n->is_array()) {
    wrongType(*n, key, "an array");
    return nullptr;
  }
  return n->as_array();
}

bool TableReader::texts(const char* key, std::vector<std::string>& out) {
  const toml::array* a = array(key);
  // array() returns null both for an absent key and for a wrong type; has() tells them apart, so
  // only the second counts as a failure.
  if (!a) return !has(key);
  bool ok = true;
  std::vector<std::string> result;
  for (const toml::node& item : *a) {
    std::string ansi, why;
    if (!item.is_string()) {
      problem(item, path(key) + " must hold strings, not " + std::string(tomlTypeName(item)));
      ok = false;
    } else if (!utf8ToAnsi(item.as_string()->get(), &ansi, &why)) {
      problem(item, path(key) + ": " + why);
      ok = false;
    } else {
      result.push_back(ansi);
    }
  }
  // All or nothing: one bad element leaves `out` as it was, though the loop goes on to report the
  // others. A good array replaces the old contents, and an empty one clears them.
  if (ok) out = result;
  return ok;
}

void TableReader::finish() {
  // Looks only at this table's own keys. The contents of a nested table are checked by the
  // finish() of the reader made for it.
  for (auto&& [key, value] : table_) {
    const std::string k(key.str());
    if (std::find(known_.begin(), known_.end(), k) == known_.end()) {
      std::string where = name_.empty() ? "at the top level" : "in [" + name_ + "]";
      diagnostics_.at(key.source(), "unknown key '" + k + "' " + where);
    }
  }
}

}  // namespace builder
