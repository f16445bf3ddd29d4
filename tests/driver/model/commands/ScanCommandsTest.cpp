// The commands of a page's main road as the device sees them: identification, the scan mode,
// feeding, scanning, image data and the end of the batch.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingDriver.h"
#include "model/Layouts.h"
#include "model/ReSamplingLayouts.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

constexpr int kNoPaper = -4401;
constexpr int kShortTransfer = -4700;
constexpr int kJam = -4426;

TEST(CommandBlocks, FreshLayoutsAreTheirCommandsDefaults) {
    model::layout::TestUnitReadyCDB tur;
    model::layout::InquiryCDB inquiry;
    model::layout::ModeSelectCDB modeSelect;
    model::layout::StopBatchCDB stop;
    model::layout::VendorInquiryCDB vendor;
    model::layout::ReadImageCDB read;
    model::layout::ModeSelectUnitsPage units;
    model::layout::ReceiveDiagnosticResultsCDB diagnostic;
    model::layout::ReceiveDiagnosticResultsData diagnosticData;
    model::layout::DefineScanModeCDB defineScanMode;
    model::layout::DefineScanModeData scanModePage;
    model::layout::ObjectPositionCDB objectPosition;
    model::layout::ScanCDB scan;
    model::layout::ScanData scanWindows;
    model::layout::SetWindowCDB setWindow;
    model::layout::SetWindowData window;
    model::layout::VendorInquiryData capabilities;
    // The window descriptor: 44 bytes after the 8-byte header, 300 dpi, a Letter page of
    // 2544 x 3300 basic units, grey 8 bits, RGB format 2 in bits 6-4 of byte 37.
    Bytes descriptor(52, 0);
    descriptor[7] = 0x2C;
    descriptor[10] = 0x01, descriptor[11] = 0x2C, descriptor[12] = 0x01, descriptor[13] = 0x2C;
    descriptor[24] = 0x09, descriptor[25] = 0xF0, descriptor[28] = 0x0C, descriptor[29] = 0xE4;
    descriptor[33] = 2, descriptor[34] = 8, descriptor[37] = 0x20;
    const struct {
        sdk::SDKCmdC& layout;
        Bytes bytes;
    } cases[] = {
        {tur, {0, 0, 0, 0, 0, 0}},
        {inquiry, {0x12, 0, 0, 0, 0x24, 0}},
        {modeSelect, {0x15, 0x10, 0, 0, 0x0C, 0}},
        {units, {0, 0, 0, 0, 0x03, 0x06, 0, 0, 0x04, 0xB0, 0, 0}},
        {diagnostic, {0x1C, 0, 0, 0, 0x08, 0}},
        {diagnosticData, {0x80, 0, 0, 0x04, 0, 0, 0, 0}},
        {defineScanMode, {0xD6, 0x10, 0, 0, 0x14, 0}},
        {scanModePage, {0, 0, 0, 0, 0x32, 0x0E, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {objectPosition, {0x31, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}},
        {scan, {0x1B, 0, 0, 0, 0x01, 0}},
        {scanWindows, {0, 1}},
        {stop, {0xD8, 0, 0, 0, 0, 0}},
        {setWindow, {0x24, 0, 0, 0, 0, 0, 0, 0, 0x34, 0}},
        {window, descriptor},
        {vendor, {0x12, 0x01, 0xF0, 0, 0x1E, 0}},
        {capabilities, Bytes(30, 0)},
        {read, {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes built(c.layout.GetBuffer(), c.layout.GetBuffer() + c.layout.GetSize());
        EXPECT_EQ(built, c.bytes) << c.layout.GetName();
    }
}

TEST(CommandBlocks, ReservedBytesCarryTheNamesThatTheTraceShows) {
    model::layout::SetWindowCDB setWindow;
    model::layout::SetWindowData window;
    model::layout::DefineScanModeCDB defineScanMode;
    model::layout::ReSamplingDefineScanModeCDB reSampling;
    const struct {
        sdk::SDKCmdC& layout;
        std::vector<std::string> reserved;
        Bytes head;  // the block's first bytes, which the names must leave alone
    } cases[] = {
        {setWindow,
         {"reserved_497", "reserved_498", "reserved_499", "reserved_500"},
         {0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}},
        {window, {"reserved_506", "reserved_532", "reserved_538"}, {0, 0, 0, 0, 0, 0, 0, 44}},
        {defineScanMode, {"reserved_813"}, {0xD6, 0x10, 0, 0, 0x14, 0}},
        {reSampling, {"reserved_1434"}, {0xD6, 0x10, 0, 0, 0x14, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> reserved;
        for (const sdk::SDKCmdFieldC* field : c.layout.Fields())
            if (field->Type() == sdk::CMDType::Reserved) reserved.emplace_back(field->Name());
        EXPECT_EQ(reserved, c.reserved) << c.layout.GetName();
        EXPECT_EQ(Bytes(c.layout.GetBuffer(), c.layout.GetBuffer() + c.head.size()), c.head)
            << c.layout.GetName();
    }
}

TEST(CommandBlocks, BitsAndWideFieldsKeepToTheirPlace) {
    model::layout::ObjectPositionCDB command;
    command.LUN.SetBits(7);
    command.PositionFunction.SetBits(2);
    EXPECT_EQ(command.GetBuffer()[1], 0xE2);
    command.Count.Set3Bytes(0x1234567);  // wider than 24 bits: the low 24 remain
    EXPECT_EQ(Bytes(command.GetBuffer() + 2, command.GetBuffer() + 5), (Bytes{0x23, 0x45, 0x67}));
}

TEST(ModeSelect, TheUnitsPageCountsInPixelsOfTheXResolution) {
    RecordingDriver driver;
    driver.FindTagByName("XResolution")->SetRational(0, sdk::SDKRatC(601, 2));  // 300.5 dpi
    driver.ModeSelect();
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x15, 0x10, 0, 0, 0x0C, 0}));
    EXPECT_EQ(driver.Last().data, (Bytes{0, 0, 0, 0, 0x03, 0x06, 0, 0, 0x01, 0x2C, 0, 0}));
}

TEST(ObjectPosition, SendsTheFunctionInThreeBits) {
    RecordingDriver driver;
    driver.ObjectPosition(9);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x31, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ObjectPosition, BothFeedsTellOnlyAnEmptyFeeder) {
    const struct {
        int failure;
        bool result;
    } cases[] = {{0, true}, {kNoPaper, false}, {kJam, true}};
    for (const auto& c : cases) {
        RecordingDriver driver;
        driver.Reply({});
        driver.Fail(c.failure);
        EXPECT_EQ(driver.ObjectPositionBoth(), c.result) << c.failure;
        ASSERT_EQ(driver.sent.size(), 2u);
        EXPECT_EQ(driver.sent[1].cdb[1], 0x02);
    }
}

TEST(Scan, SimplexAndDuplexSendTheirWindowLists) {
    RecordingDriver driver;
    driver.pM->m_lReSamplingCounterFront = 3;
    driver.pM->m_lReSamplingCounterBack = 4;
    driver.StartScan(false, true);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x1B, 0, 0, 0, 1, 0}));
    EXPECT_EQ(driver.Last().data, (Bytes{0}));
    EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, 0);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterBack, 4);
    driver.StartScan(true, false);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x1B, 0, 0, 0, 2, 0}));
    EXPECT_EQ(driver.Last().data, (Bytes{0, 1}));
    EXPECT_EQ(driver.pM->m_lReSamplingCounterBack, 0);
}

