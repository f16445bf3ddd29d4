// A modeless sheet's Apply, OK, Cancel and close box, with the host's record of five words and
// its two functions, driven by clicks while this thread pumps the sheet's messages.

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>

#include "DialogRig.h"
#include "dialogs/SheetState.h"
#include "common/Interaction.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

int g_applied = 0;
int g_cancelled = 0;
int g_exitCancels = 0;
std::int32_t g_cancelAnswer = 0;
std::int32_t g_applyAnswer = 0;
std::int32_t g_closeAnswer = 0;

}  // namespace

extern "C" std::int32_t __stdcall SheetClose(sdk::SDKDriverBaseC*, HWND) { return g_closeAnswer; }

extern "C" std::int32_t __stdcall PageBExitCancel(sdk::SDKDriverBaseC*, HWND) {
    return ++g_exitCancels, 0;
}

namespace {

constexpr std::uint32_t kApplyButton = 0x4000;
constexpr int kApplyId = 0x3021;

std::int32_t __stdcall HostApply(std::int32_t*) { return ++g_applied, g_applyAnswer; }
std::int32_t __stdcall HostCancel(std::int32_t*) { return ++g_cancelled, g_cancelAnswer; }

/// The host's record: window, close-on-OK, flags, Apply and Cancel functions.
struct HostRecord {
    std::int32_t words[5] = {};
    HostRecord(bool closeOnOk) {
        words[1] = closeOnOk ? 1 : 0;
        words[3] = static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(&HostApply));
        words[4] = static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(&HostCancel));
    }
    HWND Window() const { return reinterpret_cast<HWND>(static_cast<INT_PTR>(words[0])); }
};

int CurrentTab(HWND sheet) {
    HWND tab = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    return static_cast<int>(::SendMessageA(tab, TCM_GETCURSEL, 0, 0));
}

void Pump() {
    MSG message;
    for (int round = 0; round < 5; ++round) {
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(0);
    }
}

class ModelessSheets : public testing::Test {
protected:
    void SetUp() override {
        g_applied = g_cancelled = g_exitCancels = 0;
        g_cancelAnswer = 0;
        g_applyAnswer = 0;
        g_closeAnswer = 0;
        g_pageBKeepsFocus = 0;
        qx::SetKeyStateFn([](int) -> SHORT { return 0; });
    }
    void TearDown() override {
        if (m_sheet && ::IsWindow(m_sheet)) ::DestroyWindow(m_sheet);
        Pump();
        qx::SetKeyStateFn({});
    }
    HWND Open(std::int32_t* record, std::uint32_t flags = kApplyButton) {
        EXPECT_EQ(
            driver.ShowPropertySheet(nullptr, "Modeless", "PAGE_A|PAGE_B", flags, true, record), 0);
        Pump();
        m_sheet = FindDialog("Modeless");
        return m_sheet;
    }

    DialogDriver driver;
    HWND m_sheet = nullptr;
};

TEST_F(ModelessSheets, ApplyCommitsOnceAndKeepsTheSheetOpen) {
    HostRecord host(false);
    HWND sheet = Open(host.words);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(host.Window(), sheet);
    driver.check.SetLong(0, 1);
    ::SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(::GetWindow(sheet, GW_CHILD)), 0);
    ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
    Click(sheet, kApplyId);
    Pump();
    EXPECT_EQ(g_applied, 1);
    EXPECT_TRUE(::IsWindow(sheet));
    EXPECT_EQ(CurrentTab(sheet), 1) << "Apply took the user away from the page in front";
    EXPECT_EQ(driver.check.GetLong(0), 1);

    // The host keeps a copy of its own; the sheet has nothing of its own left to restore.
    driver.TagSaveValue(0);
    driver.check.SetLong(0, 0);
    Click(sheet, IDCANCEL);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_EQ(driver.check.GetLong(0), 0);
    driver.TagRestoreValue(0);
    EXPECT_EQ(driver.check.GetLong(0), 1) << "the host's saved copy was taken by the sheet";
}

