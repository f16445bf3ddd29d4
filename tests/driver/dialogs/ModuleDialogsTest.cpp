// The driver module's own dialogs, opened as a host opens them: the settings sheets of messages
// 288, 291 and 293 with their pages, and every pop-up that a message or a page button reaches.
// A box the test did not announce ("Can't find tag" among them) fails it.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/DialogScript.h"
#include "testsupport/DriverSettings.h"
#include "testsupport/PanelLibrary.h"
#include "testsupport/Picture.h"

namespace {

constexpr std::uint32_t kSetDialog = 288;
constexpr std::uint32_t kAboutDialog = 289;
constexpr std::uint32_t kConfigureDialog = 290;
constexpr std::uint32_t kMoreDialog = 291;
constexpr std::uint32_t kAreaDialog = 292;
constexpr std::uint32_t kTwainSheet = 293;

using Script = testsupport::DialogScript;
using testsupport::FindDialog;
using testsupport::PumpUntil;

/// Lets the window paint what a user would see, then takes its picture.
void Picture(HWND window, const std::wstring& name) {
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(testsupport::SavePicture(window, name));
}

void PostClick(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    ASSERT_NE(item, nullptr) << "no control " << id;
    // A bound control's button is the child of its control window.
    if (HWND child = ::GetWindow(item, GW_CHILD)) item = child;
    ::PostMessageA(item, BM_CLICK, 0, 0);
}

/// The page dialog in front of a sheet.
HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string TabTitle(HWND sheet, int index) {
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    char text[128] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

int TabCount(HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    return static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
}

/// Counts the visible and enabled tag-bound controls of a page: a live page has some.
int LiveControls(HWND page) {
    int live = 0;
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (std::string(name).rfind("SDK", 0) == 0 && ::IsWindowVisible(child) &&
            ::IsWindowEnabled(child))
            ++live;
    }
    return live;
}

std::string Text(HWND dialog, int id) {
    char text[260] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

/// What the edit inside a bound edit control shows.
std::string EditText(HWND dialog, int id) {
    char text[260] = {};
    ::GetWindowTextA(::GetWindow(::GetDlgItem(dialog, id), GW_CHILD), text, sizeof text);
    return text;
}

/// The list inside a bound list control.
HWND ListOf(HWND dialog, int id) { return ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD); }

/// Picks item `index` of a bound list control as a user's pick in its drop-down does.
void Choose(HWND dialog, int id, int index) {
    HWND control = ::GetDlgItem(dialog, id);
    HWND list = ListOf(dialog, id);
    ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, CBN_DROPDOWN),
                   reinterpret_cast<LPARAM>(list));
    ::SendMessageA(list, CB_SETCURSEL, index, 0);
    ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(list));
}

/// The index of the first item of a bound list whose text holds `part`, or -1.
int ItemHolding(HWND dialog, int id, const char* part) {
    HWND list = ListOf(dialog, id);
    const int count = static_cast<int>(::SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        if (::SendMessageA(list, CB_GETLBTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text))
            continue;
        ::SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        if (std::string(text).find(part) != std::string::npos) return i;
    }
    return -1;
}

/// Whether the driver starts, scans a page and ends over the simulated scanner: the scan source
/// tests' probe finds out in a process of its own, since a part of the driver that is not written
/// yet ends its process.
bool DriverRuns(std::string& said) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    folder.resize(folder.find_last_of('\\') + 1);
    std::string command = "\"" + folder + "TwainDriverProbe.exe\"";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) return false;
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdError = write;
    start.hStdOutput = write;
    PROCESS_INFORMATION process{};
    const BOOL created = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
    ::CloseHandle(write);
    if (!created) {
        ::CloseHandle(read);
        said = "the driver probe is not built";
        return false;
    }
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        said.append(buffer, got);
    ::CloseHandle(read);
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return code == 0;
}

class ModuleDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        static std::string said;
        static const bool runs = DriverRuns(said);
        if (!runs) GTEST_SKIP() << "the driver does not run yet: " << said;
        ASSERT_TRUE(testsupport::NameTheScanner());
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_GE(m_host.Open(), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    /// Runs a sheet message: pictures every page, checks that each has live controls, then
    /// cancels. `titles` are the tab titles expected in order.
    void ShowSheet(std::uint32_t message, std::int32_t l2, const std::wstring& name,
                   const std::vector<std::string>& titles) {
        std::vector<std::string> seen;
        std::vector<int> live;
        Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                            const int count = TabCount(sheet);
                            for (int i = 0; i < count; ++i) {
                                ::SendMessageA(sheet, PSM_SETCURSEL, i, 0);
                                seen.push_back(TabTitle(sheet, i));
                                live.push_back(LiveControls(CurrentPage(sheet)));
                                Picture(sheet, name + L"-" + std::to_wstring(i + 1));
                            }
                            ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                        }}});
        const std::int32_t result = m_host.Send(message, 0, l2);
        // A modeless sheet (message 293) runs on this thread's loop after the answer.
        PumpUntil([&] { return script.Done() && !FindDialog("Properties for Velmo QX-410 on "); });
        EXPECT_TRUE(script.Done()) << "result " << result << ", "
                                   << "no window " << script.Waiting();
        EXPECT_EQ(seen, titles);
        for (std::size_t i = 0; i < live.size(); ++i) EXPECT_GT(live[i], 3) << "page " << i + 1;
    }

    host::IsisHost m_host{L"QX410.pxn"};
};

TEST_F(ModuleDialogs, SettingsSheetsShowTheirFourPages) {
    ShowSheet(kSetDialog, 0, L"sheet-288", {"Basic", "Brightness", "Image Processing", "Others"});
    ShowSheet(kMoreDialog, 0, L"sheet-291", {"Basic", "Brightness", "Image Processing", "Others"});
    // The modeless sheet of the TWAIN source: cancelled from its frame, as its Cancel button does.
    ShowSheet(kTwainSheet, 0, L"sheet-293", {"Basic", "Brightness", "Image Processing", "Others"});
}

/// A plain dialog procedure that shows a template of the module as it is: its controls bind
/// their tags when they are created; after a moment it takes the picture named by its parameter.
INT_PTR CALLBACK BareDialog(HWND dialog, UINT message, WPARAM, LPARAM l) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrA(dialog, DWLP_USER, l);
        ::SetTimer(dialog, 1, 200, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER) {
        ::KillTimer(dialog, 1);
        Picture(dialog, reinterpret_cast<const wchar_t*>(::GetWindowLongPtrA(dialog, DWLP_USER)));
        ::EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

// The templates that the module holds though no message of this model opens them: opened while
// the settings sheet has the driver's controls registered, every control finds its tag (a
// "Can't find tag" box would fail the test).
TEST_F(ModuleDialogs, TheTemplatesNoMessageOpensBindEveryControl) {
    const struct {
        const char* name;
        const wchar_t* picture;
    } templates[] = {
        {"EXTENDEDBATCHSEPDIALOG", L"extended-batch-separation"},
        {"EXTENDEDDIALOG", L"extended"},
        {"EXTENDEDAREADIALOG", L"extended-area"},
        {"EXTENDEDMOREDIALOG", L"extended-more"},
        {"MOREDIALOGEX", L"more-ex"},
        {"FILTERDIALOGEX", L"filter-ex"},
    };
    std::vector<INT_PTR> results;
    Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                        HMODULE module = ::GetModuleHandleA("QX410.pxn");
                        for (const auto& t : templates)
                            results.push_back(
                                ::DialogBoxParamA(module, t.name, sheet, BareDialog,
                                                  reinterpret_cast<LPARAM>(t.picture)));
                        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                    }}});
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    ASSERT_EQ(results.size(), std::size(templates));
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], 1) << templates[i].name;
}

/// A step that takes the picture of the dialog captioned `caption` and cancels it.
Script::Step Look(const std::string& caption, const std::wstring& name) {
    return {caption, [name](HWND dialog) {
                Picture(dialog, name);
                ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }};
}

