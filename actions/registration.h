// Shared-file counts and component registration after the files are in.
#pragma once

// Raises the SharedDLLs count of every file of the shared-file list, first
// releasing the counts of the earlier installation when this is a
// reinstallation (uninstall support only; the caller checks the flag).
void CountSharedFiles();
// Registers the COM servers ("DllRegisterServer") and then the type
// libraries of this installation, logging one line for each.
void RegisterComponents();
