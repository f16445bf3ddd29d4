// Non-image data, the panel and the small queries as the device sees them.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "RecordingDriver.h"
#include "common/Interaction.h"
#include "model/CommandStatistics.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

constexpr int kNoPaper = -4401;
constexpr int kJam = -4426;
constexpr int kBadParameter = -4501;

/// A driver whose shading line is 600 bytes at any resolution.
class ShadingDriver : public RecordingDriver {
public:
    std::int32_t GetByteSyncFor(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return 600;
    }
};

TEST(Shading, TheTypeSelectsTheDataTypeAndAFailureGivesNoBuffer) {
    const struct {
        std::int32_t type;
        std::uint8_t code, dataType;
    } cases[] = {{0, 0x90, 0x0}, {3, 0x91, 0xA}, {7, 0x91, 0x1},
                 {100, 0x90, 0}, {101, 0x91, 0}, {55, 0x90, 0}};
    for (const auto& c : cases) {
        ShadingDriver driver;
        auto* buffer =
            static_cast<std::uint8_t*>(driver.ShadingRead(c.type, sdk::SDKRatC(300), false));
        ASSERT_NE(buffer, nullptr);
        delete[] buffer;
        EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, c.code, 0, c.dataType, 30, 0, 0x02, 0x58, 0}))
            << c.type;
    }
    ShadingDriver failing;
    failing.Fail(kJam);
    EXPECT_EQ(failing.ShadingReadFile(1, sdk::SDKRatC(600), false), nullptr);
}

TEST(Gamma, TagsCarryTheirQualifiers) {
    RecordingDriver driver;
    Bytes table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
    driver.Reply(table);
    std::int32_t error = 0;
    ASSERT_EQ(driver.ReadGamma(1386, &error), 0) << error;
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, 0x03, 0, 0x84, 0x00, 0, 0x01, 0x00, 0}));
    sdk::SDKTagBaseC* blue = driver.FindTagByID(1386);
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->GetLong(0), 255);
    EXPECT_EQ(blue->GetLong(255), 0);

    // Sent back as bytes: a value is kept to its low 8 bits.
    sdk::SDKTagBaseC* grayBack = driver.FindTagByID(1801);
    ASSERT_NE(grayBack, nullptr);
    grayBack->SetLong(7, 200);
    ASSERT_EQ(driver.SendUserGamma(1801, &error), 0);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x2A, 0, 0x03, 0, 0xC2, 0x00, 0, 0x01, 0x00, 0}));
    ASSERT_EQ(driver.Last().data.size(), 256u);
    EXPECT_EQ(driver.Last().data[7], 200);

    const std::size_t sent = driver.sent.size();
    EXPECT_EQ(driver.ReadGamma(1388, &error), 1);
    EXPECT_EQ(error, kBadParameter);
    EXPECT_EQ(driver.sent.size(), sent);
    driver.Fail(kJam);
    EXPECT_EQ(driver.SendGamma(0x8200, table.data(), &error), 1);
    EXPECT_EQ(error, kJam);
}

Bytes ServiceBlock(std::int32_t paper, std::int32_t vendor1, std::int32_t vendor2) {
    Bytes block(128, 0);
    const auto put = [&](std::size_t at, std::int32_t value) {
        for (int i = 0; i < 4; ++i)
            block[at + i] =
                static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (24 - 8 * i));
    };
    put(4, paper);
    put(68, vendor1);
    put(72, vendor2);
    block[100] = 0x5A;
    return block;
}

TEST(ServiceData, VendorValuesLagOneReadAndLargeOnesReadAsZero) {
    RecordingDriver driver;
    driver.Reply(ServiceBlock(11, -2001, -2000));
    driver.Reply(ServiceBlock(12, 5, 6));
    model::ServiceDataValues record;
    ASSERT_EQ(driver.ReadServiceData(&record), 1);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, 0x8C, 0, 0, 0, 0, 0, 0x80, 0}));
    EXPECT_EQ(record.paperSupply, 11);
    EXPECT_EQ(record.vendorValue1, 0);  // from the empty copy before the first read
    ASSERT_EQ(driver.ReadServiceData(&record), 1);
    EXPECT_EQ(record.paperSupply, 12);
    EXPECT_EQ(record.vendorValue1, 0);      // -2001 is out of range
    EXPECT_EQ(record.vendorValue2, -2000);  // at the limit
    driver.Fail(kJam);
    record.paperSupply = 99;
    std::int32_t error = 0;
    EXPECT_EQ(driver.ReadServiceData(&record, &error), 0);
    EXPECT_EQ(record.paperSupply, 99);
    EXPECT_EQ(error, kJam);  // the device's code comes back beside the failure
}

