// The device records that a driver asks for once and keeps for the whole process: the standard
// INQUIRY and the vendor capability page. Each program is a process of its own, so these tests
// stand apart from the others, which read the same records in passing.

#include <gtest/gtest.h>

#include <cstring>

#include "RecordingDriver.h"
#include "model/Layouts.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

constexpr int kJam = -4426;

TEST(Identification, TheStandardInquiryIsAskedOncePerProcess) {
    Bytes answer(36, ' ');
    answer[0] = 6;
    const char* vendor = "VE";
    std::memcpy(answer.data() + 8, vendor, 2);
    std::memcpy(answer.data() + 32, "0.02", 4);
    {
        RecordingDriver first;
        first.Fail(kJam);
        EXPECT_THROW(first.InquiryStandard(), int);
        first.Reply(answer);
        char v[32], p[32], r[32];
        first.GetInquiryStrings(v, p, r);
        EXPECT_STREQ(v, "VE");
        EXPECT_STREQ(p, "");
        EXPECT_STREQ(r, "0.02");
        EXPECT_EQ(first.sent.size(), 2u);
    }
    RecordingDriver second;
    EXPECT_EQ(second.InquiryStandard()[0], 6);
    EXPECT_TRUE(second.sent.empty());
    RecordingDriver unstarted;
    unstarted.m_bStarted = false;
    char untouched[32] = "keep";
    unstarted.GetInquiryStrings(untouched, nullptr, nullptr);
    EXPECT_STREQ(untouched, "keep");
}

Bytes CapabilityPage(std::uint8_t function) {
    Bytes page(30, 0);
    page[5] = 0x04, page[6] = 0xB0;  // basic X 1200
    page[7] = 0x04, page[8] = 0xB0;
    page[9] = 0x21;                                                // steps X 2, Y 1
    page[20] = 0, page[21] = 0, page[22] = 0x27, page[23] = 0x60;  // width 10080
    page[28] = function;
    page[29] = 7;
    return page;
}

// One process-wide record: the steps below depend on each other.
TEST(Capabilities, TheRecordIsReadOnceAfterTheStartAndKeptForTheProcess) {
    RecordingDriver unstarted;
    unstarted.m_bStarted = false;
    model::InquiryInfo before;
    unstarted.Inquiry(&before);
    EXPECT_TRUE(unstarted.sent.empty());
    EXPECT_EQ(before.basicXResolution, 0);

    RecordingDriver driver;
    driver.Reply(CapabilityPage(0x10));
    model::InquiryInfo first;
    driver.Inquiry(&first);
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x12, 0x01, 0xF0, 0, 0x1E, 0}));
    EXPECT_EQ(first.basicXResolution, 1200);
    EXPECT_EQ(first.xResolutionStep, 2);
    EXPECT_EQ(first.yResolutionStep, 1);
    EXPECT_EQ(first.windowWidth, 10080u);
    EXPECT_EQ(first.installedOptions, 7);
    EXPECT_EQ(first.functionFlag, 1u);

    model::InquiryInfo again;
    RecordingDriver other;
    other.Inquiry(&again);
    EXPECT_TRUE(other.sent.empty());
    EXPECT_EQ(std::memcmp(&first, &again, sizeof first), 0);
    EXPECT_EQ(other.CheckInquiryResolution(1200), 10080);

    // A later answer without the function bit leaves the flag set.
    other.Reply(CapabilityPage(0));
    other.Inquiry(&again, true);
    EXPECT_EQ(again.functionFlag, 1u);

    // Not started, a refresh asks nothing and keeps what was read.
    unstarted.Inquiry(&again, true);
    EXPECT_EQ(again.basicXResolution, 1200);

    // Without a device: the model's largest page at 600 dpi.
    RecordingDriver none;
    none.NoDevice();
    none.m_Caps.m_Geometry.m_MaxWidth = sdk::SDKRatC(17, 2);
    none.m_Caps.m_Geometry.m_MaxLength = sdk::SDKRatC(14, 1);
    model::InquiryInfo simulated;
    none.Inquiry(&simulated, true);
    EXPECT_EQ(simulated.basicXResolution, 600);
    EXPECT_EQ(simulated.basicYResolution, 600);
    EXPECT_EQ(simulated.windowWidth, 5100u);
    EXPECT_EQ(simulated.windowLength, 8400u);
    EXPECT_EQ(simulated.installedOptions, 255);
}

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new testing_commands::RecordingDriver; }
