// The model's dialog callbacks on real windows: the open-dialog table, the sheet's buttons, the
// slider ticks, the configuration dialog's cancel, the conflict warning and the About texts.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <shlobj.h>

#include "DialogFinish.h"
#include "host/IsisHost.h"
#include "model/Handlers.h"
#include "model/SharedFolder.h"
#include "sdk/Entry.h"
#include "tags/DialogLibrary.h"
#include "Mirva/MirvaDriverC.h"
#include "VlmClassLib/Overlay.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "isis/Qd1.h"
#include "testsupport/TestFiles.h"
#include "testsupport/Watcher.h"

using sdk::SDKDriverBaseC;

extern "C" {
std::int32_t __stdcall AREADIALOG_start(SDKDriverBaseC*, HWND);
std::int32_t __stdcall AREADIALOG_exit(SDKDriverBaseC*, HWND);
std::int32_t __stdcall TAB_BASIC_SETTING_start(SDKDriverBaseC*, HWND);
std::int32_t __stdcall TAB_BASIC_SETTING_exit(SDKDriverBaseC*, HWND);
std::int32_t __stdcall TAB_BASIC_SETTING_exitcancel(SDKDriverBaseC*, HWND);
std::int32_t __stdcall TAB_BLACKRATIO_SETTING_start(SDKDriverBaseC*, HWND);
std::int32_t __stdcall CONFIGUREDIALOG_start(SDKDriverBaseC*, HWND);
std::int32_t __stdcall CONFIGUREDIALOG_exitcancel(SDKDriverBaseC*, HWND);
std::int32_t __stdcall ABOUTDIALOG_start(SDKDriverBaseC*, HWND);
std::int32_t __stdcall OnSDKDialogClose(SDKDriverBaseC*, HWND);
std::int32_t __stdcall TAB_SCANWAIT_SETTING_start(SDKDriverBaseC*, HWND);
}

namespace {

constexpr int kSheetVeto = -4526;

/// A model driver whose scan lock the test decides.
class Driver : public mirva::MirvaDriverC {
public:
    bool locked = false;
    bool IsScanLocked(std::int32_t) override { return locked; }
    // Subjects not written yet, answered as a scanner without a page would.
    void CreateImageProcessing() override {}
    void CheckPageSizeLimits() override {}
    void SetReSamplingArea(const model::RatArea*, std::int32_t, std::int32_t) override {}
    void InitializeVariable() override {}
    std::int32_t ReadServiceData(model::ServiceDataValues*, std::int32_t*) override { return 0; }
    void FreeShadingData() override {}
    void FreeGammaColorData(std::int32_t) override {}
    void ClearPageBuffers(bool, bool) override {}
    std::int32_t SwapPanelCounter(std::int32_t) override { return 0; }
    void _ScanReadPanel() override {}
    // What a dialog start asks of the scan panel.
    int panelReads = 0;
    std::vector<std::pair<std::uint16_t, std::int32_t>> panelSends;
    void ScanReadPanel() override {
        ++panelReads;
        mirva::MirvaDriverC::ScanReadPanel();
    }
    void SendSettingsToPanel(std::uint16_t id, std::int32_t code) override {
        panelSends.emplace_back(id, code);
        mirva::MirvaDriverC::SendSettingsToPanel(id, code);
    }
    Driver() {
        for (auto* tag : AllTags()) tag->Initialize();
    }
    std::vector<sdk::SDKTagBaseC*> AllTags() {
        std::vector<sdk::SDKTagBaseC*> tags;
        for (auto& entry : m_Tags) tags.push_back(entry.tag);
        return tags;
    }
    void Set(const char* name, std::int32_t value) {
        try {
            FindTagByName(name)->SetLong(0, value);
        } catch (int code) {
            ADD_FAILURE() << name << " " << code;
        }
    }
};

/// A plain window that ends itself on IDCANCEL, as a dialog would.
LRESULT CALLBACK Closing(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_COMMAND && LOWORD(w) == IDCANCEL) {
        ::DestroyWindow(window);
        return 0;
    }
    return ::DefWindowProcA(window, message, w, l);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new Driver; }

namespace {

std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                        std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
}