TEST(Scan, AFailedScanClearsNoCounter) {
    RecordingDriver driver;
    driver.pM->m_lReSamplingCounterFront = 3;
    driver.Fail(kJam);
    EXPECT_THROW(driver.StartScan(false, true), int);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, 3);
}

TEST(DefineScanMode, TheCommonPageCarriesTheBatchBit) {
    RecordingDriver driver;
    driver.DefineScanMode(3, 0, 0, 0, 0, 0);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0xD6, 0x10, 0, 0, 0x14, 0}));
    EXPECT_EQ(driver.Last().data,
              (Bytes{0, 0, 0, 0, 0x32, 0x0E, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(driver.pM->m_bBatchMode);
    driver.Fail(kJam);
    EXPECT_THROW(driver.DefineScanMode(0, 0, 0, 0, 0, 0), int);
    EXPECT_EQ(driver.Last().data[10], 0);
    EXPECT_FALSE(driver.pM->m_bBatchMode);  // already recorded when the command failed
}

TEST(StopBatch, PassesTheDevicesError) {
    RecordingDriver driver;
    driver.Fail(kJam);
    try {
        driver.StopBatch();
        ADD_FAILURE() << "no error";
    } catch (int code) {
        EXPECT_EQ(code, kJam);
    }
}

// ---- image data ----

TEST(ImageRead, MarksTheBufferWhereTheDeviceDidNotWrite) {
    const struct {
        std::uint32_t length;
        std::vector<std::uint32_t> marked;
    } cases[] = {{256, {0, 255}}, {1024, {0, 256, 1023}}, {1, {0}}};
    for (const auto& c : cases) {
        RecordingDriver driver;
        Bytes buffer(c.length, 0);
        std::int32_t error = 1;
        EXPECT_EQ(driver.ReadImageData(buffer.data(), c.length, &error), 0);
        EXPECT_EQ(error, 0);
        std::vector<std::uint32_t> marked;
        for (std::uint32_t i = 0; i < c.length; ++i)
            if (buffer[i] == 0x6A) marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << c.length;
        const Bytes& cdb = driver.Last().cdb;
        EXPECT_EQ(cdb[0], 0x28);
        EXPECT_EQ((cdb[6] << 16) | (cdb[7] << 8) | cdb[8], static_cast<int>(c.length));
        EXPECT_TRUE(driver.pM->m_FlagPair[0]);
    }
}

TEST(ImageRead, ReportsAFailureThroughItsCode) {
    RecordingDriver driver;
    driver.pM->m_lLastBitsPerPixel = 8;
    driver.Reply({1, 2, 3}, kShortTransfer);
    Bytes buffer(10, 0);
    std::int32_t error = 0;
    EXPECT_EQ(driver.ReadImageData(buffer.data(), 10, &error), 1);
    EXPECT_EQ(error, kShortTransfer);
    EXPECT_EQ(buffer[2], 3);
}

TEST(ImageRead, OneBitDataComeBackInvertedAlsoAfterAShortRead) {
    RecordingDriver driver;
    driver.pM->m_lLastBitsPerPixel = 1;
    Bytes device(13);
    for (std::size_t i = 0; i < device.size(); ++i) device[i] = static_cast<std::uint8_t>(i * 19);
    driver.Reply(device);
    driver.Reply(device, kShortTransfer);
    for (int round = 0; round < 2; ++round) {
        Bytes buffer(13, 0);
        std::int32_t error = 0;
        driver.ReadImageData(buffer.data(), 13, &error);
        for (std::size_t i = 0; i < device.size(); ++i)
            ASSERT_EQ(buffer[i], static_cast<std::uint8_t>(~device[i])) << round << " " << i;
    }
}

TEST(ImageRead, WithoutADeviceAPageIsMadeUpInChunks) {
    RecordingDriver driver;
    driver.NoDevice();
    driver.pM->m_lLastBitsPerPixel = 8;
    driver.pM->m_lSimulationPageSize = 1000;
    Bytes buffer(600, 0);
    std::int32_t error = 0;
    EXPECT_EQ(driver.ReadImageData(buffer.data(), 600, &error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0x80), 600);
    std::fill(buffer.begin(), buffer.end(), 0);
    EXPECT_EQ(driver.ReadImageData(buffer.data(), 600, &error), 1);
    EXPECT_EQ(error, kShortTransfer);
    EXPECT_EQ(driver.pM->m_lResidue, 200);
    EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 400, 0x80), 400);
}