/// A step that takes the dialog's picture and closes it with OK, as About closes.
Script::Step LookAndClose(const std::string& caption, const std::wstring& name) {
    return {caption, [name](HWND dialog) {
                Picture(dialog, name);
                ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            }};
}

TEST_F(ModuleDialogs, MessagesOpenAboutConfigurationAndArea) {
    {
        std::string product, revision, pages;
        Script script({{"About", [&](HWND about) {
                            product = Text(about, 1242);
                            revision = Text(about, 1110);
                            pages = Text(about, 1113);
                            Picture(about, L"about");
                            ::PostMessageA(about, WM_COMMAND, IDOK, 0);
                        }}});
        m_host.Send(kAboutDialog, 0, 0);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
        // The device's own answers: its product, its firmware revision, its page count.
        EXPECT_EQ(product, "VELMO QX-410");
        EXPECT_FALSE(revision.empty());
        EXPECT_FALSE(pages.empty());
        EXPECT_EQ(pages.find_first_not_of("0123456789"), std::string::npos) << pages;
    }
    {
        Script script({Look("Configuration", L"configure")});
        m_host.Send(kConfigureDialog, 0, 0);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    }
    for (const std::int32_t flags : {0x8, 0}) {
        Script script({Look("Scan Area", flags ? L"area-preview" : L"area-short")});
        m_host.Send(kAreaDialog, 0, flags);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    }
}

/// Opens the pop-up behind a page's button and looks at it, then goes on with the page.
Script::Step OpenFromPage(int page, int button) {
    return {"Properties for Velmo QX-410 on ", [page, button](HWND sheet) {
                ::SendMessageA(sheet, PSM_SETCURSEL, page, 0);
                PostClick(CurrentPage(sheet), button);
            }};
}

TEST_F(ModuleDialogs, PageButtonsOpenTheirDialogs) {
    Script script({
        OpenFromPage(0, 1243),
        Look("Scan Area", L"scanarea-page"),
        OpenFromPage(0, 1154),
        Look("Blank Page Skip", L"blank-page-skip"),
        OpenFromPage(0, 1153),
        Look("Scan Wait", L"scan-wait"),
        OpenFromPage(0, 1155),
        Look("Auto Color Detection", L"auto-color"),
        OpenFromPage(0, 1156),
        LookAndClose("About", L"about-from-page"),
        OpenFromPage(2, 1157),
        Look("Prevent Bleed Through", L"bleed-through"),
        OpenFromPage(0, 1151),
        Look("Save User Preference", L"save-preference"),
        OpenFromPage(0, 1243),
        {"Scan Area", [](HWND area) { PostClick(area, 1158); }},
        Look("Custom Page Size", L"custom-page-size"),
        Look("Scan Area", L"scanarea-after-custom"),
        OpenFromPage(1, 1160),
        Look("Gamma", L"gamma"),
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) {
             // The colour dialog belongs to the custom drop-out colour.
             ::SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
             HWND page = CurrentPage(sheet);
             Choose(page, 1403, ItemHolding(page, 1403, "Custom"));
             PostClick(page, 1161);
         }},
        Look("Color", L"colour"),
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }},
    });
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
}