/// A driver opened and started through VidOdez with the connection "None".
class Started : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH] = {};
        ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
        const std::string dir = std::string(folder) + "\\ISIS Drivers";
        ::CreateDirectoryA(dir.c_str(), nullptr);
        const std::string file = dir + "\\setscan.ini";
        const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
        ::WritePrivateProfileStringA(section.c_str(), "Model", "Velmo QX-410", file.c_str());
        ::WritePrivateProfileStringA(section.c_str(), "Connection", "None", file.c_str());
        ASSERT_TRUE(InstallVirtualScanner());
        ASSERT_EQ(host.Open(7), 0);
        ASSERT_EQ(host.Start(), 0);
        driver = static_cast<Driver*>(static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    }
    void TearDown() override { host.End(); }
    static bool InstallVirtualScanner() {
        char staged[MAX_PATH] = {};
        if (!::SearchPathA(nullptr, "VlmVSMirva.dll", nullptr, MAX_PATH, staged, nullptr))
            return false;
        std::string folder;
        if (!model::GetSharedFolder(model::SharedFolder::Maker, folder)) return false;
        ::CreateDirectoryA(folder.c_str(), nullptr);
        folder += sdk::SDKDriverBaseC::GetModuleBaseName();
        ::CreateDirectoryA(folder.c_str(), nullptr);
        return ::CopyFileA(staged, (folder + "\\VlmVSMirva.dll").c_str(), FALSE) != 0;
    }

    host::IsisHost host{InProcessVidOdez};
    Driver* driver = nullptr;
};

HWND Window(const char* title = "dialog") {
    static const bool registered = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = Closing;
        c.hInstance = ::GetModuleHandleA(nullptr);
        c.lpszClassName = "QxTestDialog";
        return ::RegisterClassA(&c) != 0;
    }();
    (void)registered;
    return ::CreateWindowA("QxTestDialog", title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 120, nullptr,
                           nullptr, ::GetModuleHandleA(nullptr), nullptr);
}

HWND Child(HWND parent, const char* type, int id, const char* text = "") {
    return ::CreateWindowA(type, text, WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleA(nullptr), nullptr);
}

