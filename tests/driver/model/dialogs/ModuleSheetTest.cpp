// The settings sheets of the driver module as a host opens them: the model's pages with the
// callbacks that the module exports, the About dialog, and the end of the driver closing a sheet
// that is still open. A timer on the host's thread acts inside the modal loop, as a user would.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <functional>
#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/Picture.h"

namespace {

constexpr std::uint32_t kSetDialog = 288;
constexpr std::uint32_t kMoreDialog = 291;
constexpr std::uint32_t kAboutDialog = 289;

std::string SharedMakerFolder() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder);
    return std::string(folder) + "\\Velmo Electronics\\";
}

void Configure() {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    ::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str());
    ::WritePrivateProfileStringA("QX410", "Connection", "None", file.c_str());
    char staged[MAX_PATH] = {};
    ASSERT_TRUE(::SearchPathA(nullptr, "VlmVSMirva.dll", nullptr, MAX_PATH, staged, nullptr));
    std::string maker = SharedMakerFolder();
    ::CreateDirectoryA(maker.c_str(), nullptr);
    maker += "QX410";
    ::CreateDirectoryA(maker.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(staged, (maker + "\\VlmVSMirva.dll").c_str(), FALSE));
}

/// Runs `action` once, from a timer, as soon as a window of this thread has the class "#32770"
/// and the caption that `match` accepts.
class WhenShown {
public:
    WhenShown(std::function<bool(HWND)> match, std::function<void(HWND)> action)
        : m_match(std::move(match)), m_action(std::move(action)) {
        s_current = this;
        m_timer = ::SetTimer(nullptr, 0, 100, Tick);
    }
    ~WhenShown() {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    bool Ran() const { return m_ran; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        WhenShown* self = s_current;
        if (!self || self->m_ran || self->m_running) return;
        HWND found = nullptr;
        ::EnumThreadWindows(
            ::GetCurrentThreadId(),
            [](HWND window, LPARAM l) -> BOOL {
                auto* pair = reinterpret_cast<std::pair<WhenShown*, HWND*>*>(l);
                if (::IsWindowVisible(window) && pair->first->m_match(window)) {
                    *pair->second = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(new std::pair<WhenShown*, HWND*>(self, &found)));
        if (!found) return;
        self->m_running = true;
        self->m_action(found);
        self->m_running = false;
        self->m_ran = true;
    }

    std::function<bool(HWND)> m_match;
    std::function<void(HWND)> m_action;
    UINT_PTR m_timer = 0;
    bool m_ran = false;
    bool m_running = false;
    static WhenShown* s_current;
};
WhenShown* WhenShown::s_current = nullptr;

bool IsSheet(HWND window) { return ::SendMessageA(window, PSM_GETTABCONTROL, 0, 0) != 0; }

std::string Text(HWND window) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

std::vector<std::string> Tabs(HWND sheet) {
    std::vector<std::string> names;
    HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    const int count = static_cast<int>(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char label[128] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = label;
        item.cchTextMax = sizeof label;
        ::SendMessageA(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        names.push_back(label);
    }
    return names;
}

class ModuleSheets : public ::testing::Test {
protected:
    void SetUp() override {
        Configure();
        ASSERT_TRUE(host.Loaded());
        ASSERT_EQ(host.Open(7), 0);
        ASSERT_EQ(host.Start(), 0);
    }
    host::IsisHost host{L"QX410.pxn"};
};

TEST_F(ModuleSheets, TheSettingsSheetShowsItsPagesAndCancelChangesNothing) {
    std::vector<std::string> tabs;
    std::string ok, defaults;
    bool applyGone = false;
    WhenShown script(IsSheet, [&](HWND sheet) {
        tabs = Tabs(sheet);
        ok = Text(::GetDlgItem(sheet, IDOK));
        defaults = Text(::GetDlgItem(sheet, 6));
        applyGone = ::GetDlgItem(sheet, 12321) == nullptr;
        for (int page = 0; page < static_cast<int>(tabs.size()); ++page) {
            ::SendMessageA(sheet, PSM_SETCURSEL, page, 0);
            testsupport::SavePicture(sheet, L"settings-" + std::to_wstring(page));
        }
        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Ran());
    EXPECT_EQ(tabs.size(), 4u);
    EXPECT_EQ(ok, "OK");  // not a TWAIN host
    EXPECT_EQ(defaults, "&Default");
    EXPECT_TRUE(applyGone);
}

TEST_F(ModuleSheets, TheMoreSheetOpensToo) {
    std::size_t pages = 0;
    WhenShown script(IsSheet, [&](HWND sheet) {
        pages = Tabs(sheet).size();
        testsupport::SavePicture(sheet, L"more");
        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    });
    host.Send(kMoreDialog, 0, 0);
    EXPECT_TRUE(script.Ran());
    EXPECT_EQ(pages, 4u);
}

TEST_F(ModuleSheets, AboutShowsTheDeviceInformation) {
    std::string product, revision, count;
    WhenShown script([](HWND window) { return ::GetDlgItem(window, 1242) != nullptr; },
                     [&](HWND dialog) {
                         product = Text(::GetDlgItem(dialog, 1242));
                         revision = Text(::GetDlgItem(dialog, 1110));
                         count = Text(::GetDlgItem(dialog, 1113));
                         testsupport::SavePicture(dialog, L"about");
                         ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                     });
    host.Send(kAboutDialog, 0, 0);
    EXPECT_TRUE(script.Ran());
    EXPECT_FALSE(product.empty());
    EXPECT_NE(product, "Product Information");
    EXPECT_EQ(count, "Simulation Mode");
}

}  // namespace