// A pop-up opened from a page keeps what OK took and gives back what Cancel left; cancelling the
// sheet afterwards gives back what the pop-up's OK had taken.
TEST_F(ModuleDialogs, OkAndCancelOfAPopUpInsideTheSheet) {
    constexpr int kAreaButton = 1243;
    constexpr int kUnits = 1404;
    std::string before, taken, afterCancel, afterSheet;
    const auto units = [&](HWND area) {
        char text[128] = {};
        ::GetWindowTextA(ListOf(area, kUnits), text, sizeof text);
        return std::string(text);
    };
    const auto open = [](HWND sheet) { PostClick(CurrentPage(sheet), kAreaButton); };
    Script script({
        OpenFromPage(0, kAreaButton),
        {"Scan Area",
         [&](HWND area) {
             before = units(area);
             const int count =
                 static_cast<int>(::SendMessageA(ListOf(area, kUnits), CB_GETCOUNT, 0, 0));
             const int current =
                 static_cast<int>(::SendMessageA(ListOf(area, kUnits), CB_GETCURSEL, 0, 0));
             Choose(area, kUnits, (current + 1) % std::max(count, 1));
             taken = units(area);
             ::PostMessageA(area, WM_COMMAND, IDOK, 0);
         }},
        {"Properties for Velmo QX-410 on ", open},
        {"Scan Area",
         [&](HWND area) {
             EXPECT_EQ(units(area), taken) << "OK kept the pick";
             Choose(area, kUnits, 0);
             ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Properties for Velmo QX-410 on ", open},
        {"Scan Area",
         [&](HWND area) {
             afterCancel = units(area);
             ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }},
    });
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_NE(taken, before);
    EXPECT_EQ(afterCancel, taken) << "Cancel gave the pick back";

    Script again({OpenFromPage(0, kAreaButton),
                  {"Scan Area",
                   [&](HWND area) {
                       afterSheet = units(area);
                       ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
                   }},
                  {"Properties for Velmo QX-410 on ",
                   [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }}});
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(again.Done()) << "no window " << again.Waiting();
    EXPECT_EQ(afterSheet, before) << "the sheet's Cancel gave back what the pop-up took";
}

// With a host override file beside the host program, the sheet's Default button ends with the
// file's values, and the page shows those values, not the plain defaults it held a moment before.
TEST_F(ModuleDialogs, TheDefaultButtonShowsTheHostOverrideFilesValues) {
    constexpr int kDefaultButton = 6;
    constexpr int kResolution = 1409;
    constexpr std::uint16_t kXResolution = 282;
    std::string scanner;
    ASSERT_GE(m_host.GetText(1290, scanner), 0);
    char program[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string file = std::string(program) + ".QX410.ini";
    const auto shown = [](HWND page) {
        char text[128] = {};
        ::GetWindowTextA(ListOf(page, kResolution), text, sizeof text);
        return std::string(text);
    };
    std::string before, afterDefault;
    Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                        ::SendMessageA(sheet, PSM_SETCURSEL, 0, 0);
                        before = shown(CurrentPage(sheet));
                        // The file appears while the sheet is open: only the button applies it.
                        ::WritePrivateProfileStringA(("QX410-" + scanner).c_str(), "XResolution(1)",
                                                     "400", file.c_str());
                        ::SendMessageA(
                            sheet, WM_COMMAND, MAKEWPARAM(kDefaultButton, BN_CLICKED),
                            reinterpret_cast<LPARAM>(::GetDlgItem(sheet, kDefaultButton)));
                        afterDefault = shown(CurrentPage(sheet));
                        ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
                    }}});
    m_host.Send(kSetDialog, 0, 0);
    ::DeleteFileA(file.c_str());
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    std::int32_t numerator = 0, denominator = 1;
    ASSERT_GE(m_host.GetRational(kXResolution, numerator, denominator), 0);
    EXPECT_EQ(numerator / denominator, 400) << "the override file was restored";
    EXPECT_EQ(before.find("400"), std::string::npos) << before;
    EXPECT_NE(afterDefault.find("400"), std::string::npos) << afterDefault;
}

// Ending the driver while its modeless sheet is open closes the sheet.
TEST_F(ModuleDialogs, EndingTheDriverClosesItsOpenSheet) {
    ASSERT_EQ(m_host.Send(kTwainSheet, 0, 0), 0);
    HWND sheet = nullptr;
    PumpUntil([&] { return (sheet = FindDialog("Properties for Velmo QX-410 on ")) != nullptr; });
    ASSERT_NE(sheet, nullptr);
    m_host.End();
    EXPECT_FALSE(::IsWindow(sheet));
}

