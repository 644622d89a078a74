// libFuzzer target: the Uninstall.DAT reader on arbitrary bytes. The file
// lies in the installation folder, where anyone who can write there can
// change it, so the uninstaller must take whatever it finds there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "uninstall/uninstall_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const UninstallContent content = parseUninstallData(text);
  // Whatever was read back is text taken from the input: nothing can be
  // longer than the file itself.
  auto within = [&](const std::string& s) {
    if (s.size() > size) __builtin_trap();
  };
  for (const std::string& s : content.files) within(s);
  for (const std::string& s : content.folders) within(s);
  for (const std::string& s : content.classKeys) within(s);
  for (const auto& entry : content.strings) within(entry.second);
  for (const AssociationEntry& a : content.associations) {
    within(a.extensionKey);
    within(a.typeKey);
    within(a.verb);
  }
  for (const std::string& s : content.firewallLines) within(s);
  return 0;
}
