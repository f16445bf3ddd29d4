#include <gtest/gtest.h>

#include "TagRig.h"
#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "tags/PageSizeDialog.h"
#include "testsupport/Watcher.h"

using namespace tagtest;

namespace {

/// A started driver whose dialog limits are 2 to 8.5 inches wide and 2 to 14 inches long.
struct DialogRig : Rig {
    DialogRig() {
        Driver().m_pageSizeLimits[0] = {sdk::SDKRatC(2), sdk::SDKRatC(17, 2)};
        Driver().m_pageSizeLimits[1] = {sdk::SDKRatC(2), sdk::SDKRatC(14)};
        EXPECT_EQ(Tags().m_PageSize.ResetPageSizes(), 0);
    }
    std::int32_t SaveAs(const char* name, sdk::SDKRatC width, sdk::SDKRatC length) {
        tags::DriverTags& t = Tags();
        EXPECT_EQ(tags::PageSizeDialogStart(Driver(), nullptr), 0);
        t.m_CustomPageSize.SetAscii(name);
        t.m_CustomPageWidthInch.SetRational(0, width);
        t.m_CustomPageLengthInch.SetRational(0, length);
        return tags::PageSizeDialogExit(Driver(), nullptr);
    }
};

std::vector<std::string> Texts(const sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) texts.push_back(choice->GetAscii(i));
    return texts;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(PageSizeDialog, TheStartOffersTheCurrentSizeWithinTheLimits) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ImageWidthInch.SetRational(0, sdk::SDKRatC(1));
    t.m_ImageLengthInch.SetRational(0, sdk::SDKRatC(5));
    ASSERT_EQ(tags::PageSizeDialogStart(rig.Driver(), nullptr), 0);
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(2));  // held at the minimum
    EXPECT_EQ(t.m_CustomPageLengthInch.GetRational(0), t.m_ImageLengthInch.GetRational(0));
    t.m_CustomPageWidthInch.SetRational(0, sdk::SDKRatC(20));
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(17, 2));
    // A cancel puts every tag back.
    const std::int32_t units = t.m_Units.GetLong(0);
    t.m_Units.SetLong(0, units == 1 ? 2 : 1);
    ASSERT_EQ(tags::PageSizeDialogCancel(rig.Driver(), nullptr), 0);
    EXPECT_EQ(t.m_Units.GetLong(0), units);
}

TEST(PageSizeDialog, ASavedSizeIsStoredSelectedAndListed) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(rig.SaveAs("  My size ", sdk::SDKRatC(4), sdk::SDKRatC(6)), 0);
    EXPECT_EQ(t.m_PageSize.GetAscii(), "My size");
    EXPECT_TRUE(Has(Texts(t.m_PageSizeEx), "My size"));
    EXPECT_TRUE(t.m_PageSize.QueryPageSize("My size", nullptr, nullptr));
    EXPECT_TRUE(t.m_DeletePageSizeEnabled.IsEnabled());

    // An existing name asks first; Yes replaces the entry.
    testsupport::ExpectBox(L"already exists", IDYES);
    EXPECT_EQ(rig.SaveAs("My size", sdk::SDKRatC(3), sdk::SDKRatC(3)), 0);
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);

    // Deleting it asks and takes it off both lists.
    testsupport::ExpectBox(L"Are you sure you want to delete 'My size'?", IDYES);
    ASSERT_EQ(tags::DeletePageSize(rig.Driver(), nullptr), 0);
    EXPECT_FALSE(t.m_PageSize.QueryPageSize("My size", nullptr, nullptr));
    EXPECT_FALSE(Has(Texts(t.m_PageSizeEx), "My size"));
}

TEST(PageSizeDialog, AFailedDeleteIsReportedInABoxOfTheSystemsCaption) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(rig.SaveAs("Gone", sdk::SDKRatC(4), sdk::SDKRatC(6)), 0);
    // The entry goes behind the list's back, so that the list still offers it.
    ASSERT_EQ(::RegDeleteKeyA(HKEY_CURRENT_USER, (t.m_PageSize.KeyPath() + "\\Gone").c_str()),
              ERROR_SUCCESS);
    ASSERT_TRUE(t.m_DeletePageSizeEnabled.IsEnabled());
    testsupport::ExpectBox(L"Are you sure you want to delete 'Gone'?", IDYES);
    testsupport::ExpectBox(L"Could not delete the specified page size.");
    EXPECT_EQ(tags::DeletePageSize(rig.Driver(), nullptr), 0);
    const std::vector<testsupport::SeenBox> boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, L"Confirm Page Size Deletion");
    EXPECT_NE(boxes[1].caption, L"Confirm Page Size Deletion");
}

TEST(PageSizeDialog, DecliningToOverwriteKeepsTheDialogOpenAndTheOldEntry) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(rig.SaveAs("My size", sdk::SDKRatC(4), sdk::SDKRatC(6)), 0);
    testsupport::ExpectBox(L"already exists", IDNO);
    EXPECT_EQ(rig.SaveAs("My size", sdk::SDKRatC(3), sdk::SDKRatC(3)), -4526);
    EXPECT_TRUE(t.m_PageSize.QueryPageSize("My size", nullptr, nullptr));
    ASSERT_EQ(t.m_PageSize.DeletePageSize("My size"), 0);
}

