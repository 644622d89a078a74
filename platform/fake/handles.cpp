// Open files of the fake file system: createFile, the handle calls and the
// sharing rules between handles.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/fake/state.h"
#include "platform/files.h"
#include "platform/system.h"

namespace plat {

using namespace fake::detail;

namespace {

// Turns paths into handles that pair a file node with a position, an access and a sharing mode.
// Handles on one file share its node, so a write through one is seen at once by reads through
// another, while each keeps its own position. createFile makes its checks before it changes or
// creates a node, and stores the handle last. The later calls look the handle up, check its access
// where needed, allow an injected failure and then touch the node; writeFile lets fittingBytes
// limit the count before storeWrite.
const std::uint32_t kReadWrite = kGenericRead | kGenericWrite;
// Without this flag createFile refuses to open a folder.
const std::uint32_t kBackupSemantics = 0x02000000u;

// Two opens of one file get along when each one's access is allowed by the
// other's sharing.
bool sharingConflict(const NodePtr& node, std::uint32_t access, std::uint32_t share) {
  for (auto& e : state().handles) {
    const HandleObj& h = e.second;
    // Folder listings do not count, and a closed handle is gone from the table, so it no longer
    // blocks anyone.
    if (h.kind != HandleKind::File || h.node != node) continue;
    // The first two tests hold the new access against the sharing of the open handle, the last two
    // the reverse. With a reader open that shares reading only, a new writer fails at the second
    // test.
    if ((access & kGenericRead) && !(h.share & kShareRead)) return true;
    if ((access & kGenericWrite) && !(h.share & kShareWrite)) return true;
    if ((h.access & kGenericRead) && !(share & kShareRead)) return true;
    if ((h.access & kGenericWrite) && !(share & kShareWrite)) return true;
  }
  return false;
}

// How many of `count` bytes written at the handle's position the drive
// still takes, using up its space when it fills up (runOutOfSpaceAfter).
std::uint32_t fittingBytes(const HandleObj& f, std::uint32_t count) {
  if (f.path.empty()) return count;
  auto left = state().spaceLeft.find(static_cast<char>(std::toupper(static_cast<unsigned char>(f.path[0]))));
  // A drive without an entry has no limit.
  if (left == state().spaceLeft.end()) return count;
  const std::uint64_t size = f.node->data.size();
  const std::uint64_t end = f.position + count;
  // Overwriting is free and only growth uses space. With size 100, position 90 and count 30,
  // growth is 20; if 5 bytes are left, 15 are refused and 15 of the 30 are written, ending at 105.
  const std::uint64_t growth = end > size ? end - size : 0;
  const std::uint64_t room = static_cast<std::uint64_t>(left->second);
  const std::uint64_t taken = growth < room ? growth : room;
  left->second -= static_cast<std::int64_t>(taken);
  const std::uint64_t refused = growth - taken;
  // After a seek past the end, growth includes the gap, so more can be refused than was to be
  // written. The test keeps the unsigned subtraction from wrapping.
  return refused >= count ? 0 : static_cast<std::uint32_t>(count - refused);
}

void storeWrite(HandleObj& f, const void* buffer, std::uint32_t count) {
  std::string& data = f.node->data;
  const std::uint64_t end = f.position + count;
  // A position past the end leaves a gap, which reads back as zeros.
  if (end > data.size()) data.resize(static_cast<std::size_t>(end), '\0');
  if (count) std::memcpy(&data[static_cast<std::size_t>(f.position)], buffer, count);
  f.position = end;
  f.node->written = FileTime{state().nowTicks};
  f.node->attributes |= kAttrArchive;
}

HandleObj* fileHandle(Handle h) {
  HandleObj* obj = handleOf(h, HandleKind::File);
  // Sets the error here, so callers just return false on null. A search handle is of another kind
  // and is refused too.
  if (!obj) fail(kErrorInvalidHandle);
  return obj;
}

}  // namespace

Handle createFile(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t creation,
                  std::uint32_t flagsAndAttributes) {
  Path p;
  std::uint32_t error = 0;
  if (!parsePath(path, &p, &error)) return fail(error), kInvalidHandle;
  if (injected("createFile", p.display)) return kInvalidHandle;
  // The range test relies on the creation values being consecutive from kCreateNew to
  // kTruncateExisting.
  if (creation < kCreateNew || creation > kTruncateExisting) return fail(kErrorInvalidParameter), kInvalidHandle;
  if (creation == kTruncateExisting && !(access & kGenericWrite))
    return fail(kErrorInvalidParameter), kInvalidHandle;

  NodePtr node = findNode(p);
  // Held back until the open succeeds, because even a success can carry an error code.
  std::uint32_t lastError = 0;
  if (node && node->folder) {
    if (creation == kCreateNew) return fail(kErrorFileExists), kInvalidHandle;
    // Folders can be opened but not replaced, even with the flag.
    if (!(flagsAndAttributes & kBackupSemantics) || creation == kCreateAlways || creation == kTruncateExisting)
      return fail(kErrorAccessDenied), kInvalidHandle;
  } else if (node) {
    if (creation == kCreateNew) return fail(kErrorFileExists), kInvalidHandle;
    bool overwrite = creation == kCreateAlways || creation == kTruncateExisting;
    if ((node->attributes & kAttrReadOnly) && ((access & kGenericWrite) || overwrite))
      return fail(kErrorAccessDenied), kInvalidHandle;
    // Replacing a hidden or system file needs the same attributes again.
    const std::uint32_t hs = kAttrHidden | kAttrSystem;
    // Nonzero when the file has a hidden or system bit that the caller left out: a hidden file
    // opened with no attributes is refused.
    if (creation == kCreateAlways && (node->attributes & hs & ~flagsAndAttributes))
      return fail(kErrorAccessDenied), kInvalidHandle;
    // Must come before the overwrite below, so a refused open leaves the contents as they were.
    if (sharingConflict(node, access, share)) return fail(kErrorSharingViolation), kInvalidHandle;
    if (overwrite) {
      node->data.clear();
      node->hasVersion = false;
      node->versionStrings.clear();
      node->written = FileTime{state().nowTicks};
    }
    // Only kCreateAlways takes the caller's attributes; opening or truncating keeps those of the
    // file.
    if (creation == kCreateAlways) node->attributes = (flagsAndAttributes & 0x1A7 & ~kAttrNormal) | kAttrArchive;
    // The open still succeeds. The code is how a caller learns that the file was there before.
    if (creation == kCreateAlways || creation == kOpenAlways) lastError = kErrorAlreadyExists;
  } else {
    NodePtr parent;
    if (!p.root) {
      auto it = state().nodes.find(p.parentKey);
      if (it != state().nodes.end()) parent = it->second;
    }
    if (p.root) return fail(state().drives.count(p.drive) ? kErrorAccessDenied : kErrorPathNotFound), kInvalidHandle;
    // Missing folders are not created along the way.
    if (!parent || !parent->folder) return fail(kErrorPathNotFound), kInvalidHandle;
    if (creation == kOpenExisting || creation == kTruncateExisting) return fail(kErrorFileNotFound), kInvalidHandle;
    node = makeNode(p, false);
    node->attributes = (flagsAndAttributes & 0x1A7 & ~kAttrNormal) | kAttrArchive;
  }

  HandleObj h;
  h.node = node;
  h.path = p.display;
  // Other access bits are dropped, so the read and write checks and the sharing test see just
  // these two.
  h.access = access & kReadWrite;
  h.share = share;
  // Written even when 0, which clears an error left by an earlier call.
  state().lastError = lastError;
  return newHandle(h);
}

bool closeHandle(Handle h) {
  auto it = state().handles.find(h);
  // Search handles have to go through findClose.
  if (it == state().handles.end() || it->second.kind == HandleKind::Find) return fail(kErrorInvalidHandle);
  // An injected failure keeps the handle open, and its sharing still applies.
  if (injected("closeHandle", it->second.path)) return false;
  state().handles.erase(it);
  return true;
}

bool readFile(Handle h, void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (!(f->access & kGenericRead)) return fail(kErrorAccessDenied);
  if (injected("readFile", f->path)) return false;
  const std::string& data = f->node->data;
  std::uint64_t n = 0;
  // With 10 bytes, position 8 and count 5, 2 are read. At or past the end, n stays 0 and the read
  // succeeds, which is how callers notice the end of the file.
  if (f->position < data.size()) n = std::min<std::uint64_t>(count, data.size() - f->position);
  if (n) std::memcpy(buffer, data.data() + f->position, static_cast<std::size_t>(n));
  f->position += n;
  if (done) *done = static_cast<std::uint32_t>(n);
  return true;
}

bool writeFile(Handle h, const void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done) *done = 0;
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (!(f->access & kGenericWrite)) return fail(kErrorAccessDenied);
  if (injected("writeFile", f->path)) return false;
  const std::uint32_t fits = fittingBytes(*f, count);
  storeWrite(*f, buffer, fits);
  if (done) *done = fits;
  // On a full drive the part that fits is already stored and reported in `done`, although the call
  // fails.
  return fits == count || fail(kErrorDiskFull);
}

