// Command batches run through the command processor.
#pragma once

#include <string>

// Writes, runs and deletes the batch file in `folder`; true when the text
// was blank or the interpreter could be started.
bool RunBatch(const std::string& folder, bool hidden, const std::string& text);

// The text of SETUPBAT.BAT: "@echo off", the SET lines of the folder
// (InstallDir, InstallDrive; none when `folder` is empty) and of every
// folder lookup, then `text`, without its PAUSE lines when `dropPause`;
// every line break made CR LF.
std::string BatchFileText(const std::string& folder, const std::string& text, bool dropPause);
// Text as a batch file reads it literally: every "%" doubled, which is
// how a percent sign escapes a variable reference inside a batch.
std::string BatchLiteral(const std::string& text);
// One SET line: SET "name=value" with percent signs doubled.
std::string BatchSetLine(const std::string& name, const std::string& value);
// `text` line by line, each kept line followed by CR LF; a line that is
// "PAUSE" (letter case, one leading "@" and surrounding white space
// ignored) is dropped.
std::string WithoutPauseLines(const std::string& text);
// "\"<interpreter>\" /e:10000 /c \"\"<batch>\"\"" (the outer quotes are the pair the
// interpreter strips).
std::string BatchCommandLine(const std::string& interpreterPath, const std::string& batchPath);
