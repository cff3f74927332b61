#pragma once
// Which view of the registry a key is read in.  A 32-bit program on 64-bit
// Windows sees HKLM\SOFTWARE through WOW64's redirection: its own view there
// (SOFTWARE\WOW6432Node) can lack values the system keeps only in the 64-bit
// one, such as the integer Windows version numbers.  HKLM\HARDWARE and
// HKLM\SYSTEM are shared by both views.  No Win32 here: the rule alone.

#include <string_view>

namespace pralix::win {

enum class RegistryView {
  kOwn,          // the program's own view: no redirection asked for or against
  kSixtyFourBit  // the 64-bit view (on 32-bit Windows the only one there is)
};

// The view to read keyPath (below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER)
// in: the 64-bit one for keys under SOFTWARE, whose 32-bit view is
// redirected; the program's own for everything else.  Case does not matter,
// as in the registry itself.
RegistryView ViewForKey(std::wstring_view keyPath);

}  // namespace pralix::win
