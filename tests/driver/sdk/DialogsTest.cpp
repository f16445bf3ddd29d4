#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "DriverRig.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace sdktest;
using host::IsisHost;

namespace {

/// What the user does once the settings dialog shows; run from a timer of the dialog's loop.
std::function<void(HWND)> g_user;

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = ::FindWindowA(nullptr, "Test driver settings");
    if (!dialog || !g_user) return;
    ::KillTimer(nullptr, timer);
    auto user = std::exchange(g_user, nullptr);
    user(dialog);
}

/// Opens the settings dialog through the host and lets `user` act in it.
std::int32_t SettingsDialog(Rig& rig, std::int32_t flags, std::function<void(HWND)> user) {
    g_user = std::move(user);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, Tick);
    const std::int32_t result = rig.host.Send(sdk::PIX_DRV_SET_DIALOG, 0, flags);
    ::KillTimer(nullptr, timer);
    g_user = nullptr;
    return IsisHost::Code(result);
}

}  // namespace

TEST(Dialogs, ACancelledSettingsDialogRestoresEveryTagAndOKKeepsThem) {
    Rig rig;
    sdk::SDKTagBaseC& timeout = rig.Driver().GetTagByID(5361);
    const struct {
        std::int32_t flags;
        int button;
        std::int32_t result;
        std::int32_t after;
    } cases[] = {
        {0, IDCANCEL, 0, 400}, {0x4, IDCANCEL, sdk::PIX_ERR_CANCEL, 400}, {0, IDOK, 0, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        timeout.SetLong(0, 400);
        bool open = false;
        const std::int32_t result = SettingsDialog(rig, c.flags, [&](HWND dialog) {
            open = rig.Driver().m_Dialog.m_bDialogOpen;
            testsupport::SavePicture(dialog, L"settings-dialog");
            timeout.SetLong(0, 900);  // what a control of the dialog would do
            ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(open);
        EXPECT_FALSE(rig.Driver().m_Dialog.m_bDialogOpen);
        EXPECT_EQ(timeout.GetLong(0), c.after);
    }
}

// A dialog that cannot be shown (its template is missing under both names) reports the system's
// text of the failure in the "Dialog Error" box, not a text of whatever the restore did after it.
TEST(Dialogs, ADialogThatCannotBeShownReportsWhyInTheDialogErrorBox) {
    Rig rig;
    ::SetLastError(0);
    ::FindResourceA(sdk::g_hModule, "NO SUCH TEMPLATE", MAKEINTRESOURCEA(5));
    const DWORD why = ::GetLastError();
    ASSERT_NE(why, 0u);
    char* text = nullptr;
    ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, why, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    ASSERT_NE(text, nullptr);
    const std::string expected = text;
    ::LocalFree(text);
    testsupport::ExpectBox(L"");
    EXPECT_NE(rig.Driver().ShowDialog(nullptr, "NO SUCH TEMPLATE", 0), 0);
    const std::vector<testsupport::SeenBox> boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"Dialog Error");
    EXPECT_EQ(testsupport::Narrow(boxes[0].text), expected);
}

// A configuration with a template of its own ("%s_%d" with the configuration number) shows that
// one; any other shows the plain template.
TEST(Dialogs, AConfigurationsOwnTemplateIsTakenBeforeThePlainOne) {
    Rig rig;
    const std::int32_t kept = rig.Driver().m_iModel;
    for (const std::int32_t model : {5, 6}) {
        SCOPED_TRACE(model);
        rig.Driver().m_iModel = model;
        bool own = false;
        SettingsDialog(rig, 0, [&](HWND dialog) {
            own = ::GetDlgItem(dialog, 1001) != nullptr;
            ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(own, model == 5);
    }
    rig.Driver().m_iModel = kept;
}

// Shift and Control held down as the about box opens switch on the tag-info mode of the dialogs.
TEST(Dialogs, TheAboutBoxWithShiftAndControlShowsTheTagsOfLaterDialogs) {
    Rig rig;
    testsupport::ExpectBox(L"");  // the test driver has no about box to show
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        qx::SetKeyStateFn([held](int key) -> SHORT {
            return held && (key == VK_SHIFT || key == VK_CONTROL) ? SHORT(0x8000) : SHORT(0);
        });
        rig.host.Send(sdk::PIX_DRV_ABOUT_DIALOG, 0, 0);
        EXPECT_EQ(rig.Driver().m_Dialog.m_bShowTagInfo, held);
    }
    qx::SetKeyStateFn(nullptr);
    rig.Driver().m_Dialog.m_bShowTagInfo = false;
}

TEST(Dialogs, AProfileModeDialogUndoesItsPresetsWhenCancelled) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    const std::string added = driver.GetPresetFolder() + "\\Added in dialog.IDP";
    ::DeleteFileA(added.c_str());
    const std::int32_t result = SettingsDialog(rig, 0x800, [&](HWND dialog) {
        EXPECT_TRUE(driver.m_Dialog.m_bProfileMode);
        ::WritePrivateProfileStringA("Preset", "Mode", "257", added.c_str());
        ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, added.c_str());
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(driver.m_Dialog.m_bProfileMode);
    EXPECT_EQ(::GetFileAttributesA(added.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(driver.m_Dialog.m_szPresetBackup.empty());
}

// Accepted in profile mode, the settings dialog saves the selected preset with the dialog's
// settings and leaves no backup of the presets.
TEST(Dialogs, AProfileModeDialogAcceptedSavesTheSelectedPreset) {
    Rig rig;
    sdk::SDKDriverBaseC& driver = rig.Driver();
    sdk::SDKTagBaseC& timeout = driver.GetTagByID(5361);
    timeout.SetLong(0, 400);
    driver.GetTagByName("ProfileNewName").SetAscii("Accepted in dialog");
    ASSERT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_PROFILE_SAVE, 0, 0)), 0);
    const std::string file = driver.GetPresetFile("Accepted in dialog");
    driver.GetTagByName("ProfileNameSelect").SetAscii("Accepted in dialog");
    const std::int32_t result = SettingsDialog(rig, 0x800, [&](HWND dialog) {
        timeout.SetLong(0, 900);
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, 0);
    char saved[16] = {};
    ::GetPrivateProfileStringA("Preset", "NopageTimeout", "", saved, sizeof saved, file.c_str());
    EXPECT_STREQ(saved, "900");
    EXPECT_FALSE(driver.m_Dialog.m_bProfileMode);
    EXPECT_TRUE(driver.m_Dialog.m_szPresetBackup.empty());
    ::DeleteFileA(file.c_str());
}

namespace {

std::int32_t g_cancelAnswer = 0;
std::int32_t g_okAnswer = 0;
int g_exitCancels = 0;
std::int32_t __stdcall HostCancel(std::int32_t*) { return g_cancelAnswer; }
std::int32_t __stdcall HostOk(std::int32_t*) { return g_okAnswer; }

std::int32_t Word(std::int32_t(__stdcall* fn)(std::int32_t*)) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(fn));
}

/// Runs the thread's messages until `done` or two seconds have passed.
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 200 && !done(); ++i) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(10);
    }
    return done();
}

}  // namespace