std::string Text(HWND window) {
    char text[512] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

TEST(OpenDialogTable, EachExitRemovesItsOwnEntryAndASheetExitRemovesTheKind) {
    Driver driver;
    HWND first = Window(), second = Window();
    AREADIALOG_start(&driver, first);
    AREADIALOG_start(&driver, second);
    EXPECT_EQ(driver.GetOpenDialogKind(first), 2);
    EXPECT_EQ(driver.GetOpenDialogKind(second), 2);

    AREADIALOG_exit(&driver, first);
    EXPECT_EQ(driver.GetOpenDialogKind(first), 0);
    EXPECT_EQ(driver.FindDialogOfKind(2), second);

    driver.OnDialogExit(nullptr, 2);  // a sheet page's exit comes with window 0
    EXPECT_FALSE(driver.IsAnyDialogOpen());

    HWND page = Window();
    TAB_BLACKRATIO_SETTING_start(&driver, page);  // kind 0 registers nothing
    EXPECT_FALSE(driver.IsAnyDialogOpen());

    // An exit with a window also clears the entries whose windows are gone, of any kind.
    HWND gone = Window();
    driver.OnDialogStart(gone, 30);
    ::DestroyWindow(gone);
    AREADIALOG_start(&driver, first);
    AREADIALOG_exit(&driver, first);
    EXPECT_FALSE(driver.IsAnyDialogOpen());
    for (HWND w : {first, second, page}) ::DestroyWindow(w);
}

// What every start does to its window beyond the table: the curve box made square on a side of
// four times n plus two, the Close command gone where the host program's record says so, and the
// driver's own procedure beneath the dialog's, once however often the dialog starts.
TEST(DialogStart, SquaresTheCurveBoxTakesTheCloseCommandAndSubclassesOnce) {
    const struct {
        std::int32_t noClose;
        int width, height, side;
    } cases[] = {{0, 80, 20, 22}, {1, 19, 40, 18}, {0, 2, 2, 6}};
    for (const auto& c : cases) {
        Driver driver;
        driver.pM->m_AppInfo.record.lGammaWindowSwitch = c.noClose;
        HWND dialog = Window();
        HWND curve = ::CreateWindowA("STATIC", "", WS_CHILD, 0, 0, c.width, c.height, dialog,
                                     reinterpret_cast<HMENU>(1234), nullptr, nullptr);
        driver.OnDialogStart(dialog, 2);
        driver.OnDialogStart(dialog, 2);
        RECT r{};
        ::GetWindowRect(curve, &r);
        EXPECT_EQ(r.right - r.left, c.side) << c.width << "x" << c.height;
        EXPECT_EQ(r.bottom - r.top, c.side) << c.width << "x" << c.height;
        HMENU menu = ::GetSystemMenu(dialog, FALSE);
        EXPECT_EQ(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) == static_cast<UINT>(-1),
                  c.noClose != 0);
        const auto kept = reinterpret_cast<WNDPROC>(::GetPropA(dialog, "VlmPrevWndProc"));
        EXPECT_EQ(kept, &Closing);
        // The Close box still closes the window through the driver's procedure (a Cancel).
        ::SendMessageA(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(::IsWindow(dialog) == 0, c.noClose == 0);
        if (::IsWindow(dialog)) ::DestroyWindow(dialog);
    }
}

// The colour and gamma dialogs' text callback: the answer is the translation's length whatever
// the buffer takes, one more without a buffer, and the copy always ends within the buffer.
TEST(DialogLibraryTexts, TheTextCallbackCutsToTheBufferAndTheFontSpecSplitsAtTheLastSlash) {
    Driver driver;
    tags::DialogHelpContext context{&driver, tags::kGammaDialogKind};
    const struct {
        const char* key;
        bool buffer;
        std::int32_t size, answer;
        const char* copied;
    } cases[] = {{"abc", true, 10, 3, "abc"},
                 {"abc", true, 3, 3, "ab"},
                 {"abc", true, 1, 3, ""},
                 {"abc", false, 10, 4, "#"},
                 {nullptr, true, 10, 0, "#"}};
    for (const auto& c : cases) {
        char buffer[16] = "#";
        EXPECT_EQ(tags::LookupLocalizedText(c.key, c.buffer ? buffer : nullptr, c.size, &context),
                  c.answer)
            << c.size;
        EXPECT_STREQ(buffer, c.copied) << c.size;
    }
    const struct {
        const char* text;
        std::int32_t points;
        const char* face;
    } fonts[] = {
        {"MS Sans Serif/8", 8, "MS Sans Serif"}, {"A/B/12", 12, "A/B"}, {"Arial", 0, "kept"}};
    for (const auto& f : fonts) {
        std::string face = "kept";
        EXPECT_EQ(tags::ParseFontSpec(f.text, face), f.points) << f.text;
        EXPECT_EQ(face, f.face) << f.text;
    }
}

TEST(OpenDialogTable, HoldsThirtyNineAndDropsTheFortieth) {
    Driver driver;
    std::vector<HWND> windows;
    for (int i = 0; i < 39; ++i) {
        windows.push_back(Window());
        driver.OnDialogStart(windows.back(), 7);
    }
    HWND last = Window();
    driver.OnDialogStart(last, 35);
    EXPECT_FALSE(driver.IsDialogKindOpen(35));
    EXPECT_EQ(driver.GetOpenDialogKind(windows.back()), 7);
    EXPECT_TRUE(driver.IsMoreDialogOpen());
    for (HWND w : windows) ::DestroyWindow(w);
    ::DestroyWindow(last);
}

TEST(OpenDialogTable, EndingTheDriverCancelsEveryOpenDialog) {
    Driver driver;
    HWND area = Window(), other = Window();
    AREADIALOG_start(&driver, area);
    driver.OnDialogStart(other, 10);
    EXPECT_TRUE(driver.IsMainDialogOpen());
    // A sheet's pages are registered, and its tab control is the settings window whose parent,
    // the sheet, is cancelled.
    HWND sheet = Window();
    HWND tab = Child(sheet, "STATIC", 100);
    driver.m_Dialog.m_hDialogWnd = tab;
    driver.CloseOpenDialogs();
    EXPECT_FALSE(::IsWindow(area));
    EXPECT_FALSE(::IsWindow(other));
    EXPECT_FALSE(::IsWindow(sheet));
}

TEST(SheetButtons, TheOkButtonSaysScanOnlyUnderTwainWithoutTheSettingsOnlyFlag) {
    const struct {
        bool twain, settingsOnly;
        const char* ok;
    } cases[] = {
        {false, false, "OK"}, {false, true, "OK"}, {true, true, "OK"}, {true, false, "Scan"}};
    for (const auto& c : cases) {
        Driver driver;
        driver.pM->m_bTwainHost = c.twain;
        driver.pM->m_bDialogFlag = c.settingsOnly;
        HWND sheet = Window();
        HWND ok = Child(sheet, "BUTTON", IDOK, "?");
        HWND apply = Child(sheet, "BUTTON", 12321, "Apply");
        Child(sheet, "BUTTON", 6, "?");
        model::SetupSheetButtons(driver, sheet);
        EXPECT_EQ(Text(ok), c.ok) << c.twain << c.settingsOnly;
        EXPECT_EQ(Text(::GetDlgItem(sheet, 6)), "&Default");
        EXPECT_FALSE(::IsWindow(apply));
        ::DestroyWindow(sheet);
    }
}

TEST(SheetButtons, TheExtendedDialogsSettingsOnlyFlagReachesTheOkButton) {
    const model::ModelHandler handler = model::FindModelHandler(sdk::PIX_DRV_EXTENDED_DIALOG);
    ASSERT_NE(handler, nullptr);
    const struct {
        std::int32_t settingsOnly;
        const char* ok;
    } cases[] = {{1, "OK"}, {0, "Scan"}};
    for (const auto& c : cases) {
        Driver driver;
        driver.pM->m_bTwainHost = true;
        // The host's record: a word, the settings-only flag and the dialog flags.
        std::int32_t record[3] = {0, c.settingsOnly, 0x4200};
        std::int32_t p1 = 0, answer = 0;
        std::int32_t p2 = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(record));
        EXPECT_TRUE(handler(driver, nullptr, sdk::PIX_DRV_EXTENDED_DIALOG, p1, p2, answer));
        EXPECT_EQ(record[2], 0x2002);
        HWND sheet = Window();
        HWND ok = Child(sheet, "BUTTON", IDOK, "?");
        model::SetupSheetButtons(driver, sheet);
        EXPECT_EQ(Text(ok), c.ok) << c.settingsOnly;
        ::DestroyWindow(sheet);
    }
}