// A host that answers its Apply negative undoes it: the values from before the sheet come back,
// once, so that a copy the host saved for itself stays its own.
TEST_F(ModelessSheets, AnApplyThatTheHostUndoesPutsBackTheValuesFromBeforeTheSheet) {
    g_applyAnswer = -1;
    HostRecord host(false);
    driver.resolution.SetLong(0, 100);
    driver.TagSaveValue(0);  // the host's own copy
    driver.resolution.SetLong(0, 200);
    HWND sheet = Open(host.words);
    ASSERT_NE(sheet, nullptr);
    driver.resolution.SetLong(0, 300);
    ::SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(::GetWindow(sheet, GW_CHILD)), 0);
    Click(sheet, kApplyId);
    Pump();
    EXPECT_EQ(g_applied, 1);
    EXPECT_TRUE(::IsWindow(sheet));
    EXPECT_EQ(driver.resolution.GetLong(0), 200);
    Click(sheet, IDCANCEL);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(driver.resolution.GetLong(0), 200) << "the Apply used up the sheet's saved values";
    driver.TagRestoreValue(0);
    EXPECT_EQ(driver.resolution.GetLong(0), 100) << "the host's copy was taken";
}

TEST_F(ModelessSheets, OkClosesWhenTheHostAsksAndGivesEverythingBack) {
    HostRecord host(true);
    HWND sheet = Open(host.words);
    ASSERT_NE(sheet, nullptr);
    driver.check.SetLong(0, 1);
    Click(sheet, IDOK);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_EQ(g_applied, 1);
    EXPECT_EQ(driver.check.GetLong(0), 1);
    EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
    EXPECT_EQ(driver.m_pControls, nullptr);
}

// An OK is refused by the driver's close callback or by the page in front, which will not be
// left; either way the sheet stays with what the user chose, and the host hears of nothing.
TEST_F(ModelessSheets, ARefusedOkKeepsTheSheetAndTheUsersValues) {
    const struct {
        const char* refusal;
        std::int32_t* answer;
    } refusals[] = {{"close callback", &g_closeAnswer}, {"page in front", &g_pageBKeepsFocus}};
    for (const auto& refusal : refusals) {
        g_applied = 0;
        driver.check.SetLong(0, 0);
        HostRecord host(true);
        HWND sheet = Open(host.words);
        ASSERT_NE(sheet, nullptr) << refusal.refusal;
        ::SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
        driver.check.SetLong(0, 1);
        *refusal.answer = 1;
        Click(sheet, IDOK);
        Pump();
        EXPECT_TRUE(::IsWindow(sheet)) << refusal.refusal;
        EXPECT_EQ(host.Window(), sheet) << refusal.refusal;
        EXPECT_EQ(g_applied, 0) << refusal.refusal;
        EXPECT_EQ(driver.check.GetLong(0), 1) << refusal.refusal << ": the values were restored";

        *refusal.answer = 0;  // the next OK goes through and closes the sheet
        Click(sheet, IDOK);
        Pump();
        EXPECT_FALSE(::IsWindow(sheet)) << refusal.refusal;
        EXPECT_EQ(g_applied, 1) << refusal.refusal;
        EXPECT_EQ(driver.check.GetLong(0), 1) << refusal.refusal;
    }
}

TEST_F(ModelessSheets, CancelRestoresAndAHostRefusalRunsTheCleanUp) {
    for (std::int32_t answer : {0, -1}) {
        g_cancelAnswer = answer;
        g_exitCancels = 0;
        HostRecord host(false);
        driver.check.SetLong(0, 0);
        HWND sheet = Open(host.words);
        ASSERT_NE(sheet, nullptr);
        driver.check.SetLong(0, 1);
        Click(sheet, IDCANCEL);
        Pump();
        EXPECT_FALSE(::IsWindow(sheet)) << answer;
        EXPECT_EQ(host.Window(), nullptr);
        EXPECT_EQ(driver.check.GetLong(0), 0) << answer;
        EXPECT_EQ(g_exitCancels, 1) << answer;  // every page's exitcancel, once
        EXPECT_EQ(driver.m_pModelessScope, nullptr);
        EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
    }
}

