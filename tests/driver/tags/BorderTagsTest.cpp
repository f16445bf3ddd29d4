#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(Border, IsNotOfferedSoBorderModeIgnoresSetsAndNamesOnlyFraming) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_BorderMode.SetLong(0, 2);
    EXPECT_EQ(t.m_TagAutoSize.GetLong(0), 0);
    EXPECT_EQ(t.m_BorderMode.GetLong(0), 0);
    EXPECT_EQ(t.m_BorderModeMethod.GetLong(0), 1);
    EXPECT_EQ(t.m_BorderMarginMM.GetLong(0), 0);
    const char* texts[] = {"Standard Page Size", "Framing", "unknown", "unknown"};
    sdk::SDKChoicePtrC choice = t.m_BorderMode.tags::BorderModeC::GetChoice();
    ASSERT_EQ(choice->GetCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(t.m_BorderMode.GetChoiceString(i, 0), texts[i]);
}

TEST(SpreadSize, TurnsBlankSkipOffAndIsNotUsedByAScanOfOneSide) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_TagBlankSkip.SetLong(0, 1);
    const std::int32_t blankSkip = t.m_TagBlankSkip.GetLong(0);
    t.m_TagSpreadSize.SetLong(0, 0);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), blankSkip);  // off leaves blank skip alone
    t.m_TagSpreadSize.SetLong(0, 1);
    EXPECT_EQ(t.m_TagSpreadSize.GetLong(0), 1);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 0);

    // A scan with ScanningSide set: the scan thread sees 0, the host still 1.
    t.m_ScanningSide.SDKTagLongC::SetLong(0, 1);
    TagTestDriverC& d = rig.Driver();
    d.CopyTagsForScan();
    d.SetScanCopyActive(true);
    const std::uint32_t oldThread = d.ExchangeScanThreadId(::GetCurrentThreadId());
    const std::int32_t onScanThread = t.m_TagSpreadSize.GetLong(0);
    d.ExchangeScanThreadId(oldThread);
    const std::int32_t onHost = t.m_TagSpreadSize.GetLong(0);
    d.SetScanCopyActive(false);
    EXPECT_EQ(onScanThread, 0);
    EXPECT_EQ(onHost, 1);
}

TEST(Rotation, WithoutTheRotationOptionBothTagsAreUnavailableAndReadZero) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    const std::string before = t.m_PageSize.GetAscii();
    for (sdk::SDKTagBaseC* tag : {static_cast<sdk::SDKTagBaseC*>(&t.m_TagRotationPage),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_PageSizeRotated)}) {
        EXPECT_FALSE(tag->IsEnabled()) << tag->GetName();
        tag->SetLong(0, 1);
        EXPECT_EQ(tag->GetLong(0), 0) << tag->GetName();
    }
    EXPECT_EQ(t.m_PageSize.GetAscii(), before);
}

TEST(PageSizeLegal, ReadsBothFormsOfLegalAndZeroGoesBackToTheDefault) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    // The test scanner lists no standard sizes: Legal comes in as the user's own.
    tags::PageSizeC::InfoEx own;
    own.custom = true;
    const std::int32_t width = sdk::PackInches(sdk::SDKRatC(17, 2));
    const std::int32_t length = sdk::PackInches(sdk::SDKRatC(14));
    for (const char* name : {"Legal - 8.5 x 14 in", "Legal (Rotated) - 14 x 8.5 in"})
        ASSERT_EQ(t.m_PageSize.WritePageSize(name, "", width, length, own, -1), 0);
    t.m_PageSizeLegal.SetLong(0, 1);
    EXPECT_EQ(t.m_PageSize.GetAscii(), "Legal - 8.5 x 14 in");
    EXPECT_EQ(t.m_PageSizeLegal.GetLong(0), 1);
    t.m_PageSize.SetAscii("Legal (Rotated) - 14 x 8.5 in");
    EXPECT_EQ(t.m_PageSizeLegal.GetLong(0), 1);
    t.m_PageSizeLegal.SetLong(0, 0);
    EXPECT_EQ(t.m_PageSize.GetAscii(), t.m_PageSize.GetChoice()->GetAsciiDefault());
    EXPECT_EQ(t.m_PageSizeLegal.GetLong(0), 0);
    for (const char* name : {"Legal - 8.5 x 14 in", "Legal (Rotated) - 14 x 8.5 in"})
        ASSERT_EQ(t.m_PageSize.DeletePageSize(name), 0);
}

TEST(RecognizeDirection, IsTakenAwayByTheHostProgramAndAChangeEmptiesThePreference) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    t.m_RecognizeDirection.SetLong(0, 0);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    t.m_RecognizeDirection.SetLong(0, 1);
    EXPECT_EQ(t.m_RecognizeDirection.GetLong(0), 1);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    rig.Driver().m_members.m_AppInfo.record.lAutoDetectionSwitch = 1;
    EXPECT_EQ(t.m_RecognizeDirection.GetLong(0), 0);
    rig.Driver().m_members.m_AppInfo.record.lAutoDetectionSwitch = 0;
}

TEST(RecognizeDirection, TurningItOnSetsTheDataOrientationOfTheDefaultTurnOnlyOnce) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_Caps.m_bDataRotation = true;  // the driver turns the data
    d.m_modelValues[13000] = 1;       // the model turns its images
    rig.ScanInColour();
    d.m_members.m_lVlmScanOrientationDefault = 2;
    t.m_RecognizeDirection.SetLong(0, 0);
    t.m_DataOrientation.SetLong(0, 3);
    ASSERT_EQ(t.m_DataOrientation.GetLong(0), 3);
    // The default turn 2 (90 degrees) is the data orientation code 4.
    t.m_RecognizeDirection.SetLong(0, 1);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 4);
    t.m_DataOrientation.SetLong(0, 3);
    t.m_RecognizeDirection.SetLong(0, 1);  // already on: the data orientation stays
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 3);
    // Off again, the data orientation follows the scan orientation, which views it.
    t.m_RecognizeDirection.SetLong(0, 0);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 3);
}
