#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DialogRig.h"
#include "common/Interaction.h"
#include "dialogs/Localize.h"
#include "dialogs/Sheet.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

std::int32_t g_pageAExit = 0;
std::int32_t g_sheetCancel = 0;
bool g_clearDefault = false;
int g_opens = 0;
bool g_shift = false;

}  // namespace

extern "C" std::int32_t __stdcall PageAExit(sdk::SDKDriverBaseC*, HWND) { return g_pageAExit; }
extern "C" std::int32_t __stdcall PageAActivate(sdk::SDKDriverBaseC* driver, HWND) {
    if (g_clearDefault) driver->ClearDialogFlag();
    return 0;
}
extern "C" std::int32_t __stdcall PageBKillActive(sdk::SDKDriverBaseC*, HWND) {
    return dialogtest::g_pageBKeepsFocus;
}
extern "C" std::int32_t __stdcall SheetCancel(sdk::SDKDriverBaseC*, HWND) { return g_sheetCancel; }
extern "C" std::int32_t __stdcall SheetOpen(sdk::SDKDriverBaseC*, HWND) { return ++g_opens, 0; }

namespace {

class Sheets : public testing::Test {
protected:
    void SetUp() override {
        g_pageAExit = g_sheetCancel = g_pageBKeepsFocus = 0;
        g_clearDefault = g_shift = false;
        g_opens = 0;
        qx::SetKeyStateFn([](int key) -> SHORT {
            return key == VK_SHIFT && g_shift ? static_cast<SHORT>(0x8000) : 0;
        });
    }
    void TearDown() override { qx::SetKeyStateFn({}); }

    std::int32_t Show(std::uint32_t flags, std::deque<std::function<void()>> steps,
                      const char* pages = "PAGE_A|PAGE_B") {
        Script script("Settings", std::move(steps));
        return driver.ShowPropertySheet(nullptr, "Settings", pages, flags, false, nullptr);
    }
    static HWND Sheet() { return FindDialog("Settings"); }
    static int CurrentTab() {
        return static_cast<int>(
            ::SendMessageA(reinterpret_cast<HWND>(::SendMessageA(Sheet(), PSM_GETTABCONTROL, 0, 0)),
                           TCM_GETCURSEL, 0, 0));
    }

