// Question boxes in the language's words.
#pragma once

#include <string>

#include "platform/types.h"

// The owner of questions and error boxes: the progress window when it
// exists, else the background window (0 when neither does).
plat::WindowHandle QuestionOwner();
// Yes/No question; true for Yes. The buttons carry strings 79 and 80.
bool AskYesNo(const std::string& text, const std::string& caption);
// OK/Cancel question; true for OK. OK keeps the system's word, Cancel
// carries string 49.
bool AskOkCancel(const std::string& text, const std::string& caption);
// Asks string 28 (caption string 20); Yes ends the installation.
void ConfirmCancel();