extern "C" std::int32_t __stdcall WiaExitCancel(sdk::SDKDriverBaseC*, HWND) {
    return ++g_exitCancels, 0;
}

TEST(Dialogs, AModelessDialogKeepsTheHostInChargeOfItsCancel) {
    Rig rig;
    sdk::SDKTagBaseC& timeout = rig.Driver().GetTagByID(5361);
    timeout.SetLong(0, 400);
    std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)),
              0);
    HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
    ASSERT_TRUE(::IsWindow(dialog));
    testsupport::SavePicture(dialog, L"wia-dialog");
    timeout.SetLong(0, 900);
    // The host refuses the cancel: the dialog stays, without a box, and the values go back.
    g_cancelAnswer = sdk::PIX_ERR_CANCEL;
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    PumpUntil([] { return false; });
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_EQ(timeout.GetLong(0), 400);
    g_cancelAnswer = 0;
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return record[0] == 0; }));
    EXPECT_FALSE(::IsWindow(dialog));
    // Without a record the dialog still opens; a missing template is refused and undone.
    ASSERT_EQ(rig.Driver().ShowModelessDialog(nullptr, "WIADIALOG", nullptr, 0), 0);
    ::DestroyWindow(rig.Driver().m_Dialog.m_hDialogWnd);
    EXPECT_EQ(rig.Driver().ShowModelessDialog(nullptr, "NO SUCH TEMPLATE", record, 0),
              sdk::PIX_ERR_SOFTWARE);
    EXPECT_EQ(record[0], 0);
}

namespace {

std::int32_t g_startError = 0;  // thrown by the dialog's start hook; -4500 as a failed allocation

}  // namespace

extern "C" std::int32_t __stdcall WiaStart(sdk::SDKDriverBaseC*, HWND) {
    if (g_startError == sdk::PIX_ERR_NOMEM) throw std::bad_alloc();
    if (g_startError) throw g_startError;
    return 0;
}