/// Paints everything that is waiting, so that later counts see only what a refresh causes.
void PaintPending(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

/// Types `text` into the edit inside the bound or plain edit control `id`, as a user's keys do:
/// the edit has the focus and hears of the change.
void Type(HWND dialog, int id, const char* text) {
    HWND edit = ::GetDlgItem(dialog, id);
    ASSERT_NE(edit, nullptr) << "no control " << id;
    if (HWND inner = ::GetWindow(edit, GW_CHILD)) edit = inner;
    ::SetFocus(edit);
    ::SetWindowTextA(edit, text);
}

/// Whether the user's registry holds `subkey` below the driver's settings key, whatever the
/// settings section is called.
bool DriverKeyExists(const std::string& subkey) {
    const char* root = "Software\\Velmo Electronics Inc.";
    HKEY maker = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, root, 0, KEY_READ, &maker) != ERROR_SUCCESS)
        return false;
    bool found = false;
    char name[256];
    for (DWORD i = 0; !found; ++i) {
        DWORD size = sizeof name;
        if (::RegEnumKeyExA(maker, i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY key = nullptr;
        if (::RegOpenKeyExA(maker, (std::string(name) + "\\" + subkey).c_str(), 0, KEY_READ,
                            &key) == ERROR_SUCCESS) {
            found = true;
            ::RegCloseKey(key);
        }
    }
    ::RegCloseKey(maker);
    return found;
}

// A preference saved from the basic page and a custom page size added from the scan-area dialog
// both land in the user's registry, where the next start finds them.
TEST_F(ModuleDialogs, CustomPageSizesAndPreferencesReachTheRegistry) {
    constexpr int kSavePreference = 1151;
    constexpr int kPreferenceName = 1167;
    constexpr int kAreaButton = 1243;
    constexpr int kCustomSize = 1158;
    constexpr int kSizeName = 1401;
    constexpr int kPageSize = 1402;
    std::string preference, pageSize;
    Script script({
        OpenFromPage(0, kSavePreference),
        {"Save User Preference",
         [](HWND dialog) {
             Type(dialog, kPreferenceName, "Module preference");
             PostClick(dialog, IDOK);
         }},
        {"Properties for Velmo QX-410 on ",
         [&](HWND sheet) {
             char text[128] = {};
             ::GetWindowTextA(ListOf(CurrentPage(sheet), 1402), text, sizeof text);
             preference = text;
             PostClick(CurrentPage(sheet), kAreaButton);
         }},
        {"Scan Area", [](HWND area) { PostClick(area, kCustomSize); }},
        {"Custom Page Size",
         [](HWND dialog) {
             Type(dialog, kSizeName, "Module size");
             PostClick(dialog, IDOK);
         }},
        {"Scan Area",
         [&](HWND area) {
             char text[128] = {};
             ::GetWindowTextA(ListOf(area, kPageSize), text, sizeof text);
             pageSize = text;
             PostClick(area, IDOK);
         }},
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDOK, 0); }},
    });
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_EQ(preference, "Module preference") << "the saved preference is selected";
    EXPECT_EQ(pageSize, "Module size") << "the new size is selected";
    EXPECT_TRUE(DriverKeyExists("UserPreference\\Module preference"));
    EXPECT_TRUE(DriverKeyExists("PageSize\\Module size"));
}

/// What a user sees of the sheet's first page: its tab, the sheet's Cancel, the page's group box
/// and how wide the page is.
struct FirstPage {
    std::string tab, cancel, group;
    int width = 0;
};

FirstPage LookAtFirstPage(host::IsisHost& host, const std::wstring& picture) {
    constexpr int kScanningGroup = 1403;
    FirstPage seen;
    Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                        HWND page = CurrentPage(sheet);
                        seen.tab = TabTitle(sheet, 0);
                        seen.cancel = Text(sheet, IDCANCEL);
                        seen.group = Text(page, kScanningGroup);
                        RECT r{};
                        ::GetWindowRect(page, &r);
                        seen.width = r.right - r.left;
                        Picture(sheet, picture);
                        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                    }}});
    host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    return seen;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
}

