// Error numbers of the corrupt-installer report raised while the archive is
// located and its header read. Users quote them, so they never change.
#pragma once

enum ArchiveError : int {
  kErrorSectionNoRawData = 9,     // the .setup section's PointerToRawData is 0
  kErrorSectionSeek = 10,         // the file cannot be positioned at the section
  kErrorArchiveMagic = 20,        // wrong magic word (or no room for it)
  kErrorSettingsPackedSize = 22,  // packed settings size out of range or beyond the section
  kErrorFileCount = 27,           // negative FileCount
  kErrorFileSize = 28,            // a FileSizes entry out of range (or beyond the section)
  kErrorDataSize = 29,            // negative DataSize
  kErrorImageRead = 35,           // the bytes before the section cannot be read
  kErrorImageChecksum = 40,       // ImageChecksum differs
  kErrorImageTailRead = 42,       // the bytes behind the section cannot be read
  kErrorPeHeaderOffset = 43,      // e_lfanew unreadable or outside 64..4096
  kErrorSectionCount = 44,        // NumberOfSections unreadable or outside 4..99
  kErrorImageArchiveSize = 45,    // negative ImageArchiveSize
  kErrorSettingsUnpack = 47,      // the settings block cannot be unpacked
};
