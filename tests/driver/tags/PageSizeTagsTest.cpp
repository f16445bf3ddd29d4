#include <gtest/gtest.h>

#include "TagRig.h"
#include "isis/Qd1.h"
#include "VlmClassLib/VlmPanel.h"

using namespace tagtest;

namespace {

constexpr std::uint16_t kPageSize = 1294, kTagAutoSize = 1403, kPageSizeEx = 2121;

std::vector<std::string> Texts(const sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) texts.push_back(choice->GetAscii(i));
    return texts;
}

std::string Text(host::IsisHost& host, std::uint16_t tag) {
    std::string text;
    EXPECT_EQ(host.GetText(tag, text), 0);
    return text;
}

std::int32_t Long(host::IsisHost& host, std::uint16_t tag) {
    std::int32_t value = -1;
    EXPECT_EQ(host.GetLong(tag, value), 0);
    return value;
}

}  // namespace

TEST(PageDimensions, FollowThePageSizeOrTheLargestPageWhileTheSizeIsDetected) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    t.m_PageSize.SetAscii("Letter - 8.5 x 11 in");
    t.m_XResolution.SetRational(0, 200);
    t.m_YResolution.SetRational(0, 200);
    // Letter within the test scanner's largest page.
    sdk::SDKRatC width, length;
    t.m_PageSize.GetPageDimensions(&width, &length);
    EXPECT_EQ(t.m_PageWidthInch.GetRational(0), width);
    EXPECT_EQ(t.m_PageLengthInch.GetRational(0), length);
    EXPECT_EQ(t.m_PageWidth.GetLong(0), (width * 200).ToLong());
    EXPECT_EQ(t.m_PageLength.GetLong(0), (length * 200).ToLong());

    TagTestDriverC& d = rig.Driver();
    t.m_TagAutoSize.SetLong(0, 1);
    ASSERT_EQ(t.m_TagAutoSize.GetLong(0), 1);
    d.m_Caps.m_Geometry.m_MaxWidth = sdk::SDKRatC(9);
    d.m_Caps.m_Geometry.m_MaxLength = sdk::SDKRatC(14);
    EXPECT_EQ(t.m_PageWidthInch.GetRational(0), sdk::SDKRatC(9));
    EXPECT_EQ(t.m_PageLengthInch.GetRational(0), sdk::SDKRatC(14));
    EXPECT_EQ(t.m_PageLength.GetLong(0), 2800);
}

TEST(PageDimensions, LieOnTheScanGridOfTwelveThousandthsOfAnInch) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    // 50 by 60 mm is 250/127 by 300/127 inch: on the grid 23622/12000 (3937/2000) and
    // 28346/12000 (14173/6000).
    tags::PageSizeC::InfoEx info;
    info.units = 2;
    info.custom = true;
    ASSERT_EQ(t.m_PageSize.WritePageSize("Grid", nullptr, sdk::PackInches(sdk::SDKRatC(250, 127)),
                                         sdk::PackInches(sdk::SDKRatC(300, 127)), info, -1),
              0);
    t.m_PageSize.SetAscii("Grid");
    ASSERT_EQ(t.m_PageSize.GetAscii(), "Grid");
    sdk::SDKRatC width, length;
    t.m_PageSize.GetPageDimensions(&width, &length);
    EXPECT_EQ(width.Numerator(), 3937);
    EXPECT_EQ(width.Denominator(), 2000);
    EXPECT_EQ(length.Numerator(), 14173);
    EXPECT_EQ(length.Denominator(), 6000);
}

