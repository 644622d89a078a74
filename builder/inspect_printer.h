// The writer behind inspect's listings: one walk over the fields prints
// either "Name: value" lines (lists indented below their name) or one JSON
// object, so that the two forms never disagree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/checksum.h"
#include "archive/flags.h"
#include "builder/ansi_text.h"

namespace builder {

inline std::string hex32(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// Stored texts are code page 1252. The text form shows them as UTF-8, as a
// terminal on the builder's side expects; JSON keeps to ASCII with \u
// escapes of the same characters. Control bytes, and the five bytes the
// code page leaves undefined, are escaped by value in both.
inline std::string quoted(const std::string& s, bool json) {
  std::string out = "\"";
  char buf[8];
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: {
        const std::uint32_t cp = ansiCodePoint(c);
        if (c >= 0x20 && c < 0x7F) {
          out += static_cast<char>(c);
        } else if (c >= 0x80 && cp != 0 && !json) {
          out += ansiToUtf8(std::string(1, static_cast<char>(c)));
        } else {
          std::snprintf(buf, sizeof buf, json ? "\\u%04X" : "\\x%02X", json && cp != 0 ? cp : c);
          out += buf;
        }
      }
    }
  }
  return out + "\"";
}

// A stored text for a line of its own, unquoted: UTF-8, with only the
// control bytes and undefined bytes escaped, so that a hostile name cannot
// drive the terminal.
inline std::string shown(const std::string& s) {
  std::string out;
  char buf[8];
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && ansiCodePoint(c) == 0)) {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += ansiToUtf8(std::string(1, static_cast<char>(c)));
    }
  }
  return out;
}

// One writer for both forms, so that the field walk below exists once.
class InspectPrinter {
 public:
  // The whole output is one object, or with `list` one array of values.
  InspectPrinter(bool json, std::string& out, bool list = false) : json_(json), out_(out) {
    levels_.push_back({list, 0});
    if (json_) out_ += list ? "[" : "{";
  }
  ~InspectPrinter() {
    if (json_) out_ += levels_.front().array ? (levels_.front().count ? "\n]\n" : "]\n") : "\n}\n";
  }

  void text(const char* name, const std::string& value) { scalar(name, quoted(value, false), quoted(value, json_)); }
  void number(const char* name, std::int64_t value) {
    std::string v = std::to_string(value);
    scalar(name, v, v);
  }
  void real(const char* name, double value) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", value);
    // JSON has no NaN or infinity; give them as strings there.
    bool finite = value == value && value - value == 0;
    scalar(name, buf, finite ? std::string(buf) : quoted(buf, true));
  }
  void boolean(const char* name, bool value) { scalar(name, value ? "yes" : "no", value ? "true" : "false"); }
  void word(const char* name, std::uint32_t value) { scalar(name, hex32(value), quoted(hex32(value), true)); }
  void bytes(const char* name, const std::string& value) {
    beginObject(name, "");
    number("size", static_cast<std::int64_t>(value.size()));
    word("checksum", ArchiveChecksum(value));
    endObject();
  }
  void hexBytes(const char* name, const std::uint8_t* data, std::size_t size) {
    std::string hex;
    char buf[4];
    for (std::size_t i = 0; i < size; ++i) {
      std::snprintf(buf, sizeof buf, "%02X", data[i]);
      hex += buf;
    }
    scalar(name, hex, quoted(hex, true));
  }
  // The names of the set bits of `value` that the table gives for `word`,
  // and whatever is left over as a number.
  void bits(const char* name, std::uint32_t value, const FlagBit* table, std::size_t count, int wordNumber) {
    std::uint32_t known = 0;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      if (table[i].word != wordNumber) continue;
      known |= table[i].mask;
      if (value & table[i].mask) names.push_back(table[i].name);
    }
    beginObject(name, hex32(value));
    if (json_) word("value", value);
    beginArray("set", names.size());
    for (const std::string& n : names) scalar("", n, quoted(n, true));
    endArray();
    if (value & ~known) word("unknown", value & ~known);
    endObject();
  }
  void beginArray(const char* name, std::size_t size) {
    if (json_) {
      key(name);
      out_ += "[";
    } else {
      line(name, std::to_string(size));
    }
    levels_.push_back({true, 0});
  }
  void endArray() { close(']'); }
  // `summary` follows the name on the text form's heading line.
  void beginObject(const char* name, const std::string& summary) {
    if (json_) {
      key(name);
      out_ += "{";
    } else {
      line(name, summary);
    }
    levels_.push_back({false, 0});
  }
  void endObject() { close('}'); }

 private:
  struct Level {
    bool array;
    std::size_t count;
  };

  void scalar(const char* name, const std::string& textValue, const std::string& jsonValue) {
    if (json_) {
      key(name);
      out_ += jsonValue;
    } else {
      line(name, textValue);
    }
  }
  void indent(std::size_t depth) { out_.append(2 * depth, ' '); }
  void key(const char* name) {
    Level& level = levels_.back();
    out_ += level.count++ ? ",\n" : "\n";
    indent(levels_.size());
    if (!level.array) out_ += quoted(name, true) + ": ";
  }
  void line(const char* name, const std::string& value) {
    Level& level = levels_.back();
    indent(levels_.size() - 1);
    if (level.array)
      out_ += "[" + std::to_string(level.count) + "]";
    else
      out_ += name;
    ++level.count;
    out_ += value.empty() ? ":\n" : ": " + value + "\n";
  }
  void close(char bracket) {
    bool empty = levels_.back().count == 0;
    levels_.pop_back();
    if (!json_) return;
    if (!empty) {
      out_ += "\n";
      indent(levels_.size());
    }
    out_ += bracket;
  }

  bool json_;
  std::string& out_;
  std::vector<Level> levels_;
};

}  // namespace builder