// Watches the sheet's destruction: how many cancel notices to its pages were still being handled
// when it came. The property sheet reads its page table after a page has answered its cancel
// notice, so a sheet destroyed inside that answer leaves it reading freed memory.
struct DestroyWatch {
    static inline HWND sheet = nullptr;
    static inline int inCancelNotice = 0;
    static inline int atDestroy = -1;
    static LRESULT CALLBACK Call(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code == HC_ACTION && IsCancelNotice(message->message, message->lParam))
            ++inCancelNotice;
        if (code == HC_ACTION && message->message == WM_DESTROY && message->hwnd == sheet)
            atDestroy = inCancelNotice;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    static LRESULT CALLBACK Return(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(l);
        if (code == HC_ACTION && IsCancelNotice(message->message, message->lParam))
            --inCancelNotice;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    static bool IsCancelNotice(UINT message, LPARAM l) {
        if (message != WM_NOTIFY || !l) return false;
        const UINT code = reinterpret_cast<const NMHDR*>(l)->code;
        return code == PSN_QUERYCANCEL || code == PSN_RESET;
    }
};

TEST_F(ModelessSheets, TheSheetGoesOnlyAfterThePropertySheetsCancelHasReturned) {
    HostRecord host(false);
    HWND sheet = Open(host.words);
    ASSERT_NE(sheet, nullptr);
    DestroyWatch::sheet = sheet;
    DestroyWatch::inCancelNotice = 0;
    DestroyWatch::atDestroy = -1;
    const DWORD thread = ::GetCurrentThreadId();
    HHOOK call = ::SetWindowsHookExA(WH_CALLWNDPROC, DestroyWatch::Call, nullptr, thread);
    HHOOK done = ::SetWindowsHookExA(WH_CALLWNDPROCRET, DestroyWatch::Return, nullptr, thread);
    ASSERT_TRUE(call && done);
    ::SendMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    Pump();
    ::UnhookWindowsHookEx(call);
    ::UnhookWindowsHookEx(done);
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_EQ(g_cancelled, 1);
    EXPECT_EQ(DestroyWatch::atDestroy, 0) << "destroyed inside its own cancel notice";
    EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
}

TEST_F(ModelessSheets, TheCloseBoxCancelsAndEndsTheOpenNotice) {
    HostRecord host(false);
    HWND sheet = Open(host.words);
    ASSERT_NE(sheet, nullptr);
    driver.check.SetLong(0, 1);
    ::SendMessageA(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_EQ(driver.check.GetLong(0), 0);
    EXPECT_EQ(g_cancelled, 1);
    EXPECT_FALSE(sdk::SheetEngine().openNotified);
}

// A modeless sheet opened while another dialog of the driver runs (the settings dialog, whose flags
// its choices and its cancel read) gives that dialog its flags back when it is gone.
TEST_F(ModelessSheets, AModelessSheetGivesTheRunningDialogItsFlagsBack) {
    constexpr std::uint32_t kRunningDialog = 0x14;  // report a cancel, only the standard modes
    driver.m_Dialog.m_dwDialogFlags = kRunningDialog;
    HostRecord host(false);
    ASSERT_EQ(driver.ShowModelessDialog(nullptr, "PAGE_A|PAGE_B,Modeless", host.words,
                                        0x80 | kApplyButton),
              0);
    Pump();
    m_sheet = FindDialog("Modeless");
    ASSERT_NE(m_sheet, nullptr);
    Click(m_sheet, IDCANCEL);
    Pump();
    EXPECT_FALSE(::IsWindow(m_sheet));
    EXPECT_EQ(driver.m_Dialog.m_dwDialogFlags, kRunningDialog);
}

TEST_F(ModelessSheets, WorkWithoutAHostRecord) {
    HWND sheet = Open(nullptr);
    ASSERT_NE(sheet, nullptr);
    driver.check.SetLong(0, 1);
    Click(sheet, kApplyId);
    Pump();
    EXPECT_TRUE(::IsWindow(sheet));
    Click(sheet, IDCANCEL);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    EXPECT_EQ(driver.m_Dialog.m_nDialogClassUses, 0);
}

}  // namespace

namespace {

/// Counts the saves of the selected preset.
class ProfileDriver : public DialogDriver {
public:
    std::int32_t ProfileSaveSelected(std::int32_t) override { return ++saves, 0; }
    int saves = 0;
};

}  // namespace

// Apply in profile mode saves the selected preset once and ends the profile mode.
TEST(ModelessProfile, ApplySavesTheSelectedPresetAndEndsTheProfileMode) {
    qx::SetKeyStateFn([](int) -> SHORT { return 0; });
    ProfileDriver driver;
    HostRecord host(false);
    ASSERT_EQ(driver.ShowPropertySheet(nullptr, "Profiles", "PAGE_A|PAGE_B", kApplyButton, true,
                                       host.words),
              0);
    Pump();
    HWND sheet = FindDialog("Profiles");
    ASSERT_NE(sheet, nullptr);
    driver.m_Dialog.m_bProfileMode = true;
    ::SendMessageA(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(::GetWindow(sheet, GW_CHILD)), 0);
    Click(sheet, kApplyId);
    Pump();
    EXPECT_EQ(driver.saves, 1);
    EXPECT_FALSE(driver.m_Dialog.m_bProfileMode);
    Click(sheet, IDCANCEL);
    Pump();
    EXPECT_FALSE(::IsWindow(sheet));
    qx::SetKeyStateFn({});
}