TEST(PageSize, ATwainHostStartsOnTheSizeOfTheRunTimesLanguage) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx info;
    info.units = 1;
    const std::int32_t small = sdk::PackInches(sdk::SDKRatC(2));
    for (const char* name : {"Letter - 8.5 x 11 in", "A4 - 210 x 297 mm"})
        ASSERT_EQ(t.m_PageSize.WritePageSize(name, nullptr, small, small, info, -1), 0);
    rig.Driver().m_members.m_bTwainHost = true;
    const std::int32_t kept = QdGetLanguage();
    const struct {
        std::int32_t language;
        const char* size;
    } cases[] = {{0x0409, "Letter - 8.5 x 11 in"},
                 {0x1009, "Letter - 8.5 x 11 in"},
                 {0x0407, "A4 - 210 x 297 mm"},
                 {0x0809, "A4 - 210 x 297 mm"}};
    for (const auto& c : cases) {
        QdSetLanguage(c.language);
        EXPECT_EQ(t.m_PageSize.GetChoice()->GetAsciiDefault(), c.size) << c.language;
        EXPECT_EQ(t.m_DefaultPageSize.GetDisabledValue(), c.size) << c.language;
    }
    QdSetLanguage(kept);
    rig.Driver().m_members.m_bTwainHost = false;
}

TEST(AutoSize, AChangeTellsThePanelAndEmptiesThePreferenceButEverySetAppliesThePageSize) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    ASSERT_EQ(rig.host.SetLong(kTagAutoSize, 0), 0);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    d.m_panelNotices.clear();
    // The same value again: nobody is told, the selection stays.
    ASSERT_EQ(rig.host.SetLong(kTagAutoSize, 0), 0);
    EXPECT_TRUE(d.m_panelNotices.empty());
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    ASSERT_EQ(rig.host.SetLong(kTagAutoSize, 1), 0);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    ASSERT_FALSE(d.m_panelNotices.empty());
    EXPECT_EQ(d.m_panelNotices.front(), (std::pair<std::uint16_t, std::int32_t>{kPageSize, 23}));
    EXPECT_EQ(Long(rig.host, kTagAutoSize), 1);
}

TEST(AutoSize, ASetWhosePageSizeCannotBeAppliedAgainFailsWithItsError) {
    constexpr std::int32_t kJam = -4426;
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    ASSERT_EQ(rig.host.SetLong(kTagAutoSize, 0), 0);
    // The stored sizes are gone, and the resolutions that would seed them anew cannot be read.
    ASSERT_EQ(::RegDeleteTreeA(HKEY_CURRENT_USER, t.m_PageSize.KeyPath().c_str()), ERROR_SUCCESS);
    ASSERT_FALSE(t.m_PageSize.LoadPageSizeList());
    d.m_lResolutionError = kJam;
    EXPECT_EQ(host::IsisHost::Code(rig.host.SetLong(kTagAutoSize, 1)), kJam);
    d.m_lResolutionError = 0;
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 1) << "the detection itself is set";
    // Once the resolutions can be read, the next look seeds the sizes again.
    EXPECT_FALSE(Texts(t.m_PageSize).empty());
}

TEST(AutoSize, MethodAndOptionAreNotOfferedByThisModel) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    // The method view turns detection on; the method itself stays unavailable and reads 1.
    t.m_TagAutoSizeMedthodEx.SetLong(0, 2);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 1);
    EXPECT_EQ(t.m_TagAutoSizeMedthod.GetLong(0), 1);
    EXPECT_EQ(t.m_TagAutoSizeMedthodEx.GetLong(0), 1);
    EXPECT_FALSE(t.m_TagAutoSizeOption.IsEnabled());
    EXPECT_EQ(t.m_TagAutoSizeOption.GetLong(0), 0);
    EXPECT_EQ(t.m_TagAutoSizeMedthodEx.GetChoice()->GetCount(), 2);
    EXPECT_EQ(t.m_TagAutoSizeMedthodEx.GetChoiceString(1, 0), "Image Width");
    t.m_TagAutoSizeMedthodEx.SetLong(0, 0);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 0);
    EXPECT_EQ(t.m_TagAutoSizeMedthodEx.GetLong(0), 0);
}

