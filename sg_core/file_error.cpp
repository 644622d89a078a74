/*
 * Turns an error number into its text by using it as an index, so the table must keep the order of
 * the FileError values.
 */
#include "sg_core/file_error.h"

const char* FileErrorText(int code) {
  static const char* const texts[] = {
      "Success.",
      "An unknown error occurred.",
      "The filename is invalid.",
      "The file was not found.",
      "The directory does not exist.",
      "The file is locked by another application.",
      "Failed to read the file into memory.",
      "Failed to write data to the file.",
      "Too many files are already open.",
      "An invalid parameter was used.",
      "The file already exists.",
      "Too many indexed files exist.",
      "Access denied.",
      "The file's Read-Only attribute is set.",
      "The file's contents are corrupted.",
      "Deletion failed.",
      "The file is too large to load into memory.",
      "Aborted by the user.",
  };
  // The 18 texts cover codes 0 to 17; a negative or larger code must not index the table. The
  // returned text is static and never freed.
  if (code < 0 || code >= static_cast<int>(sizeof texts / sizeof texts[0])) return texts[kFileUnknownError];
  return texts[code];
}
