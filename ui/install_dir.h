// The installation-folder step.
#pragma once

#include <string>

#include "platform/types.h"

// Settles installDir (registry value, earlier installation, /d or the
// default, with the folder page when asked for) and sets reinstall when the
// earlier installation's folder is used again; notes whether the folder
// already held files (folderHeldFiles). Ends the process when the
// user cancels or refuses, or when the registry-derived folder is unusable.
void ChooseInstallDir();

// The folder page; true on OK, with installDir holding the text entered.
bool RunDirectoryPage();

// Checks a trimmed, non-empty folder from the page in order (name, network,
// drive, root, Program Files, the other protected folders, removable media,
// space, confirmation), then creates it and tries writing in it. A refusal shows its error box (or the
// user declined a question) and gives false: the page is shown again.
bool AcceptChosenFolder(const std::string& folder);

// BrowseForFolder flags: 4 = no root (else the computer's drives), 2 =
// file-system folders with the new dialog style only (else shares too),
// 8 = an edit box.
enum : unsigned { kBrowseLocalOnly = 2, kBrowseNoRoot = 4, kBrowseEditBox = 8 };
// The system's folder browser starting at `text`; a chosen folder replaces
// it. True when a folder was chosen.
bool BrowseForFolder(plat::WindowHandle owner, std::string& text, const std::string& title, unsigned flags);
// The SHBrowseForFolder BIF_ flags for BrowseForFolder's flags.
std::uint32_t BrowseInfoFlags(unsigned flags);