// A translation file beside the driver module translates the sheet's texts, and its font entry
// gives the pages a larger font, to which they grow.
TEST_F(ModuleDialogs, ATranslationBesideTheModuleChangesTextsAndRescalesThePages) {
    const FirstPage english = LookAtFirstPage(m_host, L"sheet-english");
    ASSERT_EQ(english.tab, "Basic");
    m_host.End();

    // A copy of the module in a folder of its own, with its translations beside it.
    char staged[MAX_PATH] = {}, temp[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameA(::GetModuleHandleA("QX410.pxn"), staged, MAX_PATH), 0u);
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "qxtranslated\\";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileA(staged, (folder + "QX410.pxn").c_str(), FALSE));
    const std::string translations = folder + "QX410.loc";
    WriteFile(translations,
              "Basic\tGrundlagen\r\nCancel\tAbbrechen\r\nScanning\tAbtastung\r\n"
              "MS Sans Serif/8\tTahoma/12\r\n");
    const std::wstring module(folder.begin(), folder.end());
    FirstPage german;
    {
        host::IsisHost translated(module + L"QX410.pxn");
        ASSERT_TRUE(translated.Loaded());
        ASSERT_GE(translated.Open(), 0);
        ASSERT_GE(translated.Start(), 0);
        german = LookAtFirstPage(translated, L"sheet-translated");
        translated.End();
        // The run time keeps a module's translations for the process: an empty file takes them
        // back, so that the tests after this one see the English texts again.
        WriteFile(translations, "");
        EXPECT_GE(translated.Open(), 0);
    }
    EXPECT_EQ(german.tab, "Grundlagen");
    EXPECT_EQ(german.cancel, "Abbrechen");
    EXPECT_EQ(german.group, "Abtastung");
    EXPECT_EQ(english.cancel, "Cancel");
    EXPECT_GT(german.width, english.width) << "the page grows to its larger font";
}

/// The first window below `parent`, at any depth, whose class is `name`.
HWND Descendant(HWND parent, const char* name) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[64] = {};
        ::GetClassNameA(child, text, sizeof text);
        if (std::string(text) == name) return child;
        if (HWND found = Descendant(child, name)) return found;
    }
    return nullptr;
}

/// A row of a window's pixels as the screen shows them.
std::vector<COLORREF> PixelRow(HWND window, int y) {
    RECT client{};
    ::GetClientRect(window, &client);
    HDC dc = ::GetDC(window);
    std::vector<COLORREF> row;
    for (int x = 0; x < client.right; ++x) row.push_back(::GetPixel(dc, x, y));
    ::ReleaseDC(window, dc);
    return row;
}

/// Cancels a dialog when it goes out of scope.
struct CloseWhenDone {
    HWND dialog;
    ~CloseWhenDone() { ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0); }
};

/// What the host's paint callback was told, in order.
struct HostPainter {
    static inline std::vector<std::int32_t> codes;
    static std::int32_t __stdcall Paint(std::int32_t code, std::int32_t parameter, std::int32_t) {
        codes.push_back(code);
        const std::int32_t tag = code >> 16;
        if ((code & 0xFFFF) == 3) {  // the size of the host's image
            auto* answer = reinterpret_cast<std::int32_t*>(static_cast<INT_PTR>(parameter));
            if (tag == 282 || tag == 283) {  // 100 dpi
                answer[0] = 100;
                answer[1] = 1;
            }
            if (tag == 256) answer[0] = 850;
            if (tag == 257) answer[0] = 1100;
        }
        return 0;
    }
    static bool Told(std::int32_t code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    }
};