    DialogDriver driver;
};

TEST_F(Sheets, OkCommitsAndCancelRestores) {
    int tabsSeen = 0;
    const std::int32_t ok =
        Show(0, {[&] {
                 ASSERT_NE(Sheet(), nullptr);
                 testsupport::SavePicture(Sheet(), L"sheet");
                 tabsSeen = static_cast<int>(::SendMessageA(
                     reinterpret_cast<HWND>(::SendMessageA(Sheet(), PSM_GETTABCONTROL, 0, 0)),
                     TCM_GETITEMCOUNT, 0, 0));
                 driver.check.SetLong(0, 1);
                 Click(Sheet(), IDOK);
             }});
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(tabsSeen, 2);
    EXPECT_EQ(g_opens, 1);
    EXPECT_EQ(driver.check.GetLong(0), 1);

    const std::int32_t cancelled = Show(0x4, {[&] {
                                            driver.check.SetLong(0, 0);
                                            Click(Sheet(), IDCANCEL);
                                        }});
    EXPECT_EQ(cancelled, sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(driver.check.GetLong(0), 1);  // back to what it was before the sheet
    EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
    EXPECT_EQ(driver.m_pControls, nullptr);
}

TEST_F(Sheets, ARefusingExitKeepsTheSheetOnItsPageUntilShiftOverrides) {
    g_pageAExit = 1;
    bool stayed = false;
    int page = -1;
    const std::int32_t result = Show(0, {[&] {
                                         ::SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0);
                                         Click(Sheet(), IDOK);
                                         stayed = Sheet() && ::IsWindowVisible(Sheet());
                                         page = CurrentTab();
                                         // The next sheet opens on the page left with OK.
                                         ::SendMessageA(Sheet(), PSM_SETCURSEL, 0, 0);
                                         g_shift = true;
                                         Click(Sheet(), IDOK);
                                     }});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(page, 1) << "the refused OK took the user away from the page in front";
    EXPECT_EQ(result, 0);
}

struct HelpCall {
    HWND owner;
    std::string path;
    UINT command;
    DWORD_PTR data;
};
std::vector<HelpCall> g_helpCalls;

HWND WINAPI RecordHelp(HWND owner, const char* path, UINT command, DWORD_PTR data) {
    g_helpCalls.push_back({owner, path ? path : "", command, data});
    return nullptr;
}

// With a help file the Help button shows the current page's topic and context help shows the
// topic of the control's help id; an OK or Cancel closes what was opened.
TEST_F(Sheets, HelpShowsTopicsAndGoesWithTheSheet) {
    const sdk::SDKHelpC saved = driver.m_Help;
    driver.m_Help.m_szFile = "Driver.chm";
    g_helpCalls.clear();
    sdk::SetHtmlHelpFn(RecordHelp);
    constexpr UINT kTopic = 0x0, kContext = 0xF, kCloseAll = 0x12;
    driver.m_Help.m_lFlags = 0x20;
    Show(0x2000, {[&] {
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0);
             Click(Sheet(), IDHELP);
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 0, 0);  // the next sheet opens on the first
             Click(Sheet(), IDOK);
         }});
    driver.m_Help.m_lFlags = 0x60;
    Show(0x2000, {[&] {
             HELPINFO info = {sizeof info, HELPINFO_WINDOW, IDOK, ::GetDlgItem(Sheet(), IDOK),
                              1048836,     {0, 0}};
             ::SendMessageA(Sheet(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
             Click(Sheet(), IDCANCEL);
         }});
    sdk::SetHtmlHelpFn(nullptr);
    driver.m_Help = saved;
    ASSERT_EQ(g_helpCalls.size(), 4u);
    EXPECT_EQ(g_helpCalls[0].path, "Driver.chm::topicB.htm");
    EXPECT_EQ(g_helpCalls[0].command, kTopic);
    EXPECT_EQ(g_helpCalls[0].owner, ::GetDesktopWindow()) << "the sheet has no owner";
    EXPECT_EQ(g_helpCalls[1].command, kCloseAll);
    EXPECT_EQ(g_helpCalls[2].path, "Driver.chm");
    EXPECT_EQ(g_helpCalls[2].command, kContext);
    EXPECT_EQ(g_helpCalls[2].data, 1048836u);
    EXPECT_EQ(g_helpCalls[3].command, kCloseAll);
}

TEST_F(Sheets, OnSDKDialogCancelRefusesTheCancel) {
    g_sheetCancel = 1;
    bool stayed = false;
    Show(0, {[&] {
             Click(Sheet(), IDCANCEL);
             stayed = Sheet() != nullptr;
             g_sheetCancel = 0;
             Click(Sheet(), IDCANCEL);
         }});
    EXPECT_TRUE(stayed);
}

TEST_F(Sheets, OpensOnTheLastPageLeftWithOkOrOnTheSecondWithFlag400) {
    int first = -1, second = -1, third = -1;
    Show(0, {[&] {
             first = CurrentTab();
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 1, 0);
             Click(Sheet(), IDOK);
         }});
    Show(0, {[&] {
             second = CurrentTab();
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 0, 0);
             Click(Sheet(), IDOK);
         }});
    Show(0x400, {[&] {
             third = CurrentTab();
             Click(Sheet(), IDCANCEL);
         }});
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
}

TEST_F(Sheets, KillActiveKeepsThePageAndActivateCanDisableDefault) {
    g_clearDefault = true;
    int stayed = -1;
    bool defaultEnabled = true;
    Show(0x400, {[&] {
             g_pageBKeepsFocus = 1;
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 0, 0);
             stayed = CurrentTab();
             g_pageBKeepsFocus = 0;
             ::SendMessageA(Sheet(), PSM_SETCURSEL, 0, 0);
             defaultEnabled = ::IsWindowEnabled(::GetDlgItem(Sheet(), 6)) != 0;
             Click(Sheet(), IDCANCEL);
         }});
    EXPECT_EQ(stayed, 1);
    EXPECT_FALSE(defaultEnabled);  // page A's activate callback cleared the flag
}

TEST_F(Sheets, AMissingPageIsToldAndLeftOut) {
    testsupport::ExpectBox(L"Dialog resource not found");
    int tabs = 0;
    Show(0, {[&] {
             tabs = static_cast<int>(::SendMessageA(
                 reinterpret_cast<HWND>(::SendMessageA(Sheet(), PSM_GETTABCONTROL, 0, 0)),
                 TCM_GETITEMCOUNT, 0, 0));
             Click(Sheet(), IDOK);
         }},
         "PAGE_A|NO_SUCH_PAGE|PAGE_B");
    EXPECT_EQ(tabs, 2);
    testsupport::ExpectBox(L"Dialog resource not found");
    EXPECT_EQ(driver.ShowPropertySheet(nullptr, "Settings", "NO_SUCH_PAGE", 0, false, nullptr),
              sdk::PIX_ERR_CANCEL);
    EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
}