TEST(ServiceData, ASendRefreshesTheVendorAreaAndIsDroppedWhenThatFails) {
    RecordingDriver driver;
    const model::ServiceDataValues record{1, 2, 3, 4, 0, 0};
    EXPECT_EQ(driver.SendServiceData(nullptr), 1);
    EXPECT_TRUE(driver.sent.empty());

    driver.Reply(ServiceBlock(0, 0, 0));
    ASSERT_EQ(driver.SendServiceData(&record), 1);
    ASSERT_EQ(driver.sent.size(), 2u);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x2A, 0, 0x8C, 0, 0, 0, 0, 0, 0x80, 0}));
    const Bytes& out = driver.Last().data;
    ASSERT_EQ(out.size(), 128u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16),
              (Bytes{0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4}));
    EXPECT_EQ(out[100], 0x5A);

    driver.Fail(kJam);
    std::int32_t error = 0;
    EXPECT_EQ(driver.SendServiceData(&record, &error), 0);
    EXPECT_EQ(driver.sent.size(), 3u);  // the refresh only
    EXPECT_EQ(error, kJam);
}

// ---- the operation panel ----

Bytes PanelPage(std::uint8_t keys, std::uint8_t modes, std::uint8_t brightness) {
    return {keys, modes, brightness, 0, 0, 0, 0, 0};
}

TEST(Panel, AReadLivesOneSecond) {
    RecordingDriver driver;
    driver.Reply(PanelPage(0, 0x20, 9));
    model::PanelKeyState state;
    driver.GetReadPanel(&state);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, 0x84, 0, 0, 0, 0, 0, 0x08, 0}));
    EXPECT_EQ(state.borderErase, 1);
    EXPECT_EQ(state.brightness, 9);
    driver.GetReadPanel(&state);
    EXPECT_EQ(driver.sent.size(), 1u);
    driver.pM->m_dwPanelKeyCacheTime -= 1000;
    driver.GetReadPanel(&state);
    EXPECT_EQ(driver.sent.size(), 2u);
}

TEST(Panel, KeysBecomeRequests) {
    RecordingDriver driver;
    driver.Reply(PanelPage(0xC0, 0, 0));
    model::PanelKeyState state;
    driver.GetReadPanel(&state);
    EXPECT_TRUE(driver.pM->m_bStartKey);
    // Outside the scan's own wait and without scan-ahead: the batch ends after this page.
    EXPECT_TRUE(driver.pM->m_bStopKeyPending);
    EXPECT_FALSE(driver.pM->m_bStopKey);
}

TEST(Panel, SettingsAreSentOnlyWhenTheyChange) {
    const struct {
        std::uint32_t item;
        std::uint8_t value;
        std::uint8_t modesBefore;  // byte 1 of the panel read
        bool sent;
        std::uint8_t modesSent;
    } cases[] = {
        {8, 1, 0x20, true, 0x40},  // margin replaces erase
        {8, 0, 0x40, true, 0x40},  // 0 changes nothing but is sent
        {8, 1, 0x40, false, 0},     {4, 1, 0x00, true, 0x80},
        {256, 1, 0x05, true, 0x02}, {77, 1, 0x00, false, 0},
    };
    for (const auto& c : cases) {
        RecordingDriver driver;
        driver.Reply(PanelPage(0, c.modesBefore, 5));
        driver.SendPanelSettings(c.item, c.value, 0);
        ASSERT_EQ(driver.sent.size(), c.sent ? 2u : 1u) << c.item;
        if (!c.sent) continue;
        EXPECT_EQ(driver.Last().cdb, (Bytes{0x2A, 0, 0x84, 0, 0, 0, 0, 0, 0x08, 0}));
        EXPECT_EQ(driver.Last().data, (Bytes{0, c.modesSent, 5, 0, 0, 0, 0, 0})) << c.item;
    }
    RecordingDriver same;
    same.Reply(PanelPage(0, 0, 5));
    same.SendPanelSettings(1024, 5, 0);
    EXPECT_EQ(same.sent.size(), 1u);
    RecordingDriver counter;
    counter.Reply(PanelPage(0, 0, 5));
    counter.SendPanelSettings(0x1000000, 0, 0x01020304);
    EXPECT_EQ(counter.Last().data, (Bytes{0, 0, 5, 0, 1, 2, 3, 4}));
}

