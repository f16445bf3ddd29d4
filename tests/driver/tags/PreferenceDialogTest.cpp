#include <gtest/gtest.h>

#include "TagRig.h"
#include "tags/PreferenceDialog.h"
#include "testsupport/Watcher.h"

using namespace tagtest;

namespace {

/// A window with the name field of the preference dialog, standing in for its template.
struct NameDialog {
    NameDialog() {
        window = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr,
                                   nullptr, nullptr);
        ::CreateWindowExA(
            0, "EDIT", "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 180, 20, window,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(tags::kPreferenceNameControl)), nullptr,
            nullptr);
    }
    ~NameDialog() { ::DestroyWindow(window); }
    void Type(const char* text) const {
        ::SetDlgItemTextA(window, tags::kPreferenceNameControl, text);
    }
    HWND window;
};

struct PreferenceRig : Rig {
    PreferenceRig() {
        Tags().m_UserPreference.InitKey();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, Tags().m_UserPreference.KeyPath().c_str());
        Tags().m_UserPreference.LoadList();
    }
    ~PreferenceRig() {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, Tags().m_UserPreference.KeyPath().c_str());
    }
    std::int32_t SaveAs(const NameDialog& dialog, const char* name) {
        EXPECT_EQ(tags::PreferenceDialogStart(Driver(), dialog.window), 0);
        dialog.Type(name);
        return tags::PreferenceDialogExit(Driver(), dialog.window);
    }
};

}  // namespace

TEST(PreferenceDialog, ASavedPreferenceIsSelectedWithoutLoadingItAgain) {
    PreferenceRig rig;
    tags::DriverTags& t = rig.Tags();
    NameDialog dialog;
    t.m_Units.SetLong(0, 2);
    ASSERT_EQ(rig.SaveAs(dialog, "  Office "), 0);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    EXPECT_EQ(t.m_Units.GetLong(0), 2);
    EXPECT_TRUE(t.m_UserPreferenceEnabled.IsEnabled());

    // Another spelling of the same name asks; Yes replaces it.
    testsupport::ExpectBox(L"already exists", IDYES);
    ASSERT_EQ(rig.SaveAs(dialog, "office"), 0);
    const sdk::SDKChoicePtrC names = t.m_UserPreference.GetChoice();
    ASSERT_EQ(names->GetCount(), 2);
    EXPECT_EQ(names->GetAscii(1), "office");

    testsupport::ExpectBox(L"Invalid name.");
    EXPECT_EQ(rig.SaveAs(dialog, "   "), -4526);

    // Delete asks, then empties the selection.
    testsupport::ExpectBox(L"Are you sure you want to delete 'office'?", IDYES);
    ASSERT_EQ(tags::DeletePreference(rig.Driver(), nullptr), 0);
    EXPECT_EQ(t.m_UserPreference.GetChoice()->GetCount(), 1);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    // Nothing selected: nothing to delete, nothing asked.
    ASSERT_EQ(tags::DeletePreference(rig.Driver(), nullptr), 0);
    EXPECT_EQ(testsupport::BoxesSeen().size(), 3u);
}
