// The two rules that let the 32-bit build behave on 64-bit Windows as the
// 64-bit build did: which registry view a key is read in, and which
// taskkill.exe is started.  Pure logic, run on Linux and under Wine alike.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win/win_registry_view.h"
#include "platform/win/win_taskkill_path.h"

namespace pralix::win {
namespace {

TEST(RegistryViewRule, SoftwareIsReadInTheSixtyFourBitViewAndTheSharedBranchesInTheOwn) {
  const struct {
    std::wstring_view path;
    RegistryView view;
  } cases[] = {
      {L"Software\\Microsoft\\Windows NT\\CurrentVersion", RegistryView::kSixtyFourBit},
      {L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", RegistryView::kSixtyFourBit},
      {L"\\software\\Microsoft", RegistryView::kSixtyFourBit},  // RegOpenKeyEx accepts the leading backslash
      {L"Software", RegistryView::kSixtyFourBit},                // the branch itself
      {L"HARDWARE\\DEVICEMAP\\SERIALCOMM", RegistryView::kOwn},  // shared, never redirected
      {L"SYSTEM\\CurrentControlSet\\Services", RegistryView::kOwn},
      {L"SoftwareX\\Microsoft", RegistryView::kOwn},  // a branch that only begins like it
      {L"Hardware\\Software", RegistryView::kOwn},    // SOFTWARE further down is not the branch
      {L"", RegistryView::kOwn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    EXPECT_EQ(ViewForKey(c.path), c.view);
  }
}

// The file system as the rule asks it, with the questions it asked.
struct FileSystemAnswers {
  std::set<std::wstring> present;
  std::vector<std::wstring> asked;
  std::function<bool(const std::wstring&)> exists() {
    return [this](const std::wstring& path) {
      asked.push_back(path);
      return present.count(path) > 0;
    };
  }
};

TEST(TaskkillPathRule, TheNativeTaskkillOnEveryKindOfWindows) {
  const std::wstring sysnative = L"C:\\Windows\\Sysnative\\taskkill.exe";
  const std::wstring system32 = L"C:\\Windows\\System32\\taskkill.exe";
  const struct {
    const char* setting;
    std::wstring_view windowsFolder;
    bool underWow64;
    std::set<std::wstring> present;
    std::wstring expected;
  } cases[] = {
      {"32-bit program on 64-bit Windows", L"C:\\Windows", true, {sysnative, system32}, sysnative},
      {"WOW64 without a Sysnative folder", L"C:\\Windows", true, {system32}, system32},
      {"64-bit program on 64-bit Windows", L"C:\\Windows", false, {system32}, system32},
      {"32-bit Windows", L"C:\\Windows", false, {system32}, system32},
      {"trailing backslash", L"C:\\Windows\\", true, {sysnative}, sysnative},
      {"Windows at a drive's root", L"D:\\", false, {}, L"D:\\System32\\taskkill.exe"},
      {"no Windows folder: the search path's taskkill", L"", true, {}, L"taskkill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    FileSystemAnswers files{c.present, {}};
    EXPECT_EQ(TaskkillPath(c.windowsFolder, c.underWow64, files.exists()), c.expected);
  }
}

TEST(TaskkillPathRule, OnlyAProgramUnderWow64AsksForSysnative) {
  // 32-bit Windows has no Sysnative, and a 64-bit program would find none:
  // outside WOW64 the file system is not even asked.
  FileSystemAnswers outside{{L"C:\\Windows\\Sysnative\\taskkill.exe"}, {}};
  EXPECT_EQ(TaskkillPath(L"C:\\Windows", false, outside.exists()), L"C:\\Windows\\System32\\taskkill.exe");
  EXPECT_TRUE(outside.asked.empty());

  FileSystemAnswers under{{}, {}};
  TaskkillPath(L"C:\\Windows", true, under.exists());
  EXPECT_EQ(under.asked, std::vector<std::wstring>{L"C:\\Windows\\Sysnative\\taskkill.exe"});
}

}  // namespace
}  // namespace pralix::win