TEST(ImageRead, WithoutADeviceAJpegWindowGetsTheStoredDataInOrder) {
    RecordingDriver driver;
    driver.NoDevice();
    sdk::SDKMsgDataC<10> jpeg;
    for (int i = 0; i < 10; ++i) jpeg.GetData()[i] = static_cast<std::uint8_t>(i + 1);
    driver.pM->m_pSimulationImageData = &jpeg;
    driver.pM->m_lLastCompressionType = 0x80;
    driver.pM->m_lSimulationSourceKind = 6;
    driver.pM->m_lSimulationPageSize = 10;
    sdk::SDKMsgDataC<6> chunk;
    std::int32_t error = 0;
    EXPECT_EQ(driver.ReadImageToBuffer(chunk, 6, &error), 0);
    EXPECT_EQ(chunk.GetSize(), 6);
    EXPECT_EQ(Bytes(chunk.GetData(), chunk.GetData() + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(driver.ReadImageToBuffer(chunk, 6, &error), 1);
    EXPECT_EQ(error, kShortTransfer);
    EXPECT_EQ(Bytes(chunk.GetData(), chunk.GetData() + 4), (Bytes{7, 8, 9, 10}));
    driver.pM->m_pSimulationImageData = nullptr;
}

// ---- readiness ----

TEST(Readiness, TheDevicesAnswerIsTheResultAndNothingIsThrown) {
    RecordingDriver driver;
    EXPECT_EQ(driver.TestUnitReady(), 0);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0, 0, 0, 0, 0, 0}));
    driver.Fail(kNoPaper);
    EXPECT_EQ(driver.TestUnitReadyDelayed(-1, -1), kNoPaper);
    EXPECT_EQ(driver.sent.size(), 2u);
}

// ---- the largest page ----

/// A scanner whose largest page is this model's: its window's length with the over-scan margin
/// at both ends, a rational whose numerator does not fit 16 bits as it comes.
class LongPageDriver : public RecordingDriver {
public:
    void GetMaxPageLength(sdk::SDKRatC* length) override {
        *length = sdk::SDKRatC(14028, 1200) + sdk::SDKRatC(100, 254) + sdk::SDKRatC(100, 254);
    }
    void GetMaxPageWidth(sdk::SDKRatC* width) override { *width = sdk::SDKRatC(10221, 1200); }
};

double Inches(std::int32_t packed) {
    const sdk::SDKRatC value = sdk::UnpackInches(packed);
    return value.Denominator() != 0 ? static_cast<double>(value.Numerator()) / value.Denominator()
                                    : 0;
}

TEST(PageLimits, TheLargestPageSizeKeepsItsLengthWhenPacked) {
    LongPageDriver driver;
    ASSERT_FALSE(driver.m_Caps.m_Geometry.m_PageSizes.empty());
    driver.CheckPageSizeLimits();
    const sdk::SDKAsciiChoiceItemC& largest = driver.m_Caps.m_Geometry.m_PageSizes.back();
    EXPECT_NEAR(Inches(largest.extra), 14028 / 1200.0 + 2 * 100 / 254.0, 0.001);  // 12.48 in
    EXPECT_NEAR(Inches(largest.value), 10221 / 1200.0, 0.001);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new testing_commands::RecordingDriver; }
