#include "platform/win/win_registry_view.h"

#include <cwctype>

namespace pralix::win {

namespace {

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  return true;
}

}  // namespace

RegistryView ViewForKey(std::wstring_view keyPath) {
  // The first part of the path names the branch; a leading backslash is
  // tolerated by RegOpenKeyEx, so it is here too.
  while (!keyPath.empty() && keyPath.front() == L'\\') keyPath.remove_prefix(1);
  const std::wstring_view branch = keyPath.substr(0, keyPath.find(L'\\'));
  return SameIgnoringCase(branch, L"SOFTWARE") ? RegistryView::kSixtyFourBit : RegistryView::kOwn;
}

}  // namespace pralix::win