TEST(ImageStatics, TakeTheSizeOfTheIconOrBitmapTheyShow) {
    HWND dialog = Window();
    HWND bitmapStatic = ::CreateWindowA("Static", "", WS_CHILD | SS_BITMAP, 0, 0, 80, 20, dialog,
                                        nullptr, nullptr, nullptr);
    HDC screen = ::GetDC(nullptr);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 30, 12);
    ::ReleaseDC(nullptr, screen);
    ::SendMessageA(bitmapStatic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    HWND iconStatic = ::CreateWindowA("Static", "", WS_CHILD | SS_ICON, 0, 30, 80, 20, dialog,
                                      nullptr, nullptr, nullptr);
    ::SendMessageA(iconStatic, STM_SETICON,
                   reinterpret_cast<WPARAM>(::LoadIconA(nullptr, MAKEINTRESOURCEA(32512))), 0);
    HWND plain = ::CreateWindowA("Static", "text", WS_CHILD, 0, 60, 80, 20, dialog, nullptr,
                                 nullptr, nullptr);
    // A static sizes itself when it gets its image; the dialog's template had it otherwise.
    for (HWND s : {bitmapStatic, iconStatic, plain})
        ::SetWindowPos(s, nullptr, 0, 0, 80, 20, SWP_NOMOVE | SWP_NOZORDER);

    model::SizeImageStatics(dialog);
    const auto size = [](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        return std::make_pair(r.right - r.left, r.bottom - r.top);
    };
    EXPECT_EQ(size(bitmapStatic), std::make_pair(30L, 12L));
    const auto icon = std::make_pair(static_cast<LONG>(::GetSystemMetrics(SM_CXICON)),
                                     static_cast<LONG>(::GetSystemMetrics(SM_CYICON)));
    EXPECT_EQ(size(iconStatic), icon);
    EXPECT_EQ(size(plain), std::make_pair(80L, 20L));
    ::DestroyWindow(dialog);
    ::DeleteObject(bitmap);
}

TEST_F(Started, TheConflictWarningNamesOnlyTheSettingsThatForbidTheScan) {
    driver->Set("SamplesPerPixel", 3);
    driver->Set("ScanSide", 1);
    driver->Set("TagDeleteHole", 0);
    driver->Set("TransparentAndGroundColorRemoveEnable", 0);
    driver->Set("TagImageQuality", 0);
    driver->FindTagByName("XResolution")->SetRational(0, sdk::SDKRatC(200));
    driver->Set("ImageWidth", 64);
    driver->Set("ImageLength", 64);
    std::string text;
    model::BuildSettingsConflictText(text, *driver);
    EXPECT_EQ(text,
              "With the present setting, it is not possible to scan.\r\nPlease change the "
              "following item.\r\n\r\nPlease change the mode.\r\nPlease reduce the dots per "
              "inch.\r\n");
}