TEST(Panel, KeysAreNotLockedOnThisSystem) {
    RecordingDriver driver;
    driver.SetLockKey(0xFE0007);
    driver.SetUnlockKey(0xFE0007);
    EXPECT_TRUE(driver.sent.empty());
}

TEST(Panel, KeyLocksSelectTheirKeysAndUnlockingTriesTwice) {
    RecordingDriver driver;
    driver.pM->m_bKeyLockCapable = true;
    driver.SetLockKey(0x1 | 0x4 | 0x800000);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0xE2, 0, 0, 0, 0, 0, 0, 0, 2, 0}));
    EXPECT_EQ(driver.Last().data, (Bytes{0xC0, 0xC0}));
    driver.Fail(kJam);
    driver.SetUnlockKey(0x400000);
    ASSERT_EQ(driver.sent.size(), 3u);
    EXPECT_EQ(driver.Last().cdb[0], 0xE3);
    EXPECT_EQ(driver.Last().data, (Bytes{0x00, 0x01}));
}

/// Answers the panel record as the model would, with a start LED value of 3.
class PanelRecordDriver : public RecordingDriver {
public:
    std::int32_t heldRecord[8] = {0, 3, 0, 0, 0, 0, 0, 9};
    std::int32_t sentRecord[8] = {};
    void ReadOperationPanel(void* record) override {
        std::memcpy(record, heldRecord, sizeof heldRecord);
    }
    void SendPanelData(const void* record) override {
        std::memcpy(sentRecord, record, sizeof sentRecord);
    }
};

TEST(Panel, SwapExchangesTheSecondField) {
    PanelRecordDriver driver;
    EXPECT_EQ(driver.SwapPanelCounter(0), 3);
    EXPECT_EQ(driver.sentRecord[1], 0);
    EXPECT_EQ(driver.sentRecord[7], 9);  // the counter goes back as read
}

TEST(PaperCheck, FindsADocumentAndTakesAnEmptyFeederAsNone) {
    RecordingDriver driver;
    driver.Reply({0x01});
    EXPECT_TRUE(driver.GetReadPaperCheck());
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, 0x8B, 0, 0, 0, 0, 0, 1, 0}));
    driver.Fail(kNoPaper);
    EXPECT_FALSE(driver.GetReadPaperCheck());
    driver.Fail(kJam);
    EXPECT_THROW(driver.GetReadPaperCheck(), int);

    RecordingDriver none;
    none.NoDevice();
    EXPECT_FALSE(none.GetReadPaperCheck());
    qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_CONTROL ? SHORT(0x8000) : 0; });
    EXPECT_TRUE(none.GetReadPaperCheck());
    qx::SetKeyStateFn(nullptr);
}

// ---- small queries ----

TEST(Diagnostics, TheHardwareErrorNumberOrTheCommandsCode) {
    RecordingDriver driver;
    driver.Reply({0x80, 0, 0, 4, 0, 0, 0x01, 0x21});
    EXPECT_EQ(driver.ReceiveDiagnosticResults(), 0x121);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x1C, 0, 0, 0, 0x08, 0}));
    driver.Fail(kJam);
    EXPECT_EQ(driver.ReceiveDiagnosticResults(), kJam);
}

TEST(Diagnostics, WithoutTheErrorLibraryTheTextIsFormatted) {
    RecordingDriver driver;
    char text[256];
    EXPECT_EQ(model::GetHardwareErrorText(driver, 0x21, text), 29);
    EXPECT_STREQ(text, "Scanner hardware problem: 021");
    EXPECT_EQ(model::GetHardwareErrorText(driver, 0x21, nullptr), 30);
    model::GetHardwareErrorText(driver, 0x1ABC, text);
    EXPECT_STREQ(text, "Scanner hardware problem: 1ABC");
}

