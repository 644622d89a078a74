// Rights of the process and of folders, and the restart (advapi32, user32).
// The token and access-list functions are looked up by name at the first
// use; a missing one makes the step that needs it fail.
#include <vector>

#include "platform/system.h"
#include "platform/win32/win.h"

#include <aclapi.h>

namespace plat {

namespace {

// Tells whether the process has administrator rights, switches privileges in its token, ends the
// Windows session and opens a folder to a well-known group. The token and access-list calls go
// through one table of function pointers, filled at first use and tested for null before a call.
// Granting access needs its order: take ownership, read the folder's access list, drop denied
// entries, merge in a full-access entry, write the list back. The inner steps hand back Windows
// codes or a bool, and the public functions leave the code as the thread's last error.
const char kAdvapi[] = "advapi32.dll";

template <typename F>
F advapi(const char* name) {
  return win32::lookup<F>(kAdvapi, name);
}

using OpenProcessTokenFn = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using LookupPrivilegeValueFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, PLUID);
using AdjustTokenPrivilegesFn = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);
using GetTokenInformationFn = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
using CheckTokenMembershipFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
using CreateWellKnownSidFn = BOOL(WINAPI*)(WELL_KNOWN_SID_TYPE, PSID, PSID, DWORD*);
using GetNamedSecurityInfoFn = DWORD(WINAPI*)(LPCSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*, PACL*,
                                              PACL*, PSECURITY_DESCRIPTOR*);
using SetNamedSecurityInfoFn = DWORD(WINAPI*)(LPSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL, PACL);
using SetEntriesInAclFn = DWORD(WINAPI*)(ULONG, PEXPLICIT_ACCESS_A, PACL, PACL*);
using GetAceFn = BOOL(WINAPI*)(PACL, DWORD, LPVOID*);
using DeleteAceFn = BOOL(WINAPI*)(PACL, DWORD);

// The member initialisers do the lookups, so constructing one object resolves the whole table.
struct Functions {
  OpenProcessTokenFn openProcessToken = advapi<OpenProcessTokenFn>("OpenProcessToken");
  LookupPrivilegeValueFn lookupPrivilegeValue = advapi<LookupPrivilegeValueFn>("LookupPrivilegeValueA");
  AdjustTokenPrivilegesFn adjustTokenPrivileges = advapi<AdjustTokenPrivilegesFn>("AdjustTokenPrivileges");
  GetTokenInformationFn getTokenInformation = advapi<GetTokenInformationFn>("GetTokenInformation");
  CheckTokenMembershipFn checkTokenMembership = advapi<CheckTokenMembershipFn>("CheckTokenMembership");
  CreateWellKnownSidFn createWellKnownSid = advapi<CreateWellKnownSidFn>("CreateWellKnownSid");
  GetNamedSecurityInfoFn getNamedSecurityInfo = advapi<GetNamedSecurityInfoFn>("GetNamedSecurityInfoA");
  SetNamedSecurityInfoFn setNamedSecurityInfo = advapi<SetNamedSecurityInfoFn>("SetNamedSecurityInfoA");
  SetEntriesInAclFn setEntriesInAcl = advapi<SetEntriesInAclFn>("SetEntriesInAclA");
  GetAceFn getAce = advapi<GetAceFn>("GetAce");
  DeleteAceFn deleteAce = advapi<DeleteAceFn>("DeleteAce");
};

// The static is built on the first call and kept, so a function absent then stays absent for the
// life of the process.
const Functions& fns() {
  static Functions f;
  return f;
}

// A well-known SID in a buffer of its own; empty when it cannot be made.
std::vector<BYTE> wellKnownSid(WELL_KNOWN_SID_TYPE type) {
  if (!fns().createWellKnownSid) return {};
  // The buffer starts at the largest size a SID can have. The call takes size as the capacity and
  // returns the length used, so the built-in administrators SID, with two sub-authorities, shrinks
  // it to 8 + 2 * 4 = 16 bytes.
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!fns().createWellKnownSid(type, nullptr, sid.data(), &size)) return {};
  sid.resize(size);
  return sid;
}

// The token must be open for TOKEN_ADJUST_PRIVILEGES, and callers check adjustTokenPrivileges
// beforehand because it is called here untested. Attributes of 0 disable the privilege without
// removing it from the token.
bool setPrivilege(HANDLE token, const char* name, bool enable) {
  TOKEN_PRIVILEGES tp;
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!fns().lookupPrivilegeValue || !fns().lookupPrivilegeValue(nullptr, name, &tp.Privileges[0].Luid)) return false;
  if (!fns().adjustTokenPrivileges(token, FALSE, &tp, sizeof tp, nullptr, nullptr)) return false;
  // The call succeeds even when the token lacks the privilege.
  return GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

// The caller closes the returned handle. Null stands for a missing function as well as for a
// refused request.
HANDLE processToken(DWORD access) {
  HANDLE token = nullptr;
  if (!fns().openProcessToken || !fns().openProcessToken(GetCurrentProcess(), access, &token)) return nullptr;
  return token;
}