// The button row's list: Default unless 0x100 and Copy with 0x200 left of the separator; OK,
// Cancel, then Help (only with a help file, flag 0x2000 and HTML topics) and Apply (0x4000).
TEST(SheetButtons, TheListFollowsTheFlagsAndTheHelp) {
    DialogDriver driver;
    const struct {
        std::uint32_t flags;
        const char* helpFile;
        std::int32_t helpFlags;
        std::vector<std::uint32_t> list;
    } cases[] = {
        {0, "", 0, {6, 0x2112, 1, 2}},
        {0x100, "", 0, {0x2112, 1, 2}},
        {0x200, "", 0, {6, 7, 0x2112, 1, 2}},
        {0x2000, "Driver.chm", 0x20, {6, 0x2112, 1, 2, 9}},
        {0x2000, "", 0x20, {6, 0x2112, 1, 2}},
        {0x2000, "Driver.chm", 0x40, {6, 0x2112, 1, 2}},
        {0x4000, "", 0, {6, 0x2112, 1, 2, 0x3021}},
        {0x6300, "Driver.chm", 0x60, {7, 0x2112, 1, 2, 9, 0x3021}},
    };
    for (const auto& c : cases) {
        driver.m_Dialog.m_dwDialogFlags = c.flags;
        driver.m_Help.m_szFile = c.helpFile;
        driver.m_Help.m_lFlags = c.helpFlags;
        std::vector<std::uint32_t> list;
        for (const std::uint32_t* id = driver.GetSheetButtons(); *id; ++id) list.push_back(*id);
        EXPECT_EQ(list, c.list) << std::hex << c.flags << " " << c.helpFile;
    }
}

/// Records the sheet's Copy command.
class CopyingDriver : public DialogDriver {
public:
    std::int32_t OnCopy(HWND page, const char* name) override {
        copies.emplace_back(page, name ? name : "");
        return 0;
    }
    std::vector<std::pair<HWND, std::string>> copies;
};

// Default sets every tag to its default; Copy goes to the driver with the page in front. Without
// 0x200 there is no Copy, and 0x100 leaves out Default.
TEST(SheetButtons, DefaultAndCopyActOnThePageInFront) {
    CopyingDriver driver;
    const auto show = [&](std::uint32_t flags, std::function<void(HWND)> step) {
        Script script("Settings", {[&] {
                          HWND sheet = FindDialog("Settings");
                          step(sheet);
                          Click(sheet, IDCANCEL);
                      }});
        driver.ShowPropertySheet(nullptr, "Settings", "PAGE_A|PAGE_B", flags, false, nullptr);
    };
    std::int32_t afterDefault = -1;
    HWND inFront = nullptr;
    show(0x200, [&](HWND sheet) {
        driver.check.SetLong(0, 1);
        Click(sheet, 6);
        afterDefault = driver.check.GetLong(0);
        ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        inFront = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        Click(sheet, 7);
    });
    EXPECT_EQ(afterDefault, 0);
    ASSERT_EQ(driver.copies.size(), 1u);
    EXPECT_EQ(driver.copies[0].first, inFront);
    EXPECT_EQ(driver.copies[0].second, "PAGE_B");

    bool hasDefault = true, hasCopy = true;
    show(0x100, [&](HWND sheet) {
        hasDefault = ::GetDlgItem(sheet, 6) != nullptr;
        hasCopy = ::GetDlgItem(sheet, 7) != nullptr;
    });
    EXPECT_FALSE(hasDefault);
    EXPECT_FALSE(hasCopy);
}

