#include "platform/win/win_processes.h"

#include "platform/win/win_api.h"
#include "platform/win/win_taskkill_path.h"
#include <shellapi.h>

namespace pralix::win {

namespace {

bool RunsUnderWow64() {
  BOOL wow64 = FALSE;  // IsWow64Process is there from XP SP2 on
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// The system's Windows folder, not a Terminal Services user's own one.
std::wstring WindowsFolder() {
  wchar_t folder[MAX_PATH + 1];
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  return length == 0 || length > MAX_PATH ? std::wstring() : std::wstring(folder, length);
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool ShellStart(const std::wstring& verb, const std::wstring& file, const std::wstring& parameters, int showMode) {
  const HINSTANCE result = ShellExecuteW(nullptr, verb.c_str(), file.c_str(),
                                         parameters.empty() ? nullptr : parameters.c_str(), nullptr, showMode);
  // Values above 32 mean success; lower ones are error codes.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void StartTaskkillOfFiscalLink(const std::wstring& taskkill) {
  ShellStart(L"open", taskkill, L"/IM Ostrik* /F", SW_SHOWDEFAULT);
}

std::wstring SystemTaskkillPath() { return TaskkillPath(WindowsFolder(), RunsUnderWow64(), FileExists); }

void ShellOpen(const std::wstring& target) { ShellStart(L"open", target, std::wstring(), SW_SHOWNORMAL); }

}  // namespace pralix::win
