// The file layer's small error numbers and their fixed English texts.
#pragma once

enum FileError : int {
  kFileOk = 0,
  kFileUnknownError = 1,
  kFileInvalidName = 2,
  kFileNotFound = 3,
  kFileFolderMissing = 4,
  kFileLocked = 5,
  kFileReadFailed = 6,
  kFileWriteFailed = 7,
  kFileTooManyOpen = 8,
  kFileInvalidParameter = 9,
  kFileAlreadyExists = 10,
  kFileTooManyIndexed = 11,
  kFileAccessDenied = 12,
  kFileReadOnly = 13,
  kFileCorrupted = 14,
  kFileDeletionFailed = 15,
  kFileTooLarge = 16,
  kFileAborted = 17,
};

// The text for a code; unknown codes share the text of code 1.
const char* FileErrorText(int code);
