// Shell (shell32) and COM (ole32, oleaut32) calls.
#pragma once

#include "platform/types.h"

namespace plat {

// SHGetSpecialFolderPathA looked up in shell32 together with SHChangeNotify
// (kept once found, asked again while missing). Sets *available; *out is
// the folder as the shell gives it, empty on failure.
bool shGetSpecialFolderPath(int csidl, std::string* out, bool create, bool* available = nullptr);
// ShellExecuteA; returns the instance value (> 32 on success).
std::intptr_t shellExecute(WindowHandle owner, const std::string& verb, const std::string& file,
                           const std::string& parameters, const std::string& folder, int showCommand);
// SHFileOperationA with FO_DELETE for one path; returns its result (0 = success).
int shFileDelete(const std::string& path, std::uint32_t flags);
// SHChangeNotify(event, flags, item1, item2) with ANSI path items (or none).
void shChangeNotify(std::int32_t event, std::uint32_t flags, const std::string& item1 = "",
                    const std::string& item2 = "");

void oleInitialize();
void oleUninitialize();

}  // namespace plat
