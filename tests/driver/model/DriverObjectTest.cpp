// The driver object, its data block and the sizes it derives from its settings.

#include <gtest/gtest.h>

#include <string>

#include "Mirva/MirvaDriverC.h"
#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "model/DriverMembers.h"
#include "model/SenseData.h"
#include "model/Sizes.h"

namespace {

TEST(DriverObject, TwoDriversHaveTheirOwnBlocksAndBothAreListed) {
    const std::int32_t before = model::DriverList::Count();
    {
        mirva::MirvaDriverC first;
        mirva::MirvaDriverC second;
        EXPECT_EQ(model::DriverList::Count(), before + 2);
        EXPECT_NE(first.pM, second.pM);
        EXPECT_EQ(model::DriverList::Newest(), &second);
        EXPECT_TRUE(model::DriverList::Contains(&first));
        EXPECT_FALSE(model::DriverList::Remove(nullptr));
    }
    EXPECT_EQ(model::DriverList::Count(), before);
}

// A tag message that the filter thread parked for a window that never ended (a run abandoned on
// an error) goes with the driver.
TEST(DriverObject, MessagesParkedByTheFilterThreadGoWithTheDriver) {
    struct Watched : sdk::SDKMsgTagLongC {
        explicit Watched(bool& gone) : SDKMsgTagLongC(1835, 7), gone(gone) {}
        ~Watched() override { gone = true; }
        bool& gone;
    };
    bool gone = false;
    {
        mirva::MirvaDriverC driver;
        driver.m_qExtInfo.PutBuffer(new Watched(gone));
    }
    EXPECT_TRUE(gone);
}

// The page filters write their debug pictures only while the driver's "WriteImage" setting is on.
TEST(DriverObject, ThePageFiltersSeeTheWriteImageSetting) {
    mirva::MirvaDriverC driver;
    vlm::filter::FilterProcess& filters = driver;
    EXPECT_FALSE(filters.IsWriteImageOn());
    driver.pM->m_bWriteImage = true;
    EXPECT_TRUE(filters.IsWriteImageOn());
}

TEST(DriverObject, HoldsItsTagsInTheListOrder) {
    mirva::MirvaDriverC driver;
    const auto tags = driver.Tags();
    ASSERT_EQ(tags.size(), 293u);
    EXPECT_STREQ(tags.front().tag->GetName(), "Configurations");
    EXPECT_STREQ(tags.back().tag->GetName(), "ExtendedTag");
    mirva::MirvaDriverC other;
    EXPECT_NE(other.Tags().front().tag, tags.front().tag);
}

TEST(DriverObject, ModelCapabilitiesOverTheCommonOnes) {
    mirva::MirvaDriverC driver;
    EXPECT_EQ(driver.pM->m_lTransferUnit, 1);
    EXPECT_FALSE(driver.pM->m_bUsedVirtualScanner);
    mirva::SetModelCapabilities(*driver.pM);
    EXPECT_EQ(driver.pM->m_lTransferUnit, 2);
    EXPECT_TRUE(driver.pM->m_bUsedVirtualScanner);
    EXPECT_TRUE(driver.pM->m_bDropOutPerWindow);
    EXPECT_TRUE(driver.pM->m_bEmphasisPerWindow);
    EXPECT_TRUE(driver.pM->m_bDropOutCapable);
    EXPECT_FALSE(driver.pM->m_abFeedOption[0]);
    EXPECT_EQ(driver.pM->m_lFilterAscBrightnessMin, 1);
    EXPECT_EQ(driver.pM->m_lFilterAscBrightnessMax, 9);
    EXPECT_EQ(driver.pM->m_lFilterAscBrightnessDefault, 5);
    EXPECT_EQ(driver.pM->m_nWindowCountFrontMax, 2);
    EXPECT_EQ(driver.pM->m_lBlankSkipSliderStep, 1);
    EXPECT_EQ(driver.pM->m_lBlankSkipSliderDefault, 10);
    EXPECT_FALSE(driver.m_bVertexColorReceived);
}

// The colour lattice is read again after every driver open: the open forgets the one read before.
TEST(DriverObject, AnOpenForgetsTheColourLatticeReadBefore) {
    mirva::MirvaDriverC driver;
    model::SDKDriverC& common = driver;  // where the lattice's reader keeps its mark
    common.m_bVertexColorReceived = true;
    driver.NewDriver();
    EXPECT_FALSE(common.m_bVertexColorReceived);
}

TEST(DriverObject, HostRecordWithoutTheCheckLibrary) {
    mirva::MirvaDriverC driver;
    const auto& info = driver.pM->m_AppInfo;
    EXPECT_EQ(info.record.dwSize, 588u);
    EXPECT_EQ(info.lResult, -1);
    EXPECT_EQ(info.record.SaveFileMode, 0);
    EXPECT_EQ(info.record.RestoreFileMode, 0);
}

// A dialog that reports an error owns its box, so that the box stays over it.
TEST(DriverObject, AnErrorBoxStandsOverTheWindowItIsGiven) {
    mirva::MirvaDriverC driver;
    HWND owner = reinterpret_cast<HWND>(1);
    qx::SetMessageBoxFn([&owner](HWND window, const wchar_t*, const wchar_t*, UINT) {
        owner = window;
        return IDOK;
    });
    const auto restore = qx::ScopeExit([] { qx::SetMessageBoxFn({}); });
    HWND parent = ::GetDesktopWindow();
    driver.ShowErrorBox(parent, -4401, nullptr, MB_OK);
    EXPECT_EQ(owner, parent);
    driver.ShowErrorBox(nullptr, -4401, nullptr, MB_OK);
    EXPECT_EQ(owner, ::GetActiveWindow());
}

TEST(DriverObject, ModelTableAnswers) {
    mirva::MirvaDriverC driver;
    const sdk::SDKModelTableC table(driver.GetModelTable(), 150);
    EXPECT_EQ(table.GetLong(3103, 0), 5104);
    EXPECT_EQ(table.GetLong(13400, -7), -7);
    EXPECT_STREQ(table.GetString(3000, ""), "Letter - 8.5 x 11 in,8.5in, 11in");
    EXPECT_STREQ(table.GetString(3010, ""), "Letter - 8.5 x 11 in,8.5in,11in");
    EXPECT_STREQ(table.GetString(12001, ""),
                 "060002021F000010"
                 "56454C4D4F202020"
                 "51582D3431302020202020202020202030"
                 "2E3032");
}

TEST(DriverSizes, TransferAndBufferLimits) {
    struct Case {
        std::int32_t device;
        bool hasSetting;
        std::int32_t setting, unit, expected;
    };
    const Case cases[] = {
        {65536, false, 0, 2, 65504},         // no scanner: 64 KiB less 32
        {65536, true, 100001, 2, 100000},    // the setting, cut to the unit
        {65536, true, 1, 2, 65504},          // too small for a READ: the computed size
        {65536, true, 0x1000000, 2, 65504},  // too large for a READ's length field
        {1048576, false, 0, 1, 1048544},
        {1048576, false, 0, 0, 1048544},  // a unit of 0 counts as 1
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model::ComputeMaxTransfer(c.device, c.hasSetting, c.setting, c.unit), c.expected)
            << c.device << " " << c.setting << " " << c.unit;
    }
    EXPECT_EQ(model::BufferLimitBytes(-5), 64u * 1048576u);
    EXPECT_EQ(model::BufferLimitBytes(0), 0u);
    EXPECT_EQ(model::BufferLimitBytes(5000), 0xFFFFFFFFu);  // saturates instead of wrapping
}

