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
// Text as a batch file must hold it to be read back as the same name: the
// command processor reads batch files in the OEM code page, while names
// here are ANSI. The text in the OEM code page; for a full path with a
// character the OEM code page lacks, its short (8.3) name so converted;
// the text as it is when neither has an OEM form. ASCII is the same in
// both code pages, so ASCII text never changes.
std::string BatchNameText(const std::string& text);
// One SET line: SET "name=value" with the value as BatchNameText gives it
// and percent signs doubled.
std::string BatchSetLine(const std::string& name, const std::string& value);
// `text` line by line, each kept line followed by CR LF; a line that is
// "PAUSE" (letter case, one leading "@" and surrounding white space
// ignored) is dropped.
std::string WithoutPauseLines(const std::string& text);
// "\"<interpreter>\" /e:10000 /c \"\"<batch>\"\"" (the outer quotes are the pair the
// interpreter strips).
std::string BatchCommandLine(const std::string& interpreterPath, const std::string& batchPath);