bool setFilePointer(Handle h, std::int64_t distance, std::uint32_t origin, std::int64_t* newPosition) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (injected("setFilePointer", f->path)) return false;
  std::int64_t base = 0;
  if (origin == kFileCurrent)
    base = static_cast<std::int64_t>(f->position);
  else if (origin == kFileEnd)
    base = static_cast<std::int64_t>(f->node->data.size());
  else if (origin != kFileBegin)
    return fail(kErrorInvalidParameter);
  std::int64_t to = base + distance;
  // Tested before the position changes, so a failed seek does not move it. Seeking past the end is
  // allowed and does not grow the file by itself.
  if (to < 0) return fail(kErrorNegativeSeek);
  f->position = static_cast<std::uint64_t>(to);
  if (newPosition) *newPosition = to;
  return true;
}

bool getFileSize(Handle h, std::uint64_t* size) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (injected("getFileSize", f->path)) return false;
  *size = f->node->data.size();
  return true;
}

bool setEndOfFile(Handle h) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (!(f->access & kGenericWrite)) return fail(kErrorAccessDenied);
  if (injected("setEndOfFile", f->path)) return false;
  // Cuts the file at the position or extends it with zeros. The position stays where it is.
  f->node->data.resize(static_cast<std::size_t>(f->position), '\0');
  f->node->written = FileTime{state().nowTicks};
  return true;
}

bool flushFileBuffers(Handle h) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (!(f->access & kGenericWrite)) return fail(kErrorAccessDenied);
  // Writes reach the node at once, so there is nothing to flush beyond the checks.
  return !injected("flushFileBuffers", f->path);
}

bool getFileTime(Handle h, FileTime* creation, FileTime* lastAccess, FileTime* lastWrite) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (injected("getFileTime", f->path)) return false;
  if (creation) *creation = f->node->created;
  if (lastAccess) *lastAccess = f->node->accessed;
  if (lastWrite) *lastWrite = f->node->written;
  return true;
}

bool setFileTime(Handle h, const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite) {
  HandleObj* f = fileHandle(h);
  if (!f) return false;
  if (!(f->access & kGenericWrite)) return fail(kErrorAccessDenied);
  if (injected("setFileTime", f->path)) return false;
  // A null pointer leaves that time unchanged.
  if (creation) f->node->created = *creation;
  if (lastAccess) f->node->accessed = *lastAccess;
  if (lastWrite) f->node->written = *lastWrite;
  return true;
}

}  // namespace plat
