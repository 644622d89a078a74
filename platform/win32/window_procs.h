// Native callbacks for portable window and dialog procedures.
//
// A portable procedure (plat::WindowProc) has the C calling convention; the
// system calls window and dialog procedures as CALLBACK (stdcall on i686).
// Each distinct portable procedure gets one of a fixed set of native
// trampolines that forwards to it; the same procedure always gets the same
// trampoline, so subclassing and class registration can repeat freely.
#pragma once

#include "platform/window.h"
#include "platform/win32/win.h"

namespace plat {
namespace win32 {

// The trampoline for `proc`, or null when all are taken (or proc is null).
WNDPROC nativeProc(WindowProc proc);
inline DLGPROC nativeDialogProc(WindowProc proc) { return reinterpret_cast<DLGPROC>(nativeProc(proc)); }

inline HWND hwnd(WindowHandle w) { return reinterpret_cast<HWND>(w); }
inline HDC hdc(Handle dc) { return reinterpret_cast<HDC>(dc); }

}  // namespace win32
}  // namespace plat