// An error while the dialog opens is shown and the dialog goes; its opening is undone once, so the
// host hears of the failure, the values are those from before and no use of the dialog classes
// is left counted (or taken from another dialog).
TEST(Dialogs, AModelessDialogThatFailsWhileOpeningIsUndoneOnce) {
    Rig rig;
    sdk::SDKTagBaseC& timeout = rig.Driver().GetTagByID(5361);
    for (std::int32_t error : {sdk::PIX_ERR_SOFTWARE, sdk::PIX_ERR_NOMEM}) {
        SCOPED_TRACE(error);
        timeout.SetLong(0, 400);
        testsupport::ExpectBox(std::to_wstring(error));
        g_startError = error;
        std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
        const std::int32_t result = IsisHost::Code(
            rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)));
        g_startError = 0;
        EXPECT_EQ(result, sdk::PIX_ERR_SOFTWARE);
        EXPECT_EQ(record[0], 0);
        EXPECT_EQ(rig.Driver().m_Dialog.m_nDialogClassUses, 0);
        EXPECT_EQ(timeout.GetLong(0), 400);
        g_cancelAnswer = 0;
        ASSERT_EQ(
            rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)), 0);
        HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
        ASSERT_TRUE(::IsWindow(dialog));
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(PumpUntil([&] { return record[0] == 0; }));
        EXPECT_EQ(rig.Driver().m_Dialog.m_nDialogClassUses, 0);
    }
}

// A modeless dialog opened from inside the settings dialog and closed first gives the settings
// dialog back its place as the driver's dialog (the owner of its boxes, the kind its help asks).
TEST(Dialogs, AModelessDialogClosedFirstLeavesTheModalOneTheDriversDialog) {
    Rig rig;
    g_cancelAnswer = 0;
    HWND modal = nullptr, afterClose = nullptr;
    std::int32_t usesAfterClose = -1;
    const std::int32_t result = SettingsDialog(rig, 0, [&](HWND dialog) {
        modal = dialog;
        std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
        if (rig.Driver().ShowModelessDialog(nullptr, "WIADIALOG", record, 0) == 0) {
            HWND modeless = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
            ::SendMessageA(modeless, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        afterClose = rig.Driver().m_Dialog.m_hDialogWnd;
        usesAfterClose = rig.Driver().m_Dialog.m_nDialogClassUses;
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, 0);
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(afterClose, modal);
    EXPECT_EQ(usesAfterClose, 1);
}

// The modeless dialog's flags are the host's word for that dialog only: once it is closed, the
// settings dialog under it has its own flags again, so its cancel is still reported as asked.
TEST(Dialogs, AModelessDialogClosedFirstLeavesTheModalOneItsFlags) {
    Rig rig;
    g_cancelAnswer = 0;
    std::uint32_t flagsAfterClose = 0;
    const std::int32_t result = SettingsDialog(rig, 0x4, [&](HWND dialog) {
        std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
        if (rig.Driver().ShowModelessDialog(nullptr, "WIADIALOG", record, 0) == 0) {
            HWND modeless = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
            ::SendMessageA(modeless, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        flagsAfterClose = rig.Driver().m_Dialog.m_dwDialogFlags;
        ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(flagsAfterClose & 0x4, 0x4u);
    EXPECT_EQ(result, sdk::PIX_ERR_CANCEL);
}

// A profile-mode sheet of the extended settings that cannot be opened ends the profile mode it
// began: no preset backup is left behind and later dialogs are not in profile mode.
TEST(Dialogs, AProfileModeSheetThatCannotOpenEndsItsProfileMode) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    driver.m_szExtendedSheet = "NO SUCH PAGE";
    driver.m_dwExtendedFlags = 0x800;
    testsupport::ExpectBox(L"");
    std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
    const std::int32_t result = IsisHost::Code(
        rig.host.Send(sdk::PIX_DRV_EXTENDED_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)));
    driver.m_szExtendedSheet.clear();
    EXPECT_NE(result, 0);
    EXPECT_EQ(record[0], 0);
    EXPECT_FALSE(driver.m_Dialog.m_bProfileMode);
    EXPECT_TRUE(driver.m_Dialog.m_szPresetBackup.empty());
}

// The host's OK function answers negative to undo: the values from before the dialog come back,
// once, so that a copy the host saved for itself stays its own. The dialog stays open.
TEST(Dialogs, AModelessOkThatTheHostUndoesPutsBackTheValuesFromBeforeTheDialog) {
    Rig rig;
    sdk::SDKTagBaseC& timeout = rig.Driver().GetTagByID(5361);
    const struct {
        std::int32_t answer;
        std::int32_t afterOk;
    } cases[] = {{0, 900}, {-1, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        g_okAnswer = c.answer;
        g_cancelAnswer = 0;
        g_exitCancels = 0;
        timeout.SetLong(0, 400);
        rig.Driver().TagSaveValue(0);  // the host's own copy
        timeout.SetLong(0, 600);
        std::int32_t record[5] = {0, 0, 0, Word(&HostOk), Word(&HostCancel)};
        ASSERT_EQ(
            rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)), 0);
        HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
        ASSERT_TRUE(::IsWindow(dialog));
        timeout.SetLong(0, 900);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(::IsWindow(dialog));
        EXPECT_EQ(timeout.GetLong(0), c.afterOk);
        EXPECT_EQ(g_exitCancels, c.answer < 0 ? 1 : 0);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_TRUE(PumpUntil([&] { return record[0] == 0; }));
        EXPECT_EQ(timeout.GetLong(0), c.afterOk) << "the OK used up the dialog's saved values";
        rig.Driver().TagRestoreValue(0);
        EXPECT_EQ(timeout.GetLong(0), 400) << "the host's copy was taken";
    }
}

// A host that destroys the dialog itself after its OK, with nothing left to commit, ends it as a
// close does: the dialog classes and the translation scope are given back, the record forgets the
// window and the driver's dialog is no longer it, however often that happens.
TEST(Dialogs, AModelessDialogThatTheHostDestroysGivesEverythingBack) {
    Rig rig;
    g_okAnswer = 0;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::int32_t record[5] = {0, 0, 0, Word(&HostOk), Word(&HostCancel)};
        ASSERT_EQ(
            rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)), 0);
        HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
        ASSERT_TRUE(::IsWindow(dialog));
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_TRUE(::DestroyWindow(dialog));
        EXPECT_EQ(rig.Driver().m_Dialog.m_nDialogClassUses, 0);
        EXPECT_EQ(rig.Driver().m_pModelessScope, nullptr);
        EXPECT_EQ(record[0], 0);
        EXPECT_NE(rig.Driver().m_Dialog.m_hDialogWnd, dialog);
    }
}

// The close box is the dialog's Cancel: the host is asked, the values go back and the template's
// exit-cancel hook runs once.
TEST(Dialogs, ClosingAModelessDialogCancelsItOnce) {
    Rig rig;
    sdk::SDKTagBaseC& timeout = rig.Driver().GetTagByID(5361);
    g_cancelAnswer = 0;
    g_exitCancels = 0;
    timeout.SetLong(0, 400);
    std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_WIA_DIALOG, 0, reinterpret_cast<std::intptr_t>(record)),
              0);
    HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
    ASSERT_TRUE(::IsWindow(dialog));
    timeout.SetLong(0, 900);
    ::SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(PumpUntil([&] { return record[0] == 0; }));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(timeout.GetLong(0), 400);
    EXPECT_EQ(g_exitCancels, 1);
}

