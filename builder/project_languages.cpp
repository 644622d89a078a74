// [languages]: which shipped tables go into the setup, in which order, and
// the project's own strings and languages.
#include <algorithm>
#include <cstdlib>

#include "archive/language_table.h"
#include "builder/ansi_text.h"
#include "builder/languages/shipped_languages.h"
#include "builder/printf_directives.h"
#include "builder/project_sections.h"

namespace builder {

namespace {

// The shipped strings of `language` as a column of code page 1252 texts.
std::vector<std::string> shippedColumn(const ShippedLanguage& language) {
  // Sized for all shipped numbers up front, so a number the language lacks stays an empty string.
  std::vector<std::string> column(kShippedStringCount);
  for (std::size_t i = 0; i < language.count; ++i) {
    std::string ansi;
    utf8ToAnsi(language.strings[i].text, &ansi, nullptr);  // the shipped tables are tested to convert
    // Placed by string number, not by position in the shipped table, so that a row means the same
    // text in each language.
    column[static_cast<std::size_t>(language.strings[i].number)] = ansi;
  }
  return column;
}

// A string number as a key: decimal digits, 0 to kMaxStringCount - 1.
bool stringNumber(const std::string& key, std::size_t* n) {
  // Five digits at most keep strtol far from overflow, and the digit test shuts out signs and
  // spaces. Leading zeros pass: "007" is number 7.
  if (key.empty() || key.size() > 5 || key.find_first_not_of("0123456789") != std::string::npos) return false;
  const long v = std::strtol(key.c_str(), nullptr, 10);
  if (v >= kMaxStringCount) return false;
  *n = static_cast<std::size_t>(v);
  return true;
}

}  // namespace

void readLanguages(TableReader& top, ProjectContext& c, Project* project) {
  std::vector<std::string> include = {kEnglish.name};
  std::vector<std::vector<std::string>> columns;
  const toml::table* table = top.subtable("languages");
  // Stands in for a missing [languages] table, so the code below needs no second path. It is
  // static so that it outlives the reader built on it.
  static const toml::table kEmpty;
  TableReader t(table ? *table : kEmpty, "languages", c.diagnostics);
  if (t.has("include")) t.texts("include", include);
  // Null when the project has no include key. The list is then English alone, which is shipped and
  // cannot repeat, so the messages that dereference this pointer are not reached.
  const toml::node* includeAt = t.table().get("include");

  if (include.empty() || include.size() > static_cast<std::size_t>(kMaxLanguageCount))
    t.problem(includeAt ? *includeAt : t.table(),
              "languages.include must name 1 to " + std::to_string(kMaxLanguageCount) + " languages");
  for (const std::string& name : include) {
    if (std::count(include.begin(), include.end(), name) > 1) {
      t.problem(*includeAt, "languages.include names \"" + ansiToUtf8(name) + "\" twice");
      break;
    }
  }

  std::vector<std::string> names;
  std::size_t rows = kShippedStringCount;
  for (const std::string& name : include) {
    // The include names are code page 1252 by now, but table keys and the shipped names are looked
    // up in UTF-8.
    const std::string utf8 = ansiToUtf8(name);
    const toml::table* own = table ? table->get_as<toml::table>(utf8) : nullptr;
    std::vector<std::string> column;
    // A table named after a shipped language starts from that language's own texts unless `base`
    // says otherwise.
    std::string base = utf8;
    if (own) {
      TableReader lt(*own, "languages." + utf8, c.diagnostics);
      lt.node("base");
      if (const toml::node* b = own->get("base")) {
        if (b->is_string())
          base = b->as_string()->get();
        else
          lt.problem(*b, "languages." + utf8 + ".base must be a string");
      } else if (!findShippedLanguage(utf8.c_str())) {
        base = kEnglish.name;  // a new language starts from the English texts
      }
      const ShippedLanguage* shipped = findShippedLanguage(base.c_str());
      if (!shipped) {
        lt.problem(*own, "languages." + utf8 + ": no shipped language \"" + base + "\" to start from");
        // Skips names and columns alike, so that the two lists stay parallel.
        continue;
      }
      column = shippedColumn(*shipped);
      for (auto&& [key, value] : *own) {
        const std::string k(key.str());
        if (k == "base") continue;
        std::size_t n = 0;
        lt.node(k.c_str());
        if (!stringNumber(k, &n)) {
          c.diagnostics.at(key.source(), "languages." + utf8 + ": '" + k + "' is not a string number (0 to " +
                                             std::to_string(kMaxStringCount - 1) + ")");
          continue;
        }
        std::string text;
        if (!lt.text(k.c_str(), text)) continue;
        normaliseLineBreaks(text);
        // A shipped number is filled in by the installer with the shipped
        // text's arguments; numbers beyond them are the project's own.
        if (n < static_cast<std::size_t>(kShippedStringCount)) {
          // Compared before column[n] is overwritten below. If the shipped text has no directive,
          // "100% done" is refused: the space counts as a flag and "d" as the conversion. "100%%
          // done" passes.
          const std::vector<std::string> given = printfDirectives(text), shipped = printfDirectives(column[n]);
          if (given != shipped)
            lt.problem(value, "languages." + utf8 + "." + k + ": the text has the directives " + directiveList(given) +
                                  " where the shipped text has " + directiveList(shipped) +
                                  "; keep the same ones, in the same order (write %% for a percent sign)");
        }
        // Only numbers beyond the shipped ones get here; those skipped over on the way become
        // empty strings.
        if (column.size() <= n) column.resize(n + 1);
        column[n] = text;
      }
      lt.finish();
    } else {
      const ShippedLanguage* shipped = findShippedLanguage(utf8.c_str());
      if (!shipped) {
        std::string known;
        // The list of shipped languages ends with a null pointer.
        for (const ShippedLanguage* const* l = kShippedLanguages; *l; ++l)
          known += std::string(known.empty() ? "" : ", ") + (*l)->name;
        t.problem(*includeAt, "languages.include: \"" + utf8 + "\" is neither shipped (" + known +
                                  ") nor defined by a [languages." + utf8 + "] table");
        continue;
      }
      column = shippedColumn(*shipped);
    }
    // The longest column sets the row count for all languages.
    rows = std::max(rows, column.size());
    names.push_back(name);
    columns.push_back(column);
  }
  t.node("include");
  // Looks from the other side: tables that no include entry has used. A key that does not convert
  // to code page 1252 cannot equal an include name, so it counts as unlisted.
  if (table) {
    for (auto&& [key, value] : *table) {
      const std::string k(key.str());
      std::string ansi;
      if (k == "include") continue;
      if (!value.is_table()) {
        c.diagnostics.at(key.source(), "unknown key '" + k + "' in [languages]");
      } else if (!utf8ToAnsi(k, &ansi, nullptr) || std::find(include.begin(), include.end(), ansi) == include.end()) {
        c.diagnostics.at(key.source(), "[languages." + k + "] is not listed in languages.include");
      }
    }
  }

  LanguageTable& out = project->settings.Languages;
  out.LanguageNames = names;
  // The table is indexed by string number first and language second, the reverse of `columns`, so
  // the loops below swap the two. Cells past the end of a shorter column keep the empty string
  // assigned here.
  out.LanguageStrings.assign(rows, std::vector<std::string>(names.size()));
  for (std::size_t l = 0; l < columns.size(); ++l)
    for (std::size_t n = 0; n < columns[l].size(); ++n) out.LanguageStrings[n][l] = columns[l][n];
}

}  // namespace builder
