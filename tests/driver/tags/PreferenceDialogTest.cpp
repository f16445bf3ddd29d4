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

// Every question and failure of the preference dialog comes through the replaceable box, with the
// dialog's caption, or the system's own where it names none.
TEST(PreferenceDialog, AsksAndTellsThroughTheReplaceableBox) {
    PreferenceRig rig;
    tags::UserPreferenceC& preference = rig.Tags().m_UserPreference;
    NameDialog dialog;
    AnsweredBoxes boxes(IDYES);
    EXPECT_EQ(rig.SaveAs(dialog, "a\\b"), -4526);
    ASSERT_EQ(rig.SaveAs(dialog, "Office"), 0);
    ASSERT_EQ(rig.SaveAs(dialog, "OFFICE"), 0);
    // The entry goes behind the list's back, so that the list still offers it.
    ASSERT_EQ(::RegDeleteTreeA(HKEY_CURRENT_USER, (preference.KeyPath() + "\\OFFICE").c_str()),
              ERROR_SUCCESS);
    preference.SetAscii("OFFICE");
    EXPECT_EQ(preference.GetAscii(), "") << "a failed load empties the selection";
    preference.EnableLoad(false);
    preference.SetAscii("OFFICE");
    preference.EnableLoad(true);
    ASSERT_EQ(tags::DeletePreference(rig.Driver(), nullptr), 0);

    const struct {
        const wchar_t* caption;
        const wchar_t* text;
        UINT type;
    } expected[] = {
        {L"Save User Preference", L"Invalid name.", MB_ICONEXCLAMATION},
        {L"Save User Preference",
         L"The 'OFFICE' setting already exists.\n\nDo you want to overwrite it?",
         MB_YESNO | MB_ICONEXCLAMATION},
        {L"", L"Could not load the specified setting. (Code 2)", MB_ICONWARNING},
        {L"Confirm User Preference Deletion", L"Are you sure you want to delete 'OFFICE'?",
         MB_YESNO | MB_ICONWARNING},
        {L"", L"Could not delete the specified setting. (Code 2)", MB_ICONWARNING},
    };
    ASSERT_EQ(boxes.seen.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(boxes.seen[i].caption, expected[i].caption) << i;
        EXPECT_EQ(boxes.seen[i].text, expected[i].text) << i;
        EXPECT_EQ(boxes.seen[i].type, expected[i].type) << i;
    }
}