// The owner of the folder becomes the user of the process; best effort.
void takeOwnership(const std::string& path) {
  const Functions& f = fns();
  HANDLE token = processToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
  if (!token) return;
  if (f.adjustTokenPrivileges && f.getTokenInformation && f.setNamedSecurityInfo) {
    // The first privilege allows changing the owner without rights on the folder, the second
    // allows naming any SID as owner. Their results are ignored: the owner change below succeeds
    // or fails by itself.
    setPrivilege(token, "SeTakeOwnershipPrivilege", true);
    setPrivilege(token, "SeRestorePrivilege", true);
    DWORD size = 0;
    // Without a buffer this call fails but reports the bytes needed. If size stays 0, the owner is
    // left alone.
    f.getTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size ? size : 1);
    if (size && f.getTokenInformation(token, TokenUser, user.data(), size, &size)) {
      // The function takes a non-const string, so it gets a writable, terminated copy of the path.
      std::vector<char> name(path.begin(), path.end());
      name.push_back('\0');
      f.setNamedSecurityInfo(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                             reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, nullptr, nullptr, nullptr);
    }
    setPrivilege(token, "SeTakeOwnershipPrivilege", false);
    setPrivilege(token, "SeRestorePrivilege", false);
  }
  CloseHandle(token);
}

// Removes every access-denied entry; returns how many went.
int removeDeniedEntries(PACL acl) {
  if (!acl || !fns().getAce || !fns().deleteAce) return 0;
  int removed = 0;
  // Going backwards matters because deleting an entry moves the later ones down. With denied
  // entries at 1 and 2, a forward loop would delete 1, find the other now at 1 and step past it.
  // The test comes before the decrement, so an empty list never enters the loop.
  for (DWORD i = acl->AceCount; i-- > 0;) {
    ACE_HEADER* ace = nullptr;
    if (fns().getAce(acl, i, reinterpret_cast<LPVOID*>(&ace)) && ace->AceType == ACCESS_DENIED_ACE_TYPE &&
        fns().deleteAce(acl, i))
      ++removed;
  }
  return removed;
}

// Ownership comes first because an owner may read and change the access list even when its entries
// deny that. A failure there is not reported; the read that follows shows whether access was
// enough.
DWORD grantFolderAccessCode(const std::string& path, int sidType) {
  const Functions& f = fns();
  takeOwnership(path);
  if (!f.getNamedSecurityInfo || !f.setNamedSecurityInfo) return ERROR_CALL_NOT_IMPLEMENTED;
  // acl will point into the block that sd owns, so only sd is freed, and not before the last use
  // of acl.
  PACL acl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  DWORD result = f.getNamedSecurityInfo(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        &acl, nullptr, &sd);
  if (result != ERROR_SUCCESS) return result;
  int removed = removeDeniedEntries(acl);
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  std::vector<BYTE> sid = wellKnownSid(static_cast<WELL_KNOWN_SID_TYPE>(sidType));
  // Without a SID or the merge function nothing can be granted, but removed denials are still
  // worth storing. With removed at 2 the shortened list is written and that call's code returned;
  // with 0 the folder is left as it was and ERROR_NONE_MAPPED reported.
  if (sid.empty() || !f.setEntriesInAcl) {
    result = removed ? f.setNamedSecurityInfo(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, acl, nullptr)
                     : ERROR_NONE_MAPPED;
  } else {
    EXPLICIT_ACCESS_A ea;
    ZeroMemory(&ea, sizeof ea);
    ea.grfAccessPermissions = GENERIC_ALL;
    ea.grfAccessMode = GRANT_ACCESS;
    // Files and subfolders inherit the entry too.
    ea.grfInheritance = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    // With TRUSTEE_IS_SID this field carries a pointer to the SID, not text, so sid must outlive
    // the merge.
    ea.Trustee.ptstrName = reinterpret_cast<LPSTR>(sid.data());
    PACL merged = nullptr;
    result = f.setEntriesInAcl(1, &ea, acl, &merged);
    if (result == ERROR_SUCCESS) {
      result = f.setNamedSecurityInfo(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      merged, nullptr);
      LocalFree(merged);
    }
  }
  if (sd) LocalFree(sd);
  return result;
}

}  // namespace

// The null token means the one in effect for the calling thread. An administrator running without
// elevation gets false, since the group is then present for denials only. Failure to find out also
// counts as false.
bool isUserAdministrator() {
  const Functions& f = fns();
  if (!f.checkTokenMembership) return false;
  std::vector<BYTE> admins = wellKnownSid(WinBuiltinAdministratorsSid);
  if (admins.empty()) return false;
  BOOL member = FALSE;
  return f.checkTokenMembership(nullptr, admins.data(), &member) && member;
}

bool adjustPrivilege(const std::string& name, bool enable) {
  if (!fns().adjustTokenPrivileges) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  HANDLE token = processToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY);
  if (!token) return false;
  bool ok = setPrivilege(token, name.c_str(), enable);
  // CloseHandle may change the last error, so the code is kept across it. It tells a caller why
  // the switch failed, for instance ERROR_NOT_ALL_ASSIGNED.
  DWORD error = GetLastError();
  CloseHandle(token);
  SetLastError(error);
  return ok;
}

// The process needs SeShutdownPrivilege enabled first, which adjustPrivilege can do. True means
// only that the shutdown has begun.
bool exitWindowsEx(std::uint32_t flags, std::uint32_t reason) { return ExitWindowsEx(flags, reason) != 0; }

bool grantFolderAccess(const std::string& path, int wellKnownSid) {
  DWORD result = grantFolderAccessCode(path, wellKnownSid);
  SetLastError(result);
  return result == ERROR_SUCCESS;
}

}  // namespace plat