// Every item this model can show, in the order of the warning. Its scanner has no image-quality
// choice, so TagImageQuality reads 0 and that item never comes.
TEST_F(Started, TheConflictWarningListsEveryItemInItsOrder) {
    driver->Set("SamplesPerPixel", 1);
    driver->Set("BitsPerSample", 8);
    driver->Set("ScanSide", 2);
    driver->Set("TagDeleteHole", 1);
    driver->Set("TransparentAndGroundColorRemoveEnable", 1);
    driver->FindTagByName("XResolution")->SetRational(0, sdk::SDKRatC(300));
    driver->Set("ImageWidth", 64);
    driver->Set("ImageLength", 65);
    std::string text = "> ";
    model::BuildSettingsConflictText(text, *driver);
    EXPECT_EQ(text,
              "> With the present setting, it is not possible to scan.\r\nPlease change the "
              "following item.\r\n\r\n"
              "Please change the mode.\r\n"
              "Please change scanning side.\r\n"
              "Please change Punch Hole Removal setting.\r\n"
              "Please change prevent bleed through and remove background.\r\n"
              "Please reduce the dots per inch.\r\n"
              "Please reduce the size or the scanning area.\r\n");
}

TEST_F(Started, TheBasicPageIsRefusedOnlyWhileTheScanIsLocked) {
    HWND sheet = Window();
    HWND page =
        ::CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, sheet, nullptr, nullptr, nullptr);
    TAB_BASIC_SETTING_start(driver, page);
    EXPECT_EQ(TAB_BASIC_SETTING_exit(driver, nullptr), 0);  // the model never locks the scan
    EXPECT_FALSE(driver->IsAnyDialogOpen());

    TAB_BASIC_SETTING_start(driver, page);
    driver->locked = true;
    testsupport::ExpectBox(L"Please change the following item.");
    EXPECT_EQ(TAB_BASIC_SETTING_exit(driver, nullptr), kSheetVeto);
    EXPECT_EQ(driver->GetOpenDialogKind(page), 30);
    TAB_BASIC_SETTING_exitcancel(driver, nullptr);
    EXPECT_FALSE(driver->IsAnyDialogOpen());
    ::DestroyWindow(sheet);
}

TEST_F(Started, AboutWithoutAScannerSaysSimulationMode) {
    HWND dialog = Window();
    HWND count = Child(dialog, "STATIC", 1113, "TotalCount");
    HWND product = Child(dialog, "STATIC", 1242, "Product Information");
    ABOUTDIALOG_start(driver, dialog);
    EXPECT_EQ(Text(count), "Simulation Mode");
    EXPECT_NE(Text(product), "Unknown");
    ::DestroyWindow(dialog);
}

TEST_F(Started, AboutWithoutAScannerShowsTheModelNameTranslated) {
    HWND dialog = Window();
    HWND product = Child(dialog, "STATIC", 1242, "Product Information");
    ABOUTDIALOG_start(driver, dialog);
    const std::string english = Text(product);
    ASSERT_FALSE(english.empty());
    const std::string file =
        testsupport::TemporaryPath(sdk::SDKDriverBaseC::GetModuleBaseName() + ".loc");
    testsupport::WriteFileBytes(file, english + "\tModell QX\r\n");
    ASSERT_GE(QdLoadTranslations(file.c_str()), 0);
    ABOUTDIALOG_start(driver, dialog);
    const std::string shown = Text(product);
    // The translations go back before anything is checked, so that no later test sees them.
    testsupport::WriteFileBytes(file, "");
    QdLoadTranslations(file.c_str());
    EXPECT_EQ(shown, "Modell QX");
    ::DestroyWindow(dialog);
}

TEST_F(Started, CancelOfTheConfigurationPutsThePageSizeBack) {
    Driver& d = *driver;
    sdk::SDKTagBaseC* size = d.FindTagByName("DefaultPageSize");
    ASSERT_NE(size, nullptr);
    const std::string before = size->GetAscii();
    HWND dialog = Window();
    CONFIGUREDIALOG_start(&d, dialog);
    // Another size of the list.
    const sdk::SDKChoicePtrC sizes = size->GetChoice();
    ASSERT_GE(sizes->GetCount(), 2);
    const std::string other =
        sizes->GetAscii(0) == before ? sizes->GetAscii(1) : sizes->GetAscii(0);
    size->SetAscii(other.c_str());
    ASSERT_EQ(size->GetAscii(), other);
    CONFIGUREDIALOG_exitcancel(&d, nullptr);
    EXPECT_EQ(size->GetAscii(), before);

    d.pM->m_lDialogMode = 1;
    OnSDKDialogClose(&d, nullptr);
    EXPECT_EQ(d.pM->m_lDialogMode, 0);
    ::DestroyWindow(dialog);
}