TEST(PageSizeDialog, RefusesAnEmptyOrReservedNameOrOneWithABackslash) {
    DialogRig rig;
    // Control characters are trimmed with the blanks, so a name of them alone is empty.
    const char* names[] = {"   ", "\x01\x02", "\x7f \x1f", "Scanner's Maximum", "auto-detection",
                           "a\\b"};
    testsupport::ExpectBox(L"Invalid name.");
    for (const char* name : names)
        EXPECT_EQ(rig.SaveAs(name, sdk::SDKRatC(4), sdk::SDKRatC(4)), -4526) << name;
    EXPECT_EQ(testsupport::BoxesSeen().size(), std::size(names));
}

// The dialog's questions come through the replaceable box, with its translated caption.
TEST(PageSizeDialog, AsksThroughTheReplaceableBox) {
    DialogRig rig;
    AnsweredBoxes boxes(IDYES);
    EXPECT_EQ(rig.SaveAs("   ", sdk::SDKRatC(4), sdk::SDKRatC(4)), -4526);
    ASSERT_EQ(rig.SaveAs("Mine", sdk::SDKRatC(4), sdk::SDKRatC(6)), 0);
    ASSERT_EQ(tags::DeletePageSize(rig.Driver(), nullptr), 0);
    ASSERT_EQ(boxes.seen.size(), 2u);
    EXPECT_EQ(boxes.seen[0].caption, L"Custom Page Size");
    EXPECT_EQ(boxes.seen[0].text, L"Invalid name.");
    EXPECT_EQ(boxes.seen[1].caption, L"Confirm Page Size Deletion");
    EXPECT_EQ(boxes.seen[1].text, L"Are you sure you want to delete 'Mine'?");
    EXPECT_EQ(boxes.seen[1].type & MB_TYPEMASK, static_cast<UINT>(MB_YESNO));
}

// Delete with Shift held offers to reset every stored size instead; the key is read through the
// replaceable key state.
TEST(PageSizeDialog, DeleteWithShiftHeldResetsEveryStoredSize) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(rig.SaveAs("First", sdk::SDKRatC(4), sdk::SDKRatC(6)), 0);
    ASSERT_EQ(rig.SaveAs("Second", sdk::SDKRatC(3), sdk::SDKRatC(5)), 0);
    qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_SHIFT ? SHORT(-32768) : 0; });
    const auto released = qx::ScopeExit([] { qx::SetKeyStateFn({}); });
    AnsweredBoxes boxes(IDYES);
    ASSERT_EQ(tags::DeletePageSize(rig.Driver(), nullptr), 0);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].text, L"Are you sure you want to reset all page sizes?");
    for (const char* name : {"First", "Second"}) {
        EXPECT_FALSE(t.m_PageSize.QueryPageSize(name, nullptr, nullptr)) << name;
        EXPECT_FALSE(Has(Texts(t.m_PageSizeEx), name)) << name;
    }
}

TEST(PageSizeDialog, MeasuringADocumentScansItsSizeQuicklyAndKeepsEveryOtherSetting) {
    DialogRig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    ASSERT_EQ(tags::PageSizeDialogStart(d, nullptr), 0);  // the limits are the dialog's
    t.m_XResolution.SetRationalAll(sdk::SDKRatC(300));
    t.m_ScanType.SetLongAll(4);
    t.m_TagAutoSize.SetLongAll(0);
    const sdk::SDKRatC widthBefore = t.m_CustomPageWidthInch.GetRational(0);

    // A failed scan changes nothing.
    d.m_lMeasureError = -4426;
    EXPECT_EQ(tags::MeasureCustomPageSize(d), -4426);
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), widthBefore);
    d.m_lMeasureError = 0;

    d.m_measuredUnder.clear();
    d.m_measuredPixels = {0, 0};
    ASSERT_EQ(tags::MeasureCustomPageSize(d), 0);
    ASSERT_EQ(d.m_measuredUnder.size(), 1u);
    const TagTestDriverC::MeasuringSettings& under = d.m_measuredUnder[0];
    EXPECT_EQ(under.autoSize, 1);
    EXPECT_EQ(under.scanType, 0);
    EXPECT_EQ(under.scanAhead, 0);
    const std::int32_t lowest = under.xResolution;
    ASSERT_GT(lowest, 0);
    EXPECT_LT(lowest, 300);
    // Nothing found is held to the smallest size; the settings are back as they were.
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(2));
    EXPECT_EQ(t.m_XResolution.GetRational(0), sdk::SDKRatC(300));
    EXPECT_EQ(t.m_ScanType.GetLong(0), 4);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 0);

    // A card 3 by 5 inches at the measuring resolution.
    d.m_measuredPixels = {3 * lowest, 5 * lowest};
    ASSERT_EQ(tags::MeasureCustomPageSize(d), 0);
    EXPECT_EQ(t.m_CustomPageWidthInch.GetRational(0), sdk::SDKRatC(3));
    EXPECT_EQ(t.m_CustomPageLengthInch.GetRational(0), sdk::SDKRatC(5));
    tags::PageSizeDialogCancel(d, nullptr);
}
