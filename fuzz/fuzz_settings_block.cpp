// Reads arbitrary bytes as an unpacked settings block. The block's checksum
// is taken as the expected one, so that inputs get past the checksum and
// reach every later field, limit and list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/checksum.h"
#include "archive/settings_reader.h"

namespace {

class PlainEnvironment final : public SettingsEnvironment {
 public:
  void createBackgroundWindow(const Settings&) override {}
  bool disableFsRedirection() override { return false; }
  std::string sharedFolderBase(bool) override { return "C:\\Common Files"; }
  std::string installFolderBase(bool) override { return "C:\\Program Files"; }
  std::string windowsFolder() override { return "C:\\Windows"; }
  std::string expandFolderVariables(const std::string& text) override { return text; }
  std::string resolveRelative(const std::string& path, const std::string& base) override {
    return base + "\\" + path;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string block(reinterpret_cast<const char*>(data), size);
  for (bool actions : {false, true}) {
    SettingsStream stream(block);
    PlainEnvironment environment;
    std::string productName, uninstallName;
    bool automaticMode = false;
    SettingsReadContext context;
    context.settingsCheck = ArchiveChecksum(block);
    context.ownFileSize = 1 << 16;
    context.productName = &productName;
    context.uninstallName = &uninstallName;
    context.automaticMode = &automaticMode;
    context.environment = &environment;
    context.applyReadActions = actions;
    Settings out;
    readSettings(&stream, context, &out);
  }
  return 0;
}
