// A custom page size saved in the driver module's dialog as a user saves it: kept by the model's
// limits and offered again by the next start of the driver.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Rig.h"
#include "sdk/Driver.h"
#include "sdk/Isis.h"
#include "testsupport/DialogScript.h"

namespace {

using testsupport::FindDialog;

constexpr const char* kSheetCaption = "Properties for Velmo QX-410 on ";
constexpr std::uint32_t kSetDialog = 288, kGetChoiceCount = 1040, kGetChoiceAscii = 1043;
constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kXResolution = 282,
                        kYResolution = 283, kUnits = 296, kScannerId = 1290, kPageSize = 1294,
                        kPageSizeEx = 2121;
constexpr std::int32_t kInches = 1;
constexpr int kAreaButton = 1243, kCustomSizeButton = 1158;
constexpr int kNameControl = 1401, kWidthControl = 1402, kLengthControl = 1403;

std::int32_t Word(const void* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

void PostClick(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    ASSERT_NE(item, nullptr) << "no control " << id;
    if (HWND child = ::GetWindow(item, GW_CHILD)) item = child;  // the button inside the control
    ::PostMessageA(item, BM_CLICK, 0, 0);
}

/// Types into a bound edit control as a user does: focus, then the text.
void Type(HWND dialog, int id, const char* text) {
    HWND edit = ::GetDlgItem(dialog, id);
    ASSERT_NE(edit, nullptr) << "no control " << id;
    if (HWND inner = ::GetWindow(edit, GW_CHILD)) edit = inner;
    ::SetFocus(edit);
    ::SetWindowTextA(edit, text);
}

std::vector<std::string> Items(host::IsisHost& host, std::uint16_t tag) {
    std::uint16_t count = 0;
    EXPECT_GE(host.Send(kGetChoiceCount, tag, Word(&count)), 0);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < count; ++i) {
        char text[256] = {};
        host.Send(kGetChoiceAscii, tag | i << 16, Word(text));
        items.emplace_back(text);
    }
    return items;
}

/// Removes a stored page size from the user's registry when it goes, so that later tests of the
/// program find the standard sizes only.
class StoredSize {
public:
    StoredSize(host::IsisHost& host, const std::string& name) {
        std::string scanner;
        EXPECT_EQ(host.GetText(kScannerId, scanner), 0);
        m_path = "Software\\Velmo Electronics Inc.\\QX410-" + scanner + "\\PageSize\\" + name;
    }
    ~StoredSize() { ::RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str()); }
    StoredSize(const StoredSize&) = delete;
    StoredSize& operator=(const StoredSize&) = delete;

private:
    std::string m_path;
};

bool Has(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

TEST(ModuleCustomSize, ANarrowSizeIsStoredAtFiftyMillimetresAndOfferedAfterARestart) {
    constexpr const char* kName = "Narrow card";
    systemtest::Scanner scanner;
    ASSERT_TRUE(scanner.Host().Loaded());
    const StoredSize stored(scanner.Host(), kName);
    ASSERT_EQ(scanner.Host().SetLong(kUnits, kInches), 0);
    // One inch wide (25.4 mm, under the model's 50 mm) and six inches long.
    testsupport::DialogScript steps({
        {kSheetCaption,
         [](HWND sheet) {
             ::SendMessageA(sheet, PSM_SETCURSEL, 0, 0);
             PostClick(CurrentPage(sheet), kAreaButton);
         }},
        {"Scan Area", [](HWND area) { PostClick(area, kCustomSizeButton); }},
        {"Custom Page Size",
         [&](HWND dialog) {
             Type(dialog, kNameControl, kName);
             Type(dialog, kWidthControl, "1");
             Type(dialog, kLengthControl, "6");
             PostClick(dialog, IDOK);
         }},
        {"Scan Area", [](HWND area) { PostClick(area, IDOK); }},
        {kSheetCaption, [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDOK, 0); }},
    });
    scanner.Host().Send(kSetDialog, 0, 0);
    testsupport::PumpUntil([&] { return steps.Done() && !FindDialog(kSheetCaption); });
    ASSERT_TRUE(steps.Done()) << "no window " << steps.Waiting();

    scanner.Restart();
    host::IsisHost& host = scanner.Host();
    EXPECT_TRUE(Has(Items(host, kPageSize), kName));
    EXPECT_TRUE(Has(Items(host, kPageSizeEx), kName));
    ASSERT_EQ(host.SetText(kPageSize, kName), 0);
    ASSERT_EQ(host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(host.SetRational(kYResolution, 300, 1), 0);
    std::int32_t width = 0, length = 0;
    ASSERT_EQ(host.GetLong(kImageWidth, width), 0);
    ASSERT_EQ(host.GetLong(kImageLength, length), 0);
    EXPECT_NEAR(width, 50 / 25.4 * 300, 1) << "50 mm at 300 dpi";
    EXPECT_NEAR(length, 6 * 300, 1);
}

// The dialog belongs to the driver's open dialog, even while another window of the host is the
// active one when its push function runs.
TEST(ModuleCustomSize, TheDialogBelongsToTheDriversOpenDialogWhicheverWindowIsActive) {
    systemtest::Scanner scanner;
    ASSERT_TRUE(scanner.Host().Loaded());
    const auto window = [](const char* caption) {
        return ::CreateWindowExA(0, "STATIC", caption, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
    };
    HWND open = window("Open dialog"), other = window("Other");
    auto* driver = static_cast<sdk::InstanceBlock*>(scanner.Host().Block())->driver;
    driver->m_Dialog.m_hDialogWnd = open;
    ::SetActiveWindow(other);
    using PushFunction = std::int32_t(__stdcall*)(void* driver, HWND window);
    const auto add = reinterpret_cast<PushFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"QX410.pxn"), "SDKAddPageSize")));
    ASSERT_NE(add, nullptr);
    HWND owner = nullptr;
    testsupport::DialogScript steps({{"Custom Page Size", [&](HWND dialog) {
                                          owner = ::GetWindow(dialog, GW_OWNER);
                                          PostClick(dialog, IDCANCEL);
                                      }}});
    EXPECT_EQ(add(driver, nullptr), 0);
    EXPECT_TRUE(steps.Done()) << "no window " << steps.Waiting();
    EXPECT_EQ(owner, open);
    driver->m_Dialog.m_hDialogWnd = nullptr;
    ::DestroyWindow(other);
    ::DestroyWindow(open);
}
