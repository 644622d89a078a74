// Lookup of the language string table with placeholder expansion, and the
// filling of translated texts that carry printf-style conversions.
#pragma once

#include <string>
#include <vector>

// Text number n of the current language with "<product>", "<description>"
// and "<os>" replaced; empty when n or the language lies outside the table.
// The replacement is made once, in the stored string itself.
std::string LanguageString(int n);
// Forgets which stored texts were expanded, for a table filled anew.
void ForgetLanguageExpansions();

// Fills the conversions of a translated text ("%s", "%c", "%d", "%I64d", ...)
// one after the other with `values`; "%%" becomes "%". A conversion without
// a value left stays as it is. Translated texts are data, so they never go
// through printf, where a stray conversion would read past the arguments.
std::string FillText(const std::string& pattern, const std::vector<std::string>& values);
// FillText of LanguageString(n).
std::string LanguageText(int n, const std::vector<std::string>& values);
