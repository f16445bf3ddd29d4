// The driver's shading and gamma records: reading, copying and freeing them, the gamma tables of a
// side from the gamma tags, and the tables sent to the device before a scan.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../commands/RecordingDriver.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;
using Record = model::SDKDriverC::ShadingRecord;
using Gamma = model::SDKDriverC::GammaRecord;

constexpr int kBadScannerParameter = -4408;
constexpr int kUnknown = -4523;

/// A driver whose shading line is 4 bytes at any resolution.
class ShadingDriver : public RecordingDriver {
public:
    std::int32_t GetByteSyncFor(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return 4;
    }
};

void SetTag(model::SDKDriverC& driver, std::uint16_t id, std::int32_t value, std::int32_t at = 0) {
    sdk::SDKTagBaseC* tag = driver.FindTagByID(id);
    ASSERT_NE(tag, nullptr) << id;
    // The stored value itself: some tags' own checks ask for capabilities of a model.
    auto* stored = dynamic_cast<sdk::SDKTagLongC*>(tag);
    ASSERT_NE(stored, nullptr) << id;
    stored->SetLongCheck(at, value);
}

TEST(ShadingRecord, ReadsEveryPlaneOrGrayAndBlackOnly) {
    for (const bool grayOnly : {false, true}) {
        ShadingDriver driver;
        driver.pM->m_abModelFeature[0] = grayOnly;
        Record& record = driver.pM->m_ShadingData;
        ASSERT_EQ(driver.ReadShadingSide(&record, sdk::SDKRatC(300), true), 0);
        EXPECT_EQ(record.count, 4u);
        EXPECT_EQ(record.resolutionNumerator, 300);
        ASSERT_EQ(driver.sent.size(), grayOnly ? 2u : 19u) << grayOnly;
        // Gray-only reads the white reference first, then the black one; a full read ends at
        // plane 0, the black reference.
        if (grayOnly) {
            EXPECT_EQ(driver.sent[0].cdb[2], 0x91);
        }
        EXPECT_EQ(driver.sent.back().cdb[2], 0x90);
        EXPECT_NE(record.pbShadingDataGray, nullptr);
        EXPECT_NE(record.pbShadingDataBlack, nullptr);
        EXPECT_EQ(record.pbShadingDataColorR == nullptr, grayOnly);
        // A second read replaces the planes; freeing clears them and leaves the record.
        ASSERT_EQ(driver.ReadShadingSide(&record, sdk::SDKRatC(300), true), 0);
        driver.FreeShadingData();
        EXPECT_EQ(record.pbShadingDataGray, nullptr);
        EXPECT_EQ(record.pbShadingDataBlack, nullptr);
    }
}