TEST(PageSizeEx, ListsThePageSizesAndAutoDetectionAndSetsOneOrTheOther) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(3));
    ASSERT_EQ(t.m_PageSize.WritePageSize("My card", "", packed, packed, custom, -1), 0);
    t.m_PageSizeEx.RebuildPageSizeExList();  // as the page-size dialog does after a save
    std::vector<std::string> sizes = Texts(t.m_PageSize);
    ASSERT_GE(sizes.size(), 2u);
    std::vector<std::string> list = Texts(t.m_PageSizeEx);
    ASSERT_EQ(list.size(), sizes.size() + 1);
    EXPECT_EQ(list.back(), "Auto-detection");

    ASSERT_EQ(rig.host.SetText(kPageSizeEx, "Auto-detection"), 0);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 1);
    EXPECT_EQ(Text(rig.host, kPageSizeEx), "Auto-detection");

    ASSERT_EQ(rig.host.SetText(kPageSizeEx, sizes[1].c_str()), 0);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 0);
    EXPECT_EQ(t.m_PageSize.GetAscii(), sizes[1]);
    EXPECT_EQ(Text(rig.host, kPageSizeEx), sizes[1]);
    EXPECT_GE(rig.Driver().m_scanLockRecomputes, 2);

    // A text that names nothing selects the first size.
    ASSERT_EQ(rig.host.SetText(kPageSizeEx, "No such size"), 0);
    EXPECT_EQ(t.m_PageSize.GetAscii(), sizes[0]);

    // The host program may take automatic detection away: the item goes at the next look.
    rig.Driver().m_members.m_AppInfo.record.lAutoDetectionSwitch = 1;
    EXPECT_EQ(Long(rig.host, kTagAutoSize), 0);
    EXPECT_EQ(t.m_TagAutoSizeMedthodEx.GetLong(0), 0);
    list = Texts(t.m_PageSizeEx);
    EXPECT_EQ(list.size(), sizes.size());
    rig.Driver().m_members.m_AppInfo.record.lAutoDetectionSwitch = 0;
    ASSERT_EQ(t.m_PageSize.DeletePageSize("My card"), 0);
}

namespace {

/// A scan panel without its library: only its busy mark matters here.
class QuietPanel : public vlm::VlmPanelC {
public:
    QuietPanel() : VlmPanelC(nullptr) {}
    int SendPanelItems(std::uint16_t, int) override { return 0; }
    int ApplySetting(const PanelSetting&) override { return 0; }
    int ApplyToNextPage() override { return 0; }
    bool AcceptNotification(int) override { return true; }
    void AfterNotification(int) override {}
    void AfterSaveSettings() override {}
    void AfterRestoreSettings(bool) override {}
    int ShowPanelHelp(HWND, int) override { return 0; }
    int AttachPanelPictograms(HWND) override { return 0; }
    int OnFurtherCode(int, void*, int, const char*) override { return 0; }
    bool StopRequested() override { return false; }
    void ClearStopRequests() override {}
    void UpdateDriverControls() override {}
    std::uint32_t FeederWord() override { return 0; }
};

}  // namespace

TEST(PageSizeEx, ThePanelIsBusyWhileTheListIsRebuiltAndFreeAfter) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    QuietPanel panel;
    rig.Driver().m_members.m_pVlmPanel = &panel;
    std::vector<bool> busy;
    rig.Driver().m_onAllWindowsRational = [&] { busy.push_back(panel.IsReceiving()); };
    t.m_PageSizeEx.RebuildPageSizeExList();
    rig.Driver().m_onAllWindowsRational = nullptr;
    rig.Driver().m_members.m_pVlmPanel = nullptr;
    ASSERT_FALSE(busy.empty());  // the kept page size goes back inside the rebuild
    EXPECT_EQ(busy, std::vector<bool>(busy.size(), true));
    EXPECT_FALSE(panel.IsReceiving());
}
