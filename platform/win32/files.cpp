// Open files: CreateFileA and the calls on file handles.
#include "platform/files.h"
#include "platform/win32/win.h"

namespace plat {

using win32::handle;

// Opens, reads, writes and positions files through Win32 handles, and converts file times between
// the portable 64-bit tick count, FILETIME and calendar fields. The handle from createFile goes
// through the other calls and ends in closeHandle. Calls that return bool leave the reason for a
// failure in GetLastError. Time conversions work on local copies, so input and output may be the
// same object.
static FILETIME toFiletime(const FileTime& t) {
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(t.ticks);
  f.dwHighDateTime = static_cast<DWORD>(t.ticks >> 32);
  return f;
}

static FileTime fromFiletime(const FILETIME& f) {
  // The high half is widened before the shift, which would otherwise run out of its 32 bits: high
  // 1 and low 5 give 4294967301.
  return FileTime{static_cast<std::uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime};
}

Handle createFile(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t creation,
                  std::uint32_t flagsAndAttributes) {
  // Failure gives INVALID_HANDLE_VALUE, not null, so callers must compare with that. Leave
  // overlapped mode out of the flags, as the reads and writes below pass no OVERLAPPED.
  HANDLE h = CreateFileA(path.c_str(), access, share, nullptr, creation, flagsAndAttributes, nullptr);
  return reinterpret_cast<Handle>(h);
}

bool closeHandle(Handle h) { return CloseHandle(handle(h)) != 0; }

// At the end of a file this succeeds with a done count of 0, so loops must test the count as well
// as the result.
bool readFile(Handle h, void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD n = 0;
  BOOL ok = ReadFile(handle(h), buffer, count, &n, nullptr);
  if (done) *done = n;
  return ok != 0;
}

bool writeFile(Handle h, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD n = 0;
  BOOL ok = WriteFile(handle(h), buffer, count, &n, nullptr);
  if (done) *done = n;
  return ok != 0;
}

// Distance is signed and counts from the origin, so a negative one moves back; a target before the
// start of the file fails.
bool setFilePointer(Handle h, std::int64_t distance, std::uint32_t origin, std::int64_t* newPosition) {
  LARGE_INTEGER d, to;
  d.QuadPart = distance;
  if (!SetFilePointerEx(handle(h), d, &to, origin)) return false;
  if (newPosition) *newPosition = to.QuadPart;
  return true;
}

bool getFileSize(Handle h, std::uint64_t* size) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle(h), &info)) return false;
  *size = static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
  return true;
}

// Cuts or extends the file at the current position, so call setFilePointer first.
bool setEndOfFile(Handle h) { return SetEndOfFile(handle(h)) != 0; }
bool flushFileBuffers(Handle h) { return FlushFileBuffers(handle(h)) != 0; }

bool getFileTime(Handle h, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite) {
  FILETIME c, a, w;
  if (!GetFileTime(handle(h), &c, &a, &w)) return false;
  if (creation) *creation = fromFiletime(c);
  if (lastAccess) *lastAccess = fromFiletime(a);
  if (lastWrite) *lastWrite = fromFiletime(w);
  return true;
}

// A null pointer leaves that time of the file as it is; the handle needs the right to write
// attributes.
bool setFileTime(Handle h, const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite) {
  FILETIME c, a, w;
  if (creation) c = toFiletime(*creation);
  if (lastAccess) a = toFiletime(*lastAccess);
  if (lastWrite) w = toFiletime(*lastWrite);
  return SetFileTime(handle(h), creation ? &c : nullptr, lastAccess ? &a : nullptr, lastWrite ? &w : nullptr) != 0;
}

// Uses the bias in force now, not the one at the given date, so a winter time converted in summer
// comes out shifted by the daylight hour.
bool fileTimeToLocalFileTime(const FileTime& in, FileTime* out) {
  FILETIME i = toFiletime(in), o;
  if (!FileTimeToLocalFileTime(&i, &o)) return false;
  *out = fromFiletime(o);
  return true;
}

bool localFileTimeToFileTime(const FileTime& in, FileTime* out) {
  FILETIME i = toFiletime(in), o;
  if (!LocalFileTimeToFileTime(&i, &o)) return false;
  *out = fromFiletime(o);
  return true;
}

static SystemTime fromSystemtime(const SYSTEMTIME& s) {
  SystemTime t;
  t.year = s.wYear;
  t.month = s.wMonth;
  t.dayOfWeek = s.wDayOfWeek;
  t.day = s.wDay;
  t.hour = s.wHour;
  t.minute = s.wMinute;
  t.second = s.wSecond;
  t.milliseconds = s.wMilliseconds;
  return t;
}

bool fileTimeToSystemTime(const FileTime& in, SystemTime* out) {
  FILETIME i = toFiletime(in);
  SYSTEMTIME s;
  if (!FileTimeToSystemTime(&i, &s)) return false;
  *out = fromSystemtime(s);
  return true;
}

// Fails for dates that don't exist. The day of the week is copied but the system ignores it.
bool systemTimeToFileTime(const SystemTime& in, FileTime* out) {
  SYSTEMTIME s;
  s.wYear = in.year;
  s.wMonth = in.month;
  s.wDayOfWeek = in.dayOfWeek;
  s.wDay = in.day;
  s.wHour = in.hour;
  s.wMinute = in.minute;
  s.wSecond = in.second;
  s.wMilliseconds = in.milliseconds;
  FILETIME f;
  if (!SystemTimeToFileTime(&s, &f)) return false;
  *out = fromFiletime(f);
  return true;
}

void getLocalTime(SystemTime* out) {
  SYSTEMTIME s;
  GetLocalTime(&s);
  *out = fromSystemtime(s);
}

void getSystemTime(SystemTime* out) {
  SYSTEMTIME s;
  GetSystemTime(&s);
  *out = fromSystemtime(s);
}

std::int32_t localUtcOffsetMinutes() {
  TIME_ZONE_INFORMATION tz;
  DWORD mode = GetTimeZoneInformation(&tz);
  // Windows defines UTC as local time plus bias, so the sign is turned at the end. With a Bias of
  // -60 and a DaylightBias of -60, summer gives -120 and the result is 120, two hours east. A zone
  // without daylight saving uses Bias alone.
  LONG bias = tz.Bias;
  if (mode == TIME_ZONE_ID_DAYLIGHT)
    bias += tz.DaylightBias;
  else if (mode == TIME_ZONE_ID_STANDARD)
    bias += tz.StandardBias;
  return -bias;
}

}  // namespace plat
