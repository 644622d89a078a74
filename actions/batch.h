// Command batches run through the command processor.
#pragma once

#include <string>

// Writes, runs and deletes the batch file in `folder`; true when the text
// was blank or the interpreter could be started.
bool RunBatch(const std::string& folder, bool hidden, const std::string& text);