TEST(PanelWaitTimer, RunsUntilItsTimeIsOutAndIsThenCleared) {
    model::PanelWaitTimerC wait;
    wait.TimerSet(60000);
    wait.m_lSavedDocumentPlace = 1;
    EXPECT_FALSE(wait.IsWaiting());
    EXPECT_TRUE(wait.SetTime(2, 7));
    EXPECT_TRUE(wait.IsWaiting());
    EXPECT_EQ(wait.m_lDocumentPlace, 2);
    EXPECT_EQ(wait.m_lEventCode, 7);

    wait.TimerSet(0);  // its time is out at once
    EXPECT_FALSE(wait.IsWaiting());
    EXPECT_FALSE(wait.m_bSet);
    EXPECT_EQ(wait.m_lDocumentPlace, -1);
    EXPECT_EQ(wait.m_lEventCode, 0);
    EXPECT_FALSE(wait.IsWaiting());
    EXPECT_EQ(wait.m_lSavedDocumentPlace, 1) << "only a full clear forgets the place to put back";
    wait.Clear(true);
    EXPECT_EQ(wait.m_lSavedDocumentPlace, -1);
}

TEST(SenseAnalysis, ExactRowsWinAndUnknownPairsAreUnknownErrors) {
    struct Case {
        int key;
        std::uint16_t code;
        int error;
    };
    const Case cases[] = {
        {2, 0x3A00, -4400},     // the "any" row of key 2
        {3, 0x3A00, -4401},     // no paper
        {0x0B, 0x8000, -4410},  // an exact row after its key's "any" row
        {3, 0x9900, -4523},     // no row
        {3, 0x8105, -4709},     // adjusted to -4707 below
        {4, 0x8003, -4431},     // hardware
        {9, 0x0000, -4523},     // a key without rows
    };
    for (const Case& c : cases)
        EXPECT_EQ(model::SenseCodeFor(c.key, c.code), c.error) << c.key << " " << c.code;
    EXPECT_EQ(model::AdjustErrorCode(-4709).code, -4707);
    const model::ErrorAdjustment jam = model::AdjustErrorCode(-4426);
    EXPECT_TRUE(jam.eraseFront && jam.eraseBack);
    EXPECT_FALSE(model::AdjustErrorCode(-4401).eraseFront);
    EXPECT_FALSE(model::AdjustErrorCode(-1234).listed);
}

TEST(CommandTrace, LengthByOperationGroupAndLongBlocks) {
    EXPECT_EQ(model::RawCommandLength(0x28), 10);
    EXPECT_EQ(model::RawCommandLength(0xE2), 10);
    EXPECT_EQ(model::RawCommandLength(0xD6), 6);
    EXPECT_EQ(model::RawCommandLength(0x80), 12);
    EXPECT_EQ(model::RawCommandLength(0x00), 6);
    const std::uint8_t zeros[6] = {};
    EXPECT_EQ(model::HexDump("SCSI: N: TestUnitReadyCDB: ", zeros, 6),
              "SCSI: N: TestUnitReadyCDB: 00 00 00 00 00 00 ");
    std::uint8_t block[129];
    for (int i = 0; i < 129; ++i) block[i] = static_cast<std::uint8_t>(i);
    const std::string line = model::HexDump("", block, sizeof block);
    EXPECT_EQ(line.substr(0, 6), "00 01 ");
    EXPECT_EQ(line.substr(117 * 3, 7), "75 ... ");
    EXPECT_EQ(line.substr(118 * 3 + 4), "77 78 79 7A 7B 7C 7D 7E 7F 80 ");
    EXPECT_EQ(model::HexDump("", block, 128).size(), 128u * 3);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
