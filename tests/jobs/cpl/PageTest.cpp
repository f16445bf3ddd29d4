// The Maintenance page in a property sheet of the test's own, over the simulated scanner.

#include <gtest/gtest.h>

#include <commctrl.h>
#include <prsht.h>
#include <sti.h>

#include <string>

#include "sim/Control.h"
#include "sim/Fronts.h"
#include "svc/ScannerData.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

namespace {

using EnumPagesFn = int(WINAPI*)(STI_DEVICE_INFORMATIONW*, LPFNADDPROPSHEETPAGE, LPARAM);

// AddPage can only hand the page over through this global, and SetUp passes its address as the
// sheet's page array. That fits a page count of 1: a second page would overwrite the first.
HPROPSHEETPAGE g_added = nullptr;

BOOL CALLBACK AddPage(HPROPSHEETPAGE page, LPARAM) {
    g_added = page;
    return TRUE;
}

std::wstring Text(HWND page, int id) {
    wchar_t text[64] = {};
    ::GetDlgItemTextW(page, id, text, 64);
    return text;
}

// Counts only commands whose first byte is 0x2A, the SEND operation, so reads made by the page do
// not make it true.
bool SentAnything() {
    for (const auto& entry : sim::Control::CommandLog())
        if (entry.cdb[0] == 0x2A) return true;
    return false;
}

class MaintenancePage : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Control::Reset();
        HMODULE library = ::LoadLibraryW(L"QX41CPL.dll");
        ASSERT_TRUE(library);
        auto enumPages = reinterpret_cast<EnumPagesFn>(
            reinterpret_cast<void*>(::GetProcAddress(library, "EnumStiPropPages")));
        ASSERT_TRUE(enumPages);
        wcscpy(m_information.szDeviceInternalName, sim::kInternalName);
        ASSERT_EQ(enumPages(&m_information, AddPage, 0), 1);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof(header);
        // A modeless sheet makes PropertySheetW return the window at once instead of running a
        // message loop, so the test can drive it from the same thread.
        header.dwFlags = PSH_MODELESS;
        header.pszCaption = L"Scanner properties";
        header.nPages = 1;
        header.phpage = &g_added;
        m_sheet = reinterpret_cast<HWND>(::PropertySheetW(&header));
        ASSERT_TRUE(m_sheet);
        m_page = reinterpret_cast<HWND>(::SendMessageW(m_sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_TRUE(m_page);
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT in SetUp has failed, so the sheet may not exist yet.
        if (m_sheet) ::DestroyWindow(m_sheet);
    }
    // The click is sent, not posted: it returns only after the page has handled it, message box
    // included. An expected box must therefore be announced before the click.
    void Click(int id) { ::SendMessageW(::GetDlgItem(m_page, id), BM_CLICK, 0, 0); }

    STI_DEVICE_INFORMATIONW m_information{};
    HWND m_sheet = nullptr;
    HWND m_page = nullptr;
};

}  // namespace

TEST_F(MaintenancePage, ShowsBothCountersAndResetsTheRollerCounter) {
    const auto before = sim::Control::ServicePage(0);
    const auto counters = svc::CountersFromServicePage0(before);
    EXPECT_TRUE(testsupport::SavePicture(m_sheet, L"maintenance-page"));
    EXPECT_EQ(Text(m_page, 1003), std::to_wstring(counters.totalPages));
    EXPECT_EQ(Text(m_page, 1004), std::to_wstring(counters.rollerPages));

    sim::Control::ClearLog();
    testsupport::ExpectBox(L"Reset the counter?", IDNO);
    Click(1000);
    EXPECT_FALSE(SentAnything());

    testsupport::ExpectBox(L"Reset the counter?", IDYES);
    Click(1000);
    const auto after = sim::Control::ServicePage(0);
    EXPECT_EQ(Text(m_page, 1004), L"0");
    EXPECT_EQ(Text(m_page, 1003), std::to_wstring(counters.totalPages));
    // The reset does not zero these fields. Each then holds the total count, while the page shows
    // 0 for the roller.
    for (std::size_t offset : {68u, 76u, 84u})
        EXPECT_EQ(svc::ReadBigEndian32(after, offset), counters.totalPages);
    // Only the named bytes changed.
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Three fields 8 bytes apart from offset 68 end at 92. The check above reads the first
        // four bytes of each; the other four may change too.
        if (i >= 68 && i < 92) continue;
        EXPECT_EQ(after[i], before[i]) << i;
    }
}

TEST_F(MaintenancePage, ApplyWritesTheChosenLengthAndSleepTimeOnly) {
    const auto before = sim::Control::ServicePage(1);
    Click(1001);
    ::SendMessageW(m_sheet, PSM_APPLY, 0, 0);
    const auto after = sim::Control::ServicePage(1);
    EXPECT_EQ(svc::MaxLengthFromServicePage1(after), svc::kStandardLength);
    EXPECT_EQ(svc::ReadBigEndian32(after, 12), 10000u);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Bytes 12 to 19 may change, which is more than the four bytes read at offset 12 above.
        if (i >= 12 && i < 20) continue;
        EXPECT_EQ(after[i], before[i]) << i;
    }
    // The state of control 1007 follows the choice: disabled after 1001, enabled again after 1002.
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_page, 1007)));
    Click(1002);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_page, 1007)));
}

TEST_F(MaintenancePage, CancelAfterAClickWritesNothing) {
    sim::Control::ClearLog();
    Click(1002);
    ::SendMessageW(m_sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    // The modeless sheet has no loop of its own, so messages left by the cancel are dispatched
    // here. Otherwise a write caused by one of them would come after the check.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    EXPECT_FALSE(SentAnything());
}
