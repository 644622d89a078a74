// What the failure reports and the installation log need from the user
// interface, as hooks the interface sets when it starts. Until then (and in
// a run that never gets that far) the fallbacks below apply, so nothing here
// depends on the windows or the language table being there.
#pragma once

#include <cstdint>
#include <string>

// Text of language string `number` of the current language with its
// placeholders replaced, or "" when the language table is not loaded.
extern std::string (*reportLanguageString)(int number);
// The owner of question and error boxes: the progress window when it exists,
// else the background window (0 when neither exists).
extern std::uintptr_t (*reportOwnerWindow)();
// A Yes/No question in the language's words; true for Yes. Fallback: a plain
// question box.
extern bool (*reportAskYesNo)(const std::string& text, const std::string& caption);
// The summary page with its finish actions. Fallback: the completion box.
extern void (*reportRunSummaryPage)();

// The hooks' results with their fallbacks.
std::string reportString(int number);
std::uintptr_t reportOwner();
bool reportQuestion(const std::string& text, const std::string& caption);

// Fills the first "%<conversion>" of a text that comes from the language
// table with `value`; "%%" becomes "%" and every other "%" stays as it is.
// A translated text is data, so it never goes through printf.
std::string fillPattern(const std::string& pattern, char conversion, const std::string& value);