std::vector<std::string> TabLabels(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    std::vector<std::string> labels;
    const int count = static_cast<int>(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char label[64] = {};
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = label;
        item.cchTextMax = sizeof label;
        ::SendMessageA(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
        labels.emplace_back(label);
    }
    return labels;
}

// A sheet opened with Shift and Ctrl held switches the tag information on. The tabs carry the
// titles before the comma of their templates' captions; Help with Shift and Ctrl held shows the
// topics behind it instead, and opens no help.
TEST(SheetHelp, ShiftAndCtrlShowTheTagsAndTheHelpTopics) {
    qx::SetKeyStateFn([](int key) -> SHORT {
        return key == VK_SHIFT || key == VK_CONTROL ? static_cast<SHORT>(0x8000) : 0;
    });
    g_helpCalls.clear();
    sdk::SetHtmlHelpFn(RecordHelp);
    DialogDriver driver;
    driver.m_Help.m_szFile = "Driver.chm";
    driver.m_Help.m_lFlags = 0x20;
    std::vector<std::string> titles, topics;
    {
        Script script("Settings", {[&] {
                          HWND sheet = FindDialog("Settings");
                          titles = TabLabels(sheet);
                          Click(sheet, IDHELP);
                          topics = TabLabels(sheet);
                          Click(sheet, IDCANCEL);
                      }});
        driver.ShowPropertySheet(nullptr, "Settings", "PAGE_A|PAGE_B", 0x2000, false, nullptr);
    }
    sdk::SetHtmlHelpFn(nullptr);
    qx::SetKeyStateFn({});
    EXPECT_TRUE(driver.m_Dialog.m_bShowTagInfo);
    EXPECT_EQ(titles, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(topics, (std::vector<std::string>{"topicA", "topicB"}));
    constexpr UINT kTopic = 0x0;
    for (const HelpCall& call : g_helpCalls) EXPECT_NE(call.command, kTopic) << call.path;
}

/// A text tag with one value, its default.
class TextTag : public sdk::SDKTagAsciiC {
public:
    TextTag(sdk::SDKTagModelC& model, const char* name, std::uint16_t id, const char* value)
        : SDKTagAsciiC(model), m_name(name), m_id(id), m_value(value) {}
    const char* GetName() const override { return m_name; }
    std::uint16_t GetTagID() const override { return m_id; }
    sdk::SDKChoicePtrC GetChoice() const override {
        const sdk::SDKAsciiChoiceItemC item(m_value, 0, 0);
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceListAsciiC(std::vector<sdk::SDKAsciiChoiceItemC>{item}, item));
    }

private:
    const char* m_name;
    std::uint16_t m_id;
    const char* m_value;
};

/// A driver with the configuration text and the scanner's identity that a caption names.
class NamedDriver : public DialogDriver {
public:
    explicit NamedDriver(const char* config)
        : configuration(*this, "Config_1", 2101, config),
          scannerId(*this, "ScannerID", 1290, "QX-410 #2") {
        for (auto& entry : m_Tags) {
            entry.tag->Initialize();
            entry.id = entry.tag->GetTagID();
        }
        for (auto& entry : m_Tags) entry.tag->SetDefault();
    }
    TextTag configuration, scannerId;
};

// "%1" stands for the configuration's text, or the scanner's identity marked as simulated when
// no device was found; "%s" for the scanner's identity.
TEST(SheetCaption, NamesTheConfigurationOrTheSimulatedScanner) {
    const struct {
        const char* config;
        const char* format;
        const char* caption;
    } cases[] = {
        {"No Devices Found", "Properties for %1", "Properties for QX-410 #2 <Simulated>"},
        {"QX-410 on SCSI", "Properties for %1", "Properties for QX-410 on SCSI"},
        {"No Devices Found", "Properties for %s", "Properties for QX-410 #2"},
    };
    for (const auto& c : cases) {
        NamedDriver driver(c.config);
        std::string caption;
        {
            Script script("Properties for", {[&] {
                              HWND sheet = FindDialog("Properties for");
                              char title[128] = {};
                              ::GetWindowTextA(sheet, title, sizeof title);
                              caption = title;
                              Click(sheet, IDCANCEL);
                          }});
            driver.ShowPropertySheet(nullptr, c.format, "PAGE_A", 0, false, nullptr);
        }
        EXPECT_EQ(caption, c.caption) << c.config << " " << c.format;
    }
}

TEST(SheetCaption, ReplacesTheFirstPlaceholderAsPlainText) {
    const struct {
        const char* format;
        const char* caption;
    } cases[] = {
        {"Properties for %1", "Properties for QX <Simulated>"},
        {"Properties for %s", "Properties for ID"},
        {"%S and %1", "ID and %1"},
        {"100% %d %s", "100% %d ID"},
        {"No placeholder", "No placeholder"},
        {"Trailing %", "Trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdk::SDKFormatSheetCaption(c.format, "QX <Simulated>", "ID"), c.caption);
}

}  // namespace

namespace {

TEST_F(Sheets, ATopPanelFollowsItsTagAndTheTabsMoveWithIt) {
    EXPECT_EQ(driver.ParsePageLayout("Check,top,PANEL_TOP"), 0);  // not started: nothing kept
    driver.m_bStarted = true;
    EXPECT_EQ(driver.ParsePageLayout("Check,TOP,PANEL_TOP"), 11);
    EXPECT_THROW(driver.ParsePageLayout("Check,,PANEL_TOP"), int);
    driver.check.SetLong(0, 1);
    struct {
        bool shown = false, hidden = false;
        int tabTopShown = 0, tabTopHidden = 0, panelBottom = 0;
        int detailsRight = 0, tabRight = 0;
    } seen;
    Show(0, {[&] {
             HWND sheet = Sheet();
             testsupport::SavePicture(sheet, L"sheet-panel");
             HWND panel = ::GetDlgItem(sheet, 11);
             HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
             auto top = [&](HWND window) {
                 RECT rect = {};
                 ::GetWindowRect(window, &rect);
                 ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
                 return rect;
             };
             seen.shown = panel && ::IsWindowVisible(panel);
             seen.tabTopShown = top(tab).top;
             seen.panelBottom = panel ? top(panel).bottom : 0;
             seen.tabRight = top(tab).right;
             RECT details = {};
             ::GetWindowRect(::GetDlgItem(panel, 403), &details);
             ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&details), 2);
             seen.detailsRight = details.right;
             driver.check.SetLong(0, 0);
             driver.UpdateControls(1);
             seen.hidden = !::IsWindowVisible(panel);
             seen.tabTopHidden = top(tab).top;
             Click(sheet, IDCANCEL);
         }});
    EXPECT_TRUE(seen.shown);
    EXPECT_TRUE(seen.hidden);
    EXPECT_GT(seen.tabTopShown, seen.panelBottom - 1);
    EXPECT_LT(seen.tabTopHidden, seen.tabTopShown);
    EXPECT_LE(seen.detailsRight, seen.tabRight);  // flush right behind the marker
    EXPECT_GT(seen.detailsRight, seen.tabRight - 12);
}

TEST_F(Sheets, ARightPanelStandsBesideTheTabsFromTheFirstLayout) {
    driver.m_bStarted = true;
    EXPECT_EQ(driver.ParsePageLayout("Check,right,PANEL_TOP"), 31);
    driver.check.SetLong(0, 1);
    RECT tab = {}, panel = {}, client = {};
    Show(0, {[&] {
             HWND sheet = Sheet();
             auto place = [&](HWND window) {
                 RECT rect = {};
                 ::GetWindowRect(window, &rect);
                 ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
                 return rect;
             };
             tab = place(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)));
             panel = place(::GetDlgItem(sheet, 31));
             ::GetClientRect(sheet, &client);
             Click(sheet, IDCANCEL);
         }});
    EXPECT_GT(panel.left, tab.right);
    EXPECT_EQ(panel.top, tab.top);
    EXPECT_LE(panel.right, client.right);  // the sheet grew for it
}

