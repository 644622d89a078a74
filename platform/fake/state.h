// Internal state of the fake machine, shared by the fake backend's sources.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/ui.h"

namespace fake {
namespace detail {

std::string lower(const std::string& s);
bool containsNoCase(const std::string& text, const std::string& part);

// --- File system ---------------------------------------------------------
struct Node {
  bool folder = false;
  std::string name;  // the last path component as created
  std::uint32_t attributes = plat::kAttrArchive;
  plat::FileTime created, accessed, written;
  std::string data;
  bool hasVersion = false;
  plat::FileVersion version;
  std::map<std::string, std::string> versionStrings;
  // A folder link (junction or symbolic link): the display path of its
  // target, empty for every other node.
  std::string linkTarget;
};
using NodePtr = std::shared_ptr<Node>;

// An absolute path taken apart. `key` is the lower-case form used to find
// the node ("c:\\a\\b"; a drive root is "c:"); `display` keeps the letter
// case of the caller ("C:\\A\\b").
struct Path {
  std::string key, display;
  char drive = 0;  // upper case
  bool root = false;
  std::string parentKey;  // empty for a root
  std::string leaf;       // last component as given; empty for a root
};
// Parses a path (relative ones against the current folder). On failure
// returns false with the Windows error for a file call.
// Folder links on the way are followed to their targets.
bool parsePath(const std::string& in, Path* out, std::uint32_t* error);
// The same without following folder links: the name as written, as
// GetFullPathName gives it.
bool parseName(const std::string& in, Path* out, std::uint32_t* error);
std::string displayPath(const std::string& key);  // the key's path with the nodes' letter case

enum class HandleKind { File, Find, Process, Thread };
struct HandleObj {
  HandleKind kind = HandleKind::File;
  NodePtr node;
  std::string path;  // display path at open time (failure-injection subject)
  std::uint32_t access = 0, share = 0;
  std::uint64_t position = 0;
  std::vector<plat::FindData> found;  // Find
  std::size_t next = 0;
  std::size_t process = 0;  // Process / Thread: index into processes
  bool held = false;        // opened by holdOpen
};

struct RunningProcess {
  std::uint32_t exitCode = 0;
  std::uint64_t endsAtTick = 0;
};

// --- Registry ------------------------------------------------------------
struct RegValue {
  std::string name;
  std::uint32_t type = 0;
  std::string data;
};
struct RegKey {
  std::string name;
  RegKey* parent = nullptr;
  bool deleted = false;
  std::vector<std::shared_ptr<RegKey>> subKeys;  // creation order
  std::vector<RegValue> values;                  // creation order
};
using RegKeyPtr = std::shared_ptr<RegKey>;
struct OpenKey {
  RegKeyPtr key;
  std::uint32_t access = 0;
};

struct Failure {
  std::string operation, match;
  std::uint32_t error = 0;
  int times = -1, skip = 0;
  bool exact = false;  // the subject must equal `match`, not just contain it
};

struct LibraryScript {
  std::string library, function;
  std::int32_t result = 0;
  std::uint32_t error = 0;
};

struct State {
  Machine machine;
  std::map<std::string, NodePtr> nodes;  // by key
  std::map<char, fake::Drive> drives;
  std::map<char, std::int64_t> spaceLeft;  // drives that fill up: bytes files may still grow by
  std::string currentDir = "C:\\Setup";
  std::map<plat::Handle, HandleObj> handles;
  plat::Handle nextHandle = 0x100;
  std::vector<RunningProcess> processes;

  std::map<std::string, std::string> environment;  // key lower case -> "Name=value"
  std::uint64_t nowTicks = 0;                      // FILETIME, UTC
  std::uint64_t tickCount = 0;                     // milliseconds
  std::uint32_t lastError = 0;
  bool redirectionDisabled = false;
  std::uint32_t tempCounter = 0;

  std::map<plat::KeyHandle, RegKeyPtr> hives;
  std::map<plat::KeyHandle, OpenKey> keys;
  plat::KeyHandle nextKey = 0x1000;
  std::vector<std::string> registryViewCalls;
  std::set<const RegKey*> writeDeniedHives;  // hive roots (denyRegistryWrites)

  std::set<std::string> missingFunctions;
  std::vector<Failure> failures;
  std::vector<Operation> operations;

  std::vector<ProcessScript> processScripts;
  std::vector<ProcessStart> processStarts;
  std::vector<LibraryScript> libraryScripts;
  std::vector<LibraryCall> libraryCalls;
  std::vector<std::pair<std::string, std::intptr_t>> shellScripts;
  std::vector<ShellExecuteCall> shellExecuteCalls;
  std::vector<ShellNotify> shellNotifications;
  std::vector<std::string> recycledPaths;
  std::map<int, std::string> specialFolders;
  std::map<std::string, std::string> shortNames;  // key lower case -> 8.3 form
  std::vector<std::string> systemCalls;
  std::vector<int> answers;
  std::vector<MessageBoxCall> messageBoxes;
  fake::Firewall firewall;
};
State& state();

// Failure injection: true (and the last error set) when this call must fail.
bool injected(const char* operation, const std::string& subject);
// The same for calls that return their error: 0 or the error to return.
std::uint32_t injectedCode(const char* operation, const std::string& subject);
bool fail(std::uint32_t error);  // sets the last error, returns false
bool functionMissing(const char* name);

NodePtr findNode(const Path& p);
NodePtr makeNode(const Path& p, bool folder);  // parent must exist
std::vector<std::string> childKeys(const std::string& folderKey);
// Whether any open handle on the node does not let others do `access`
// (kGenericRead/kGenericWrite) or delete/rename it (access 0 = delete).
bool nodeInUse(const NodePtr& node);
bool sharingAllowsDelete(const NodePtr& node);
HandleObj* handleOf(plat::Handle h, HandleKind kind);
plat::Handle newHandle(HandleObj obj);

// Registry internals shared with the file side (pending renames).
RegKeyPtr regResolve(const std::string& keyPath, bool create);
std::string regKeyPath(const RegKey* key);

// Whether writes are refused for the key: it lies in a write-denied hive.
bool regWriteDenied(const RegKey* key);

void resetRegistry();
void resetFiles();

}  // namespace detail
}  // namespace fake