namespace {

int g_ownerHelps = 0;

LRESULT CALLBACK CountingOwner(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_HELP || message == WM_CONTEXTMENU) ++g_ownerHelps;
    return ::DefWindowProcA(window, message, w, l);
}

std::vector<std::pair<std::string, DWORD_PTR>> g_contextHelps;

HWND WINAPI RecordContextHelp(HWND, const char* path, UINT command, DWORD_PTR data) {
    constexpr UINT kContext = 0xF;
    if (command == kContext) g_contextHelps.emplace_back(path ? path : "", data);
    return nullptr;
}

}  // namespace

// F1 in a modeless dialog is the dialog's own: it shows the driver's context help for the
// control's help id, as a modal dialog does, and does not reach the host's window behind it.
TEST(Dialogs, AModelessDialogKeepsItsHelpRequestsFromTheHostsWindow) {
    Rig rig;
    const sdk::SDKHelpC savedHelp = rig.Driver().m_Help;
    rig.Driver().m_Help.m_szFile = "Driver.chm";
    g_contextHelps.clear();
    sdk::SetHtmlHelpFn(RecordContextHelp);
    WNDCLASSA type = {};
    type.lpfnWndProc = CountingOwner;
    type.hInstance = ::GetModuleHandleA(nullptr);
    type.lpszClassName = "HelpCountingOwner";
    ::RegisterClassA(&type);
    HWND owner = ::CreateWindowA("HelpCountingOwner", "Host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                 nullptr, nullptr, type.hInstance, nullptr);
    ASSERT_TRUE(owner);
    g_cancelAnswer = 0;
    std::int32_t record[5] = {0, 0, 0, 0, Word(&HostCancel)};
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_WIA_DIALOG,
                            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(owner)),
                            reinterpret_cast<std::intptr_t>(record)),
              0);
    HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(record[0]));
    ASSERT_TRUE(::IsWindow(dialog));
    g_ownerHelps = 0;
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.hItemHandle = dialog;
    help.dwContextId = 1048836;
    ::SendMessageA(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    sdk::SetHtmlHelpFn(nullptr);
    rig.Driver().m_Help = savedHelp;
    EXPECT_EQ(g_ownerHelps, 0);
    ASSERT_EQ(g_contextHelps.size(), 1u);
    EXPECT_EQ(g_contextHelps[0].first, "Driver.chm");
    EXPECT_EQ(g_contextHelps[0].second, 1048836u);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return record[0] == 0; }));
    ::DestroyWindow(owner);
}
