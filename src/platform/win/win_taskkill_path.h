#pragma once
// Where the taskkill that ends the fiscal-link software is.  A 32-bit
// program on 64-bit Windows that names System32 lands in SysWOW64 (file
// system redirection); Sysnative reaches the real System32 from there.
// 32-bit Windows has no Sysnative and no SysWOW64, and 64-bit programs see
// no Sysnative: nothing here assumes either exists.  No Win32 here: the
// rule alone, with the system's answers passed in.

#include <functional>
#include <string>
#include <string_view>

namespace pralix::win {

// windowsFolder: the system's Windows folder ("C:\Windows"), empty when it
// could not be learnt; runsUnderWow64: this program is 32-bit on 64-bit
// Windows; fileExists: asks the file system.  Gives
// <windowsFolder>\Sysnative\taskkill.exe under WOW64 when that file exists,
// else <windowsFolder>\System32\taskkill.exe, or plain "taskkill" (found
// through the search path) without a Windows folder.
std::wstring TaskkillPath(std::wstring_view windowsFolder, bool runsUnderWow64,
                          const std::function<bool(const std::wstring&)>& fileExists);

}  // namespace pralix::win