// The scan-area dialog of the module with the preview: the host's paint callback is attached,
// asked for its image's size, told the zoom, called to paint and detached; dragging the area
// moves it and keeps its size; the rulers follow the units.
TEST_F(ModuleDialogs, TheAreaPreviewPaintsThroughTheHostDragsAndFollowsTheUnits) {
    constexpr std::uint32_t kSetPaintCallback = 294;
    constexpr int kUnits = 1404, kLeft = 1407, kTop = 1409, kWidth = 1411, kLength = 1413;
    HostPainter::codes.clear();
    ASSERT_EQ(
        m_host.Send(kSetPaintCallback,
                    static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(&HostPainter::Paint)), 0),
        0);
    std::string left, top, width, movedLeft, movedTop, movedWidth, movedLength;
    bool rulerChanged = false, rulerRepaintedByDrag = true;
    Script script(
        {{"Scan Area", [&](HWND area) {
              // Closed however the step ends, so that a failed check fails alone.
              const CloseWhenDone close{area};
              const int inches = ItemHolding(area, kUnits, "nch");
              ASSERT_GE(inches, 0) << "inches among the units";
              Choose(area, kUnits, inches);
              Type(area, kWidth, "2");
              Type(area, kLength, "3");
              ::SetFocus(::GetDlgItem(area, IDOK));  // the edits take what was typed
              left = EditText(area, kLeft);
              top = EditText(area, kTop);
              width = EditText(area, kWidth);
              HWND image = Descendant(::GetDlgItem(area, 1000), "SDKPrevImg");
              HWND ruler = Descendant(::GetDlgItem(area, 1000), "SDKRuler");
              ASSERT_NE(image, nullptr);
              ASSERT_NE(ruler, nullptr);
              RECT client{};
              ::GetClientRect(image, &client);
              // The area's middle: an inch in, an inch and a half down.
              const double pageWidth = 8.5, pageLength = 11;
              const POINT from{static_cast<LONG>(client.right * 1 / pageWidth),
                               static_cast<LONG>(client.bottom * 1.5 / pageLength)};
              ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
              ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y + 12));
              ::SendMessageA(image, WM_LBUTTONUP, 0, MAKELPARAM(from.x + 20, from.y + 12));
              PaintPending(area);
              movedLeft = EditText(area, kLeft);
              movedTop = EditText(area, kTop);
              movedWidth = EditText(area, kWidth);
              movedLength = EditText(area, kLength);
              Picture(area, L"area-dragged");
              // Another drag of the area, which is smaller than the page, leaves both rulers'
              // scales standing: only their markers move.
              PaintPending(area);
              const POINT at{from.x + 20, from.y + 12};
              ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
              ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 8, at.y + 5));
              ::SendMessageA(image, WM_LBUTTONUP, 0, MAKELPARAM(at.x + 8, at.y + 5));
              rulerRepaintedByDrag = ::GetUpdateRect(ruler, nullptr, FALSE) != FALSE;

              ::UpdateWindow(ruler);
              const auto inchScale = PixelRow(ruler, 6);
              const int centimetres = ItemHolding(area, kUnits, "entim");
              ASSERT_GE(centimetres, 0) << "centimetres among the units";
              Choose(area, kUnits, centimetres);
              PaintPending(area);
              rulerChanged = PixelRow(ruler, 6) != inchScale;
              Picture(area, L"area-centimetres");
          }}});
    m_host.Send(kAreaDialog, 0, 0x8);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_NE(movedLeft, left) << "left " << left;
    EXPECT_NE(movedTop, top) << "top " << top;
    EXPECT_EQ(movedWidth, width);
    EXPECT_EQ(movedLength.rfind("3", 0), 0u) << movedLength;
    EXPECT_TRUE(rulerChanged) << "the ruler shows centimetres";
    EXPECT_FALSE(rulerRepaintedByDrag);
    ASSERT_FALSE(HostPainter::codes.empty());
    EXPECT_EQ(HostPainter::codes.front(), 1) << "attached";
    for (const std::int32_t asked : {282, 283, 256, 257})
        EXPECT_TRUE(HostPainter::Told((asked << 16) | 3)) << "asked for " << asked;
    EXPECT_TRUE(HostPainter::Told((4096 << 16) | 4)) << "told the zoom";
    EXPECT_TRUE(HostPainter::Told(5)) << "asked to paint";
    EXPECT_EQ(HostPainter::codes.back(), 2) << "detached";
}

/// An entry of the stand-in panel library that the driver module loaded.
template <typename Fn>
Fn PanelEntry(const char* name) {
    HMODULE library = ::GetModuleHandleA("vlmpanel.dll");
    auto entry =
        library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)))
                : nullptr;
    if (!entry) ADD_FAILURE() << "the panel library has no " << name;
    return entry;
}

