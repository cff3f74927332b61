/*
 * Builds the taskkill path from the passed-in answers: "C:\Windows" under WOW64 with Sysnative
 * present gives C:\Windows\Sysnative\taskkill.exe, otherwise C:\Windows\System32\taskkill.exe.
 */
#include "platform/win/win_taskkill_path.h"

namespace pralix::win {

std::wstring TaskkillPath(std::wstring_view windowsFolder, bool runsUnderWow64,
                          const std::function<bool(const std::wstring&)>& fileExists) {
  if (windowsFolder.empty()) return L"taskkill";
  std::wstring folder(windowsFolder);
  if (folder.back() != L'\\') folder += L'\\';  // "C:\" for a Windows installed at the root
  if (runsUnderWow64) {
    const std::wstring native = folder + L"Sysnative\\taskkill.exe";
    if (fileExists(native)) return native;
  }
  return folder + L"System32\\taskkill.exe";
}

}  // namespace pralix::win
