// The text of a log section, from plain values.
#include <cstdio>

#include "report/install_log.h"

// Builds the header first, then adds details and problems, touching neither a file nor the two
// buffers defined here; callers pass the contents in.
std::string logText;
std::string errorText;

bool isLogTextBlank(const std::string& text) { return text.find_first_not_of(" \r\n\t") == std::string::npos; }

std::string installLogHeader(const LogHeader& h) {
  std::string text = "\r\nInstallation log for: " + h.productName + "\r\n";
  text += "Install date: " + h.date + "\r\n";
  if (h.uninstallSupport) text += std::string("Install type: ") + (h.reinstall ? "Reinstall" : "New") + "\r\n";
  text += "Install location: " + h.installDir + "\r\n";
  // With 20.0 the line takes 25 characters plus the terminator; a number longer than ten
  // characters would be cut and lose part of its line end.
  char version[32];
  std::snprintf(version, sizeof version, "Installer version: %.1f\r\n", kInstallerVersion);
  text += version;
  if (h.productVersion.find_first_not_of(" \t\r\n") != std::string::npos)
    text += "Product version: " + h.productVersion + "\r\n";
  text += "\r\n";
  return text;
}

std::string installLogSection(const LogHeader& header, const std::string& details, const std::string& problems) {
  std::string text = installLogHeader(header);
  if (!isLogTextBlank(details)) text += "\r\n" + details;
  // No separator is added here, so the problems must bring their own line breaks.
  text += problems;
  return text;
}