// A dialog start tells the panel every setting, and first reads the scanner's panel when the
// panel's window is not in view.
TEST_F(Started, ADialogStartReadsThePanelOnlyWhenItsWindowIsOutOfViewAndSendsEverySetting) {
    ASSERT_NE(driver->pM->m_pVlmPanel, nullptr);
    HWND panel = driver->GetPanelWindowHandle();
    ASSERT_NE(panel, nullptr);
    for (const bool shown : {false, true}) {
        ::ShowWindow(panel, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
        driver->panelReads = 0;
        driver->panelSends.clear();
        HWND dialog = Window();
        AREADIALOG_start(driver, dialog);
        EXPECT_EQ(driver->panelReads, shown ? 0 : 1) << shown;
        EXPECT_EQ(driver->panelSends, (std::vector<std::pair<std::uint16_t, std::int32_t>>{{0, 7}}))
            << shown;
        AREADIALOG_exit(driver, dialog);
        ::DestroyWindow(dialog);
    }
    ::ShowWindow(panel, SW_HIDE);
}

/// Runs this thread's messages until `done` or 20 seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > 20000) return false;
        MSG message;
        if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    return true;
}

TEST_F(Started, TheTwainSheetClosedByItsCloseBoxGivesEverythingBack) {
    constexpr std::uint32_t kTwainSheet = 293;
    sdk::InstallDialogEngine();
    const std::int32_t uses = driver->m_Dialog.m_nDialogClassUses;
    // The host's record: the window, the extended flag, the dialog flags, OK and cancel.
    std::int32_t record[5] = {};
    const auto address = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(record));
    ASSERT_EQ(host.Send(kTwainSheet, 0, address), 0);
    HWND sheet = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
    ASSERT_TRUE(::IsWindow(sheet));
    EXPECT_EQ(driver->pM->m_lDialogMode, 3);
    EXPECT_TRUE(driver->IsAnyDialogOpen());

    ::PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(sheet); }));
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(driver->m_Dialog.m_nDialogClassUses, uses);
    EXPECT_EQ(driver->pM->m_lDialogMode, 0);
    EXPECT_FALSE(driver->IsAnyDialogOpen());
}

// The settings sheet and the "more" sheet are modal: once their message has returned they are
// gone, whether they opened or not, and the driver no longer counts one of them as open. An owner
// that is no window keeps the sheet from opening, so none of its closing callbacks runs.
TEST_F(Started, ASettingsSheetThatCouldNotOpenLeavesNoDialogOpen) {
    constexpr std::uint32_t kSettingsSheet = 288, kMoreSheet = 291;
    constexpr std::int32_t kNoWindow = 0x1234;
    sdk::InstallDialogEngine();
    for (std::uint32_t message : {kSettingsSheet, kMoreSheet}) {
        SCOPED_TRACE(message);
        host.Send(message, kNoWindow, 0);
        EXPECT_EQ(driver->pM->m_lDialogMode, 0);
        EXPECT_FALSE(driver->IsMainDialogOpen());
    }
}

