// Reading TOML tables strictly: every key a table may hold is asked for by
// name, with its type and limits, and whatever nobody asked for is reported
// as an unknown key. Messages carry the file, line and column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <toml++/toml.h>

namespace builder {

class Diagnostics {
 public:
  explicit Diagnostics(std::string source) : source_(std::move(source)) {}
  void at(const toml::source_region& where, const std::string& message);
  void general(const std::string& message);
  bool ok() const { return lines_.empty(); }
  std::string text() const;

 private:
  std::string source_;
  std::vector<std::string> lines_;
};

// A text, number or time read as the installer stores it. Optional keys
// leave `out` untouched when absent; every function returns false only for
// a key that is present but wrong (the problem is then in the diagnostics).
class TableReader {
 public:
  TableReader(const toml::table& table, std::string name, Diagnostics& diagnostics);

  const toml::table& table() const { return table_; }
  const std::string& name() const { return name_; }
  Diagnostics& diagnostics() const { return diagnostics_; }
  // "name.key", for messages.
  std::string path(const char* key) const;

  const toml::node* node(const char* key);  // marks the key as known
  bool has(const char* key) const { return table_.contains(key); }

  bool text(const char* key, std::string& out);  // converted to code page 1252
  bool boolean(const char* key, bool& out);
  // A finite number (an integer is taken too) from min to max.
  bool real(const char* key, double& out, double min, double max);
  bool integer(const char* key, std::int64_t& out, std::int64_t min, std::int64_t max);
  template <typename T>
  bool integer(const char* key, T& out, std::int64_t min, std::int64_t max) {
    std::int64_t v = out;
    if (!integer(key, v, min, max)) return false;
    out = static_cast<T>(v);
    return true;
  }
  // A byte count: an integer, or a text such as "650M", "1.44 MB" or "64K".
  bool byteSize(const char* key, std::int64_t& out);
  // A colour: an integer (0x00BBGGRR as Windows stores it) or "#RRGGBB".
  bool colour(const char* key, std::int32_t& out);
  // One of `names` (index into it).
  bool choice(const char* key, int& out, const std::vector<const char*>& names);
  // A time: a TOML date-time, a date alone (no time of day: hour -1), or
  // false for none (month 0). Six numbers in `fields`.
  bool time(const char* key, std::int32_t fields[6]);
  // Absent: null. Present with another type: null and a message.
  const toml::table* subtable(const char* key);
  const toml::array* array(const char* key);
  // An array of texts.
  bool texts(const char* key, std::vector<std::string>& out);

  // Reports every key not asked for. Call once, after reading.
  void finish();

  void problem(const toml::node& at, const std::string& message) { diagnostics_.at(at.source(), message); }

 private:
  const toml::table& table_;
  std::string name_;
  Diagnostics& diagnostics_;
  std::vector<std::string> known_;
  bool wrongType(const toml::node& n, const char* key, const char* expected);
};

// TOML node type in words, for messages.
const char* tomlTypeName(const toml::node& n);

}  // namespace builder