TEST(ShadingRecord, ACopyHoldsWhatTheSourceHeldAndNoMore) {
    RecordingDriver driver;
    Record source{};
    source.count = 4;
    source.resolutionNumerator = 600;
    source.resolutionDenominator = 1;
    // The common read delivers count bytes, a copy is count x 2: the rest is zero, not read.
    source.pbShadingDataGray = new std::uint8_t[4]{1, 2, 3, 4};
    source.planeBytes[1] = 4;
    source.pbShadingDataBlack = new std::uint8_t[8]{9, 9, 9, 9, 9, 9, 9, 9};
    source.planeBytes[0] = 8;
    std::unique_ptr<Record> copy(driver.CopyShadingData(&source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->count, 4u);
    EXPECT_EQ(copy->resolutionNumerator, 600);
    ASSERT_NE(copy->pbShadingDataGray, source.pbShadingDataGray);
    EXPECT_EQ(Bytes(copy->pbShadingDataGray, copy->pbShadingDataGray + 8),
              (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(copy->pbShadingDataBlack, copy->pbShadingDataBlack + 8), Bytes(8, 9));
    EXPECT_EQ(copy->pbShadingDataEmphasisR, nullptr);
    EXPECT_EQ(copy->pbShadingDataColorG, nullptr);
    EXPECT_EQ(driver.FreeShadingData(copy.get()), 0);
    EXPECT_EQ(copy->pbShadingDataGray, nullptr);
    driver.FreeShadingData(&source);
    EXPECT_THROW(driver.FreeShadingData(static_cast<Record*>(nullptr)), int);
}

TEST(GammaRecord, TablesComeFromTheTagsOfTheSide) {
    RecordingDriver driver;
    SetTag(driver, 1371, 256);    // GammaGrayLength
    SetTag(driver, 1387, 77, 5);  // GammaGrayFront
    driver.pM->m_bVlm_Front = true;
    driver.BuildSideGammaTables();
    const Gamma& front = driver.pM->m_GammaColorData[0];
    ASSERT_NE(front.pbGammaColorGray, nullptr);
    EXPECT_EQ(front.pbGammaColorGray[5], 77);
    EXPECT_EQ(front.pbGammaColorBinary[5], 77);
    EXPECT_NE(front.pbGammaColorBlue, nullptr);
    const Gamma& back = driver.pM->m_GammaColorData[1];
    EXPECT_EQ(back.pbGammaColorGray, nullptr);  // the other side is left alone

    std::unique_ptr<Gamma> copy(driver.CopyGammaData(&front));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->pbGammaColorGray, front.pbGammaColorGray);
    EXPECT_EQ(copy->pbGammaColorGray[5], 77);
    driver.FreeGammaColorData(copy.get());
    EXPECT_EQ(copy->pbGammaColorGray, nullptr);

    Gamma empty{};
    EXPECT_EQ(driver.CopyGammaData(&empty), nullptr);
    for (const std::int32_t type : {-1, 10}) {
        try {
            std::unique_ptr<std::uint8_t[]> table(driver.GetGammaTable(type));
            ADD_FAILURE() << type;
        } catch (int code) {
            EXPECT_EQ(code, kBadScannerParameter);
        }
    }
    driver.FreeGammaColorData(0);
    EXPECT_EQ(front.pbGammaColorGray, nullptr);
    EXPECT_THROW(driver.FreeGammaColorData(static_cast<Gamma*>(nullptr)), int);
    try {
        driver.FreeGammaColorData(static_cast<Gamma*>(nullptr));
    } catch (int code) {
        EXPECT_EQ(code, kUnknown);
    }
}

/// A driver of a duplex scanner, whose back side can be scanned first.
class DuplexDriver : public RecordingDriver {
public:
    std::uint32_t GetSpreadSizeMode(bool& feeder, bool& flatbed, bool) override {
        feeder = true, flatbed = false;
        return 0x80;
    }
};

TEST(GammaForScan, SendsTheTablesOfTheScannedSidesOnly) {
    {
        RecordingDriver driver;
        driver.SendGammaForScan();
        driver.SendDefaultGamma();
        EXPECT_TRUE(driver.sent.empty());  // no user gamma in the device
    }
    const struct {
        bool duplex;
        std::int32_t reverse;
        std::vector<std::uint8_t> qualifiers;
    } cases[] = {
        {false, 1, {0xC2, 0xD0, 0xC8, 0xC4}},
        {false, 0, {0x82, 0x90, 0x88, 0x84}},
        {true, 0, {0x82, 0xC2, 0x90, 0x88, 0x84, 0xD0, 0xC8, 0xC4}},
    };
    for (const auto& c : cases) {
        DuplexDriver driver;
        const sdk::SDKTagModelC::AllTagsScope all(driver);  // the tags work without a model
        driver.pM->m_bHardwareHasUserGamma = true;
        driver.pM->m_bDuplexPage = c.duplex;
        SetTag(driver, 1797, c.reverse);  // ReverseScanType
        driver.SendGammaForScan();
        std::vector<std::uint8_t> seen;
        for (const auto& sent : driver.sent) seen.push_back(sent.cdb[4]);
        EXPECT_EQ(seen, c.qualifiers) << c.duplex << c.reverse;
    }
    RecordingDriver driver;
    driver.pM->m_bHardwareHasUserGamma = true;
    driver.SendDefaultGamma();
    ASSERT_EQ(driver.sent.size(), 2u);
    EXPECT_EQ(driver.sent[0].cdb[4], 0x82);
    EXPECT_EQ(driver.sent[1].cdb[4], 0xC2);
    ASSERT_EQ(driver.sent[1].data.size(), 256u);
    EXPECT_EQ(driver.sent[1].data[200], 200);
}

}  // namespace