TEST(ColorMode, TheCurrentSidesAnswerAndAnEmptyFeederIsBinary) {
    RecordingDriver driver;
    driver.Reply({0, 0, 0, 0, 1, 0, 0, 0});
    driver.pM->m_bVlm_Front = true;
    EXPECT_FALSE(driver.GetColorMode());
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x28, 0, 0xA0, 0, 0, 0, 0, 0, 0x08, 0}));
    driver.Reply({0, 0, 0, 0, 1, 0, 0, 0});
    driver.pM->m_bVlm_Front = false;
    EXPECT_TRUE(driver.GetColorMode());
    driver.Fail(kNoPaper);
    EXPECT_FALSE(driver.GetColorMode());
}

TEST(VendorVersion, TextsAndTheMadeUpOnes) {
    RecordingDriver driver;
    Bytes answer(24, 0);
    std::memcpy(answer.data(), "ABCDEFGHIJKLMNOP", 16);
    std::memcpy(answer.data() + 16, "V1.0", 4);
    driver.Reply(answer);
    char vendor[17], version[9];
    driver.GetVendorVersion(0x123, vendor, version);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0xFF, 0, 0xCF, 0, 0x01, 0x23, 0, 0, 24, 0}));
    EXPECT_STREQ(vendor, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(version, "V1.0");
    RecordingDriver none;
    none.NoDevice();
    none.GetVendorVersion(0, vendor, version);
    EXPECT_STREQ(vendor, "VELMO");
    EXPECT_STREQ(version, "SIMULATE");
}

TEST(CommonDefaults, NoSizeCheckAndNoMargins) {
    RecordingDriver driver;
    for (std::int32_t& margin : driver.pM->m_PageMargins) margin = 5;
    EXPECT_FALSE(driver.CheckSize(1, 2, 3));
    driver.ReadAmountOfMargin();
    for (std::int32_t margin : driver.pM->m_PageMargins) EXPECT_EQ(margin, 0);
    EXPECT_TRUE(driver.sent.empty());
}

// ---- command statistics ----

TEST(Statistics, EntriesKeepTheOrderOfTheirLengths) {
    model::ScsiCommandStatistics statistics(true);
    for (std::uint32_t length : {65536u, 4096u, 65536u, 65536u}) {
        statistics.StartTimer();
        statistics.Record(length);
    }
    statistics.Record(4096);  // not timed
    ASSERT_EQ(statistics.GetCount(), 2);
    std::uint32_t length = 0;
    std::int32_t commands = 0;
    statistics.GetEntry(0, &length, &commands);
    EXPECT_EQ(length, 65536u);
    EXPECT_EQ(commands, 3);
    statistics.GetEntry(1, &length, &commands);
    EXPECT_EQ(length, 4096u);
    EXPECT_EQ(commands, 1);
    length = 7;
    EXPECT_EQ(statistics.GetEntry(2, &length, &commands), 0);
    EXPECT_EQ(length, 7u);
    statistics.Clear();
    EXPECT_EQ(statistics.GetCount(), 0);
}

TEST(Statistics, TheReportGivesTimeAndRate) {
    // Ten commands of 65536 bytes that together took one second.
    model::ScsiCommandStatistics statistics(true);
    for (int i = 0; i < 10; ++i) {
        statistics.StartTimer();
        statistics.Record(65536);
    }
    const std::int64_t total = statistics.GetEntry(0, nullptr, nullptr);
    ASSERT_GT(total, 0);
    const std::string text = model::FormatCommandStatistics(statistics, total);
    EXPECT_EQ(text, "65536 bytes x 10: total 1000 ms: 640.000000 KB/s\r\n");
}

TEST(Statistics, SwitchedOffNoBoxIsShown) {
    int boxes = 0;
    qx::SetMessageBoxFn([&](HWND, const wchar_t*, const wchar_t*, UINT) {
        ++boxes;
        return IDOK;
    });
    RecordingDriver driver;
    driver.ShowCommandStatistics(nullptr);
    qx::SetMessageBoxFn(nullptr);
    EXPECT_EQ(boxes, 0);
}

}  // namespace