RECT PlaceInSheet(HWND sheet, HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

HWND TabsOf(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
}

// Two top panels stack one pixel apart above the tabs, which keep their top margin below them; a
// bottom panel sits under the tabs, spans the sheet and keeps the controls behind its marker
// flush right while a right panel comes and goes and the sheet widens and narrows with it.
TEST_F(Sheets, PanelsStackAroundTheTabsAndABottomRowStaysFlushRight) {
    int margin = 0;  // the tab control's top in a sheet without panels
    Show(0, {[&] {
             margin = PlaceInSheet(Sheet(), TabsOf(Sheet())).top;
             Click(Sheet(), IDCANCEL);
         }});
    EXPECT_EQ(driver.SetPageLayout("PANEL_TOP", 0, nullptr), 0);  // not started: nothing kept
    driver.m_bStarted = true;
    EXPECT_EQ(driver.SetPageLayout("PANEL_TOP", 0, nullptr), 11);
    EXPECT_EQ(driver.ParsePageLayout(",top,PANEL_TOP"), 12);
    EXPECT_EQ(driver.ParsePageLayout("Bits,Bottom,PANEL_TOP"), 41);
    EXPECT_EQ(driver.ParsePageLayout("Check,right,PANEL_TOP"), 31);
    driver.bits.SetLong(0, 1);
    struct Row {
        RECT tab, top1, top2, bottom, details;
        int client;
    };
    Row wide = {}, narrow = {};
    auto look = [&](Row& row) {
        HWND sheet = Sheet();
        HWND tab = TabsOf(sheet);
        row.tab = PlaceInSheet(sheet, tab);
        row.top1 = PlaceInSheet(sheet, ::GetDlgItem(sheet, 11));
        row.top2 = PlaceInSheet(sheet, ::GetDlgItem(sheet, 12));
        HWND bottom = ::GetDlgItem(sheet, 41);
        row.bottom = PlaceInSheet(sheet, bottom);
        row.details = PlaceInSheet(bottom, ::GetDlgItem(bottom, 403));
        RECT client = {};
        ::GetClientRect(sheet, &client);
        row.client = client.right;
    };
    driver.check.SetLong(0, 1);
    Show(0, {[&] {
             look(wide);
             driver.check.SetLong(0, 0);
             driver.UpdateControls(1);
             look(narrow);
             Click(Sheet(), IDCANCEL);
         }});
    for (const Row* row : {&wide, &narrow}) {
        EXPECT_EQ(row->top1.top, 0);
        EXPECT_EQ(row->top2.top, row->top1.bottom + 1);
        EXPECT_EQ(row->tab.top, row->top2.bottom + 1 + margin);
        EXPECT_EQ(row->bottom.top, row->tab.bottom);
        EXPECT_EQ(row->bottom.right - row->bottom.left, row->client);
        EXPECT_EQ(row->details.right, row->client - row->tab.left - 3);
    }
    EXPECT_GT(wide.client, narrow.client);
}

// Every template control behind the marker moves with the others, an etched divider among them
// too: the row keeps the gaps of its template and ends flush right.
TEST_F(Sheets, AnEtchedDividerBehindTheMarkerMovesWithItsRow) {
    driver.m_bStarted = true;
    EXPECT_EQ(driver.SetPageLayout("PANEL_DIVIDED", 3, nullptr), 41);
    RECT details = {}, divider = {}, more = {}, client = {}, tabs = {};
    // The template's places of the three controls, in the sheet's pixels.
    RECT templateDetails = {110, 2, 150, 16}, templateDivider = {154, 2, 156, 16},
         templateMore = {160, 2, 190, 16};
    Show(0, {[&] {
             HWND sheet = Sheet();
             for (RECT* rect : {&templateDetails, &templateDivider, &templateMore})
                 ::MapDialogRect(sheet, rect);
             HWND panel = ::GetDlgItem(sheet, 41);
             details = PlaceInSheet(panel, ::GetDlgItem(panel, 403));
             divider = PlaceInSheet(panel, ::GetDlgItem(panel, 404));
             more = PlaceInSheet(panel, ::GetDlgItem(panel, 405));
             tabs = PlaceInSheet(sheet, TabsOf(sheet));
             ::GetClientRect(sheet, &client);
             Click(sheet, IDCANCEL);
         }});
    EXPECT_EQ(more.right, client.right - tabs.left - 3);
    EXPECT_EQ(divider.left - details.right, templateDivider.left - templateDetails.right);
    // The divider narrows itself to its line (two pixels) and keeps its left edge.
    EXPECT_EQ(more.left - divider.left, templateMore.left - templateDivider.left);
}

// The layout places a panel as its last refresh showed it: a tag that changes without a refresh
// leaves the panel on screen, and a layout pass in between (the page resized) keeps its place, so
// that the tabs do not slide under it.
TEST_F(Sheets, APanelKeepsItsPlaceUntilARefreshHidesIt) {
    driver.m_bStarted = true;
    EXPECT_EQ(driver.ParsePageLayout("Check,top,PANEL_TOP"), 11);
    driver.check.SetLong(0, 1);
    bool visible = false;
    RECT panel = {}, tabs = {}, tabsAfterRefresh = {};
    Show(0, {[&] {
             HWND sheet = Sheet();
             driver.check.SetLong(0, 0);
             HWND page = PropSheet_GetCurrentPageHwnd(sheet);
             RECT client = {};
             ::GetClientRect(page, &client);
             ::SendMessageA(page, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
             visible = ::IsWindowVisible(::GetDlgItem(sheet, 11)) != FALSE;
             panel = PlaceInSheet(sheet, ::GetDlgItem(sheet, 11));
             tabs = PlaceInSheet(sheet, TabsOf(sheet));
             driver.UpdateControls(1);
             tabsAfterRefresh = PlaceInSheet(sheet, TabsOf(sheet));
             Click(sheet, IDCANCEL);
         }});
    EXPECT_TRUE(visible);
    EXPECT_GT(tabs.top, panel.bottom);
    EXPECT_LT(tabsAfterRefresh.top, tabs.top);  // the refresh hides it and the tabs move up
}

/// A driver with a button row of its own.
class ButtonRowDriver : public DialogDriver {
public:
    explicit ButtonRowDriver(const std::uint32_t* list) : m_list(list) {}
    const std::uint32_t* GetSheetButtons() override { return m_list; }

private:
    const std::uint32_t* m_list;
};

// The button list splits at 0x2112: the buttons before it stand from the tab control's left edge
// rightwards, those after it end at its right edge, the last one rightmost; each keeps the gap
// of OK and Cancel to the next. A button that the sheet holds hidden (Help, without help) keeps
// its place in the row, so that a page start that shows it finds it there.
TEST(SheetButtons, TheListSplitsIntoARowFromEachEdgeOfTheTabs) {
    static const std::uint32_t rightOnly[] = {0x2112, IDOK, IDCANCEL, 6, 9, 0};
    static const std::uint32_t defaultLeft[] = {6, 0x2112, IDOK, IDCANCEL, 9, 0};
    const struct {
        const std::uint32_t* list;
        std::vector<int> left, right;  // each group, left to right
    } cases[] = {
        {rightOnly, {}, {IDOK, IDCANCEL, 6, 9}},
        {defaultLeft, {6}, {IDOK, IDCANCEL, 9}},
    };
    for (const auto& c : cases) {
        ButtonRowDriver driver(c.list);
        RECT tab = {};
        std::vector<RECT> left, right;
        Script script("Settings", {[&] {
                          HWND sheet = FindDialog("Settings");
                          tab = PlaceInSheet(sheet, TabsOf(sheet));
                          for (int id : c.left)
                              left.push_back(PlaceInSheet(sheet, ::GetDlgItem(sheet, id)));
                          for (int id : c.right)
                              right.push_back(PlaceInSheet(sheet, ::GetDlgItem(sheet, id)));
                          Click(sheet, IDCANCEL);
                      }});
        driver.ShowPropertySheet(nullptr, "Settings", "PAGE_A|PAGE_B", 0, false, nullptr);
        ASSERT_GE(right.size(), 2u);
        const int gap = right[1].left - right[0].right;
        EXPECT_GT(gap, 0);
        EXPECT_EQ(right.back().right, tab.right) << "the row ends at the tab control's right";
        for (std::size_t i = 1; i < right.size(); ++i) {
            EXPECT_EQ(right[i].left - right[i - 1].right, gap) << i;
            EXPECT_EQ(right[i].top, right[0].top);
        }
        if (!left.empty()) {
            EXPECT_EQ(left[0].left, tab.left);
            EXPECT_EQ(left[0].top, right[0].top);
        }
    }
}

/// A driver whose translation names a larger font for the templates' "MS Sans Serif" 8.
class TranslatingDriver : public DialogDriver {
public:
    std::string Localize(const std::string& text) override {
        return text == "MS Sans Serif/8" ? "Tahoma/12" : text;
    }
};

std::string FaceOf(HWND window) {
    LOGFONTA face = {};
    const auto font = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    if (!font || !::GetObjectA(font, sizeof face, &face)) return {};
    return face.lfFaceName;
}

// A translated font reaches the panels of the sheet as well as the page: both show the
// substitute, and the panel's controls grow with it.
TEST(SheetFonts, ATranslatedFontRescalesThePageAndItsPanels) {
    struct Seen {
        std::string pageFace, panelFace;
        int detailsHeight = 0;
    };
    auto look = [](DialogDriver& driver) {
        driver.m_bStarted = true;
        EXPECT_EQ(driver.ParsePageLayout("Check,top,PANEL_TOP"), 11);
        driver.check.SetLong(0, 1);
        Seen seen;
        Script script("Settings", {[&] {
                          HWND sheet = FindDialog("Settings");
                          HWND page = PropSheet_GetCurrentPageHwnd(sheet);
                          HWND panel = ::GetDlgItem(sheet, 11);
                          seen.pageFace = FaceOf(::GetWindow(::GetDlgItem(page, 101), GW_CHILD));
                          HWND details = ::GetDlgItem(panel, 403);
                          seen.panelFace = FaceOf(details);
                          RECT rect = {};
                          ::GetWindowRect(details, &rect);
                          seen.detailsHeight = rect.bottom - rect.top;
                          Click(sheet, IDCANCEL);
                      }});
        driver.ShowPropertySheet(nullptr, "Settings", "PAGE_A|PAGE_B", 0, false, nullptr);
        return seen;
    };
    DialogDriver plainDriver;
    const Seen plain = look(plainDriver);
    TranslatingDriver translatingDriver;
    const Seen translated = look(translatingDriver);
    EXPECT_EQ(translated.pageFace, "Tahoma");
    EXPECT_EQ(translated.panelFace, "Tahoma") << "the panel takes the page's substitute";
    EXPECT_NE(plain.panelFace, "Tahoma");
    EXPECT_GT(translated.detailsHeight, plain.detailsHeight);
}

// A font's key is its face and its size in points; a key names a font of that face whose height
// goes back to pixels, and a key without "/" names none.
TEST(SheetFonts, KeysAndFontsConvertPointsAndPixels) {
    HDC screen = ::GetDC(nullptr);
    const int perInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    const struct {
        int height;
        const char* key;
    } keys[] = {
        {-::MulDiv(8, perInch, 72), "Arial/8"},  // pixels of an 8-point font
        {13, "Arial/13"},                        // a positive height is taken as it stands
        {0, "Arial/0"},
    };
    for (const auto& k : keys) {
        HFONT font =
            ::CreateFontA(k.height, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
        EXPECT_EQ(sdk::SDKFontKey(font), k.key) << k.height;
        ::DeleteObject(font);
    }
    EXPECT_EQ(sdk::SDKFontKey(nullptr), "");

    const std::string longFace(40, 'F');
    const struct {
        std::string key;
        std::string face;
        LONG height;
    } fonts[] = {
        {"Tahoma/9", "Tahoma", -::MulDiv(9, perInch, 72)},
        {"Tahoma/-12", "Tahoma", -12},
        {"Tahoma/0", "Tahoma", 0},
        {longFace + "/8", longFace.substr(0, 31), -::MulDiv(8, perInch, 72)},
    };
    for (const auto& f : fonts) {
        HFONT font = sdk::SDKFontFromKey(f.key);
        LOGFONTA face = {};
        ASSERT_TRUE(font && ::GetObjectA(font, sizeof face, &face)) << f.key;
        EXPECT_EQ(std::string(face.lfFaceName), f.face) << f.key;
        EXPECT_EQ(face.lfHeight, f.height) << f.key;
        ::DeleteObject(font);
    }
    EXPECT_EQ(sdk::SDKFontFromKey("Tahoma 9"), nullptr);
}

// A combo box keeps its dropped-down list through a rescale: the list grows with the font
// instead of shrinking to the closed box's height.
TEST(SheetFonts, AComboBoxKeepsItsDroppedDownListWhenRescaled) {
    HFONT own = ::CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT larger = ::CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                    nullptr, nullptr);
    HWND combo = ::CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10,
                                   10, 120, 150, window, nullptr, nullptr, nullptr);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    ::SendMessageA(combo, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    const auto listHeight = [&] {
        RECT dropped = {};
        ::SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        return dropped.bottom - dropped.top;
    };
    const int before = listHeight();
    sdk::SDKScaleToFont(window, larger);
    EXPECT_GE(listHeight(), before) << "the list shrank from " << before;
    ::DestroyWindow(window);
    ::DeleteObject(own);
    ::DeleteObject(larger);
}

// The rescaled window keeps reporting its own font, so that the panels rescaled after a page are
// keyed by the template's font and find the same substitute; its children take the new font.
TEST(SheetFonts, ARescaledWindowKeepsItsOwnFont) {
    HFONT own = ::CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT substitute =
        ::CreateFontA(-16, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    // A static keeps the font that it is given, as a dialog does on Windows.
    HWND window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    HWND child = ::CreateWindowExA(0, "BUTTON", "Child", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20,
                                   window, nullptr, nullptr, nullptr);
    ::SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(own), FALSE);
    sdk::SDKScaleToFont(window, substitute);
    EXPECT_EQ(FaceOf(window), "Arial");
    EXPECT_EQ(FaceOf(child), "Tahoma");
    ::DestroyWindow(window);
    ::DeleteObject(own);
    ::DeleteObject(substitute);
}

}  // namespace

namespace {

/// A setscan.ini of the driver: the user's, where the settings are looked up first, or the
/// machine-wide one.
std::string Setscan(int folderId = CSIDL_APPDATA) {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\setscan.ini";
}
std::string UserSetscan() { return Setscan(); }

std::string ReadWhole(const std::string& path) {
    std::string text;
    // Text mode: the log is a text file with the system's line ends.
    if (FILE* file = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// With "PropertysheetLog" set, a sheet writes its window list: the XML head, one block per layout
// pass, and after the tab control its display area and one record per tab.
TEST_F(Sheets, TheWindowListLogShowsTheTabControlsAreaAndTabs) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "qx-sheet-log.xml";
    std::remove(log.c_str());
    ASSERT_TRUE(::WritePrivateProfileStringA("Scanner", "PropertysheetLog", log.c_str(),
                                             UserSetscan().c_str()));
    std::string written;
    Show(0, {[&] {
             written = ReadWhole(log);
             Click(Sheet(), IDCANCEL);
         }});
    ::WritePrivateProfileStringA("Scanner", "PropertysheetLog", nullptr, UserSetscan().c_str());
    EXPECT_EQ(written.rfind("<?xml version=\"1.0\"?>\n\t<windowlist>\n", 0), 0u) << written;
    const std::size_t blocks = Count(written, "\t\t<windows>\n");
    EXPECT_GE(blocks, 1u);
    EXPECT_EQ(Count(written, "\t\t</windows>\n"), blocks);
    // The tab control is listed twice a block (as a child and in the tree), each time with its
    // display area and its two tabs.
    EXPECT_EQ(Count(written, "<title><![CDATA[AdjustRect - TRUE]]></title>"), 2 * blocks);
    EXPECT_EQ(Count(written, "<class><![CDATA[SysTabControl32]]></class>"), 2 * blocks * 4);
}

// The log never empties a file that no sheet wrote, and a path that only the machine-wide
// setscan.ini names, which every local account may write, is not used.
TEST_F(Sheets, TheWindowListLogKeepsToItsOwnFileAndTheUsersSetting) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string foreign = std::string(temp) + "qx-sheet-foreign.xml";
    const std::string common = std::string(temp) + "qx-sheet-common.xml";
    const std::string text = "a file of someone else's\n";
    if (FILE* file = std::fopen(foreign.c_str(), "w")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    std::remove(common.c_str());
    const struct {
        std::string setscan;
        const std::string& log;
    } cases[] = {{UserSetscan(), foreign}, {Setscan(CSIDL_COMMON_APPDATA), common}};
    for (const auto& c : cases) {
        ASSERT_TRUE(::WritePrivateProfileStringA("Scanner", "PropertysheetLog", c.log.c_str(),
                                                 c.setscan.c_str()));
        Show(0, {[&] { Click(Sheet(), IDCANCEL); }});
        ::WritePrivateProfileStringA("Scanner", "PropertysheetLog", nullptr, c.setscan.c_str());
    }
    EXPECT_EQ(ReadWhole(foreign), text);
    EXPECT_EQ(::GetFileAttributesA(common.c_str()), INVALID_FILE_ATTRIBUTES);
}