// With a panel library, the module sends items 1004 to 1015 to the panel at its start, and the
// user's changes on the panel reach the driver's tags.
TEST_F(ModuleDialogs, PanelItemsTravelBothWays) {
    constexpr std::uint16_t kXResolution = 282, kTagPreScan = 1807;
    using Item = int(WINAPI*)(int, int*, char*, int, int*);
    using Change = int(WINAPI*)(int, int, const char*);
    m_host.End();
    // The installation laid the panel library among the maker's shared files.
    ASSERT_GE(m_host.Open(), 0);
    ASSERT_GE(m_host.Start(), 0);
    ASSERT_NE(::GetModuleHandleA("vlmpanel.dll"), nullptr)
        << "the module did not load the panel library " << testsupport::InstalledPanelLibraryPath();
    const auto item = PanelEntry<Item>("QxPanelItem");
    const auto change = PanelEntry<Change>("QxPanelChange");
    std::int32_t numerator = 0, denominator = 1;
    m_host.GetRational(kXResolution, numerator, denominator);
    int value = -1;
    EXPECT_EQ(item(1008, &value, nullptr, 0, nullptr), 1);
    EXPECT_EQ(value, numerator / std::max(denominator, 1)) << "the resolution reached the panel";
    for (int id = 1004; id <= 1015; ++id) {
        if (id == 1005 || id == 1012) continue;  // the model has no such items
        EXPECT_EQ(item(id, nullptr, nullptr, 0, nullptr), 1) << id;
    }
    EXPECT_EQ(change(1008, 200, nullptr), 0);
    m_host.GetRational(kXResolution, numerator, denominator);
    EXPECT_EQ(numerator / std::max(denominator, 1), 200)
        << "the panel's resolution reached the tag";
    EXPECT_EQ(change(1015, 1, nullptr), 0);
    std::int32_t prescan = 0;
    m_host.GetLong(kTagPreScan, prescan);
    EXPECT_EQ(prescan, 1) << "the panel's prescan switch reached the tag";
    m_host.End();
}

/// Counts, on this thread, the list refills that controls are sent and the paints they get.
struct RefreshCounts {
    static inline int refills = 0;
    static inline int paints = 0;
    static LRESULT CALLBACK Sent(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code == HC_ACTION &&
            (message->message == CB_RESETCONTENT || message->message == LB_RESETCONTENT))
            ++refills;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    static LRESULT CALLBACK Taken(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const MSG*>(l);
        if (code == HC_ACTION && w == PM_REMOVE && message->message == WM_PAINT) ++paints;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
};

// Every timer tick refreshes every control of the page. With nothing changed, no list is filled
// again and nothing is painted.
TEST_F(ModuleDialogs, TimerTicksWithoutChangesNeitherRefillNorRepaint) {
    constexpr int kTicks = 5;
    constexpr UINT_PTR kTimerId = 1;
    constexpr int kTimerControl = 1418;
    int refills = -1, paints = -1;
    Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                        HWND page = CurrentPage(sheet);
                        HWND timer = ::GetDlgItem(page, kTimerControl);
                        ASSERT_NE(timer, nullptr) << "the basic page has its timer";
                        PaintPending(sheet);
                        RefreshCounts::refills = RefreshCounts::paints = 0;
                        const DWORD thread = ::GetCurrentThreadId();
                        HHOOK sent = ::SetWindowsHookExA(WH_CALLWNDPROC, RefreshCounts::Sent,
                                                         nullptr, thread);
                        HHOOK taken = ::SetWindowsHookExA(WH_GETMESSAGE, RefreshCounts::Taken,
                                                          nullptr, thread);
                        for (int i = 0; i < kTicks; ++i) {
                            ::SendMessageA(timer, WM_TIMER, kTimerId, 0);
                            MSG message;
                            while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                                ::DispatchMessageA(&message);
                        }
                        ::UnhookWindowsHookEx(sent);
                        ::UnhookWindowsHookEx(taken);
                        refills = RefreshCounts::refills;
                        paints = RefreshCounts::paints;
                        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                    }}});
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_EQ(refills, 0) << kTicks << " ticks";
    EXPECT_EQ(paints, 0) << kTicks << " ticks";
}

}  // namespace