// The sheet's Help asks for the help of the page in front: the kind under which its first child
// is registered follows the tabs the user picks, back and forth.
TEST_F(Started, TheTwainSheetsHelpFindsThePageInFrontAndItsBrightnessPageHasItsPictograms) {
    constexpr std::uint32_t kTwainSheet = 293;
    sdk::InstallDialogEngine();
    driver->pM->m_bTwainHost = true;
    std::int32_t record[5] = {};
    const auto address = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(record));
    ASSERT_EQ(host.Send(kTwainSheet, 0, address), 0);
    HWND sheet = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
    ASSERT_TRUE(::IsWindow(sheet));
    const auto front = [&] { return driver->GetOpenDialogKind(::GetWindow(sheet, GW_CHILD)); };
    EXPECT_EQ(front(), 35);
    // The sheet's own buttons: Scan for a TWAIN host without the settings-only flag, Help shown,
    // no Apply, Default behind Cancel.
    EXPECT_EQ(Text(::GetDlgItem(sheet, IDOK)), "Scan");
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(sheet, 9)));
    EXPECT_EQ(::GetDlgItem(sheet, 12321), nullptr);
    EXPECT_EQ(::GetWindow(::GetDlgItem(sheet, IDCANCEL), GW_HWNDNEXT), ::GetDlgItem(sheet, 6))
        << "Default comes right after Cancel in the tab order";
    const struct {
        int tab;
        std::int32_t kind;
    } steps[] = {{1, 31}, {2, 36}, {0, 35}, {1, 31}};
    for (const auto& s : steps) {
        ::SendMessageA(sheet, PSM_SETCURSEL, s.tab, 0);
        PumpUntil([] { return true; });
        EXPECT_EQ(front(), s.kind) << "tab " << s.tab;
    }

    // The brightness page carries its four pairs of pictograms, each of its own kind.
    ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    HWND page = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    const struct {
        int control, kind;
    } pictograms[] = {{1239, 0}, {1250, 0}, {1237, 1}, {1246, 1},
                      {1241, 2}, {1258, 2}, {1240, 3}, {1257, 3}};
    for (const auto& p : pictograms) {
        HWND item = ::GetDlgItem(page, p.control);
        ASSERT_NE(item, nullptr) << p.control;
        vlm::COverlayStatic* overlay = vlm::Overlays().Find(::GetWindow(item, GW_CHILD), 0);
        ASSERT_NE(overlay, nullptr) << p.control;
        const int kind = dynamic_cast<vlm::COverlaySunBright*>(overlay)      ? 0
                         : dynamic_cast<vlm::COverlaySunDim*>(overlay)       ? 1
                         : dynamic_cast<vlm::COverlayContrastHigh*>(overlay) ? 2
                         : dynamic_cast<vlm::COverlayContrastLow*>(overlay)  ? 3
                                                                             : -1;
        EXPECT_EQ(kind, p.kind) << p.control;
        EXPECT_EQ(overlay->GetItemId(), p.control);
    }

    // The others page hides its control 1070 in a corner with no size.
    ::SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
    HWND others = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND hidden = ::GetDlgItem(others, 1070);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(::IsWindowVisible(hidden));
    RECT corner{};
    ::GetClientRect(hidden, &corner);
    EXPECT_EQ(corner.right, 0);
    EXPECT_EQ(corner.bottom, 0);

    // The image-processing page's edge slider spans the room its two labels leave, each label as
    // wide as the text it shows (its inner control's, not the control text).
    ::SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
    page = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    HWND soft = ::GetDlgItem(page, 1255), slider = ::GetDlgItem(page, 1253),
         sharp = ::GetDlgItem(page, 1256);
    ASSERT_TRUE(soft && slider && sharp);
    EXPECT_EQ(Text(soft), Text(::GetWindow(soft, GW_CHILD)));
    const auto rect = [page](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        ::MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
        return r;
    };
    const auto textWidth = [](HWND w) {
        HDC dc = ::GetDC(w);
        HGDIOBJ old =
            ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(w, WM_GETFONT, 0, 0)));
        SIZE size{};
        const std::string text = Text(w);
        ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(w, dc);
        return static_cast<LONG>(size.cx);
    };
    const LONG border = 8 * ::GetSystemMetrics(SM_CXBORDER);
    EXPECT_EQ(rect(soft).right - rect(soft).left, textWidth(soft));
    EXPECT_EQ(rect(sharp).right - rect(sharp).left, textWidth(sharp));
    EXPECT_EQ(rect(slider).left, rect(soft).right + border);
    EXPECT_EQ(rect(slider).right, rect(sharp).left - border);
    ::PostMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(sheet); }));
}

/// The tick positions that a slider's trackbar holds, the ends it always draws left out.
std::vector<int> Ticks(HWND slider) {
    HWND track = ::GetWindow(slider, GW_CHILD);
    const int count = static_cast<int>(::SendMessageA(track, TBM_GETNUMTICS, 0, 0)) - 2;
    const auto* ticks = reinterpret_cast<const DWORD*>(::SendMessageA(track, TBM_GETPTICS, 0, 0));
    std::vector<int> positions;
    for (int i = 0; i < count && ticks; ++i) positions.push_back(static_cast<int>(ticks[i]));
    std::sort(positions.begin(), positions.end());
    return positions;
}

