// Error numbers of the corrupt-installer report raised while the data area
// is assembled and its files are extracted. Users quote them, so they never
// change.
#pragma once

enum DataAreaError : int {
  kErrorVolumeRead = 50,         // an accepted volume cannot be read
  kErrorDataChecksum = 55,       // the data area's checksum differs from DataChecksum
  kErrorChunkUnpack = 60,        // a chunk cannot be unpacked
  kErrorChunkLength = 61,        // no room for a chunk, or a chunk length out of range
  kErrorChunkChecksum = 62,      // a chunk's checksum differs
  kErrorFileName = 70,           // a file record without a name (or too short for its fields)
  kErrorFileSizeNegative = 71,   // a file size below 0
  kErrorFileSizeTooLarge = 72,   // a file size above 0x40000000
  kErrorDataLeftUnread = 80,     // data-area bytes left after the last file
  kErrorRecordsLeftOver = 83,    // record-stream bytes left after the last file
  kErrorFileChecksum = 100,      // a file's checksum differs
  kErrorNoDefaultFolder = 110,   // a kind without default folder and no folder of its own
};