TEST_F(Started, SliderTicksFollowTheNumberAfterTheCommaOrTheRangeOfTheTag) {
    // Ranges of the started driver: ScanAheadMaxPages 0 to 50, GammaGrayFront 0 to 255 and
    // JpegCompressionFactor 0 to 100, whose tenths (25.6, 10.1) are no exact binary numbers.
    const struct {
        const char* text;
        std::vector<int> ticks;
    } cases[] = {
        {"ScanAheadMaxPages,10", {0, 10, 20, 30, 40, 50}},
        {"ScanAheadMaxPages", {0, 5, 10, 15, 20, 25, 30, 35, 40, 45}},
        {"ScanAheadMaxPages,0", {0, 5, 10, 15, 20, 25, 30, 35, 40, 45}},
        {"GammaGrayFront", {0, 25, 51, 76, 102, 128, 153, 179, 204, 230}},
        {"JpegCompressionFactor", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    sdk::InstallDialogEngine();
    driver->AcquireDialogClasses();
    sdk::SDKSetCurrentDialogDriver(driver);
    for (const auto& c : cases) {
        HWND page = Window();
        HWND slider = ::CreateWindowA("SDKHSlider", c.text, WS_CHILD | WS_VISIBLE, 0, 0, 200, 30,
                                      page, reinterpret_cast<HMENU>(1403), nullptr, nullptr);
        ASSERT_NE(slider, nullptr) << c.text;
        EXPECT_EQ(TAB_SCANWAIT_SETTING_start(driver, page), 0);
        EXPECT_EQ(Ticks(slider), c.ticks) << c.text;
        // The ticks come back when the slider is disabled and enabled again.
        HWND track = ::GetWindow(slider, GW_CHILD);
        ::SendMessageA(track, TBM_CLEARTICS, TRUE, 0);
        ::EnableWindow(track, FALSE);
        ::EnableWindow(track, TRUE);
        EXPECT_EQ(Ticks(slider), c.ticks) << c.text << " after enabling";
        ::DestroyWindow(page);
    }
    sdk::SDKSetCurrentDialogDriver(nullptr);
    driver->ReleaseDialogClasses();
}

TEST(AboutDialog, BeforeTheStartShowsTheModuleNameAndHidesTheCertification) {
    Driver driver;
    HWND dialog = Window();
    HWND product = Child(dialog, "STATIC", 1242, "Product Information");
    HWND revision = Child(dialog, "STATIC", 1110, "Revision");
    HWND count = Child(dialog, "STATIC", 1113, "TotalCount");
    HWND certified = Child(dialog, "STATIC", 1274, "IsCertified");
    HWND notice = Child(dialog, "EDIT", 1276);
    ABOUTDIALOG_start(&driver, dialog);
    EXPECT_EQ(Text(product), sdk::SDKDriverBaseC::GetModuleBaseName());
    EXPECT_EQ(Text(revision), "Unknown");
    EXPECT_EQ(Text(count), "Unknown");
    ASSERT_TRUE(::IsWindow(certified));  // the host is not "drvrtest.exe"
    EXPECT_FALSE(::IsWindowVisible(certified));
    EXPECT_EQ(Text(certified), "This driver has been certified by ZuvudUzidir.");
    // Four paragraphs: the attribution, the copyright line, the reserved rights, the trademarks.
    const std::string shown = Text(notice);
    std::size_t paragraphs = 1;
    for (std::size_t at = shown.find("\r\n\r\n"); at != std::string::npos;
         at = shown.find("\r\n\r\n", at + 4))
        ++paragraphs;
    EXPECT_EQ(paragraphs, 4u) << shown;
    ::DestroyWindow(dialog);
}

// Under the toolkit's own test host the hidden certification text is removed, whatever the case
// of its file name; any other host keeps it.
TEST(AboutDialog, TheCertificationTextGoesOnlyUnderTheToolkitsTestHost) {
    const struct {
        const char* path;
        bool kept;
    } cases[] = {{"C:\\Tools\\DrvrTest.EXE", false},
                 {"drvrtest.exe", false},
                 {"C:\\Tools\\drvrtest.exe.bak", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Driver driver;
        std::snprintf(driver.pM->m_AppInfo.record.szPath, sizeof driver.pM->m_AppInfo.record.szPath,
                      "%s", c.path);
        HWND dialog = Window();
        HWND certified = Child(dialog, "STATIC", 1274, "IsCertified");
        ABOUTDIALOG_start(&driver, dialog);
        EXPECT_EQ(::IsWindow(certified) != 0, c.kept);
        ::DestroyWindow(dialog);
    }
}

}  // namespace
