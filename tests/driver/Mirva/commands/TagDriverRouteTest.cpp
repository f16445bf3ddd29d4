// The tags reach the scanner through the interface that the model driver implements: each device
// operation they call lands on the driver's own command, not on a stand-in.

#include "Rig.h"
#include "tags/ModelTags.h"
#include "tags/TagDriver.h"

namespace {

class TagRoute : public rig::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        driver.m_bStarted = true;
        driver.sent.clear();
    }
    tags::ModelTagDriverI& Tags() { return driver; }
    /// The first command sent: a READ of the service data is 0x28 with data type 0x8C.
    bool FirstReadsServiceData() const {
        if (driver.sent.empty() || driver.sent.front().cdb.size() < 3) return false;
        const rig::Bytes& cdb = driver.sent.front().cdb;
        return cdb[0] == 0x28 && cdb[2] == 0x8C;
    }
};

TEST_F(TagRoute, ServiceDataIsReadAndWrittenByTheDriversCommands) {
    model::ServiceDataValues values;
    driver.replies.push_back(rig::Bytes(128, 0));
    EXPECT_EQ(Tags().ReadServiceData(&values), 1);
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_TRUE(FirstReadsServiceData());

    driver.sent.clear();
    values.paperSupply = 1234;
    EXPECT_EQ(Tags().SendServiceData(&values), 1);
    ASSERT_EQ(driver.sent.size(), 2u);  // the block is refreshed, then written
    EXPECT_TRUE(FirstReadsServiceData());
    EXPECT_FALSE(driver.sent[1].data.empty());

    driver.sent.clear();
    driver.failAt = 0;
    EXPECT_EQ(Tags().ReadServiceData(&values), 0);
}

TEST_F(TagRoute, PanelOperationsAreTheDriversOwn) {
    EXPECT_EQ(Tags().SwapPanelCounter(5), 0);
    EXPECT_EQ(driver.sent.size(), 2u);  // the panel record read, then sent back

    driver.sent.clear();
    driver.failAt = 0;
    model::PanelKeyState record;
    EXPECT_THROW(Tags().GetReadPanel(&record), int);  // the device's error reaches the tag

    driver.sent.clear();
    driver.failAt = -1;
    EXPECT_EQ(Tags().GetReadPanel(&record), &record);
    EXPECT_EQ(driver.sent.size(), 1u);

    driver.sent.clear();
    Tags().ReadPanelKeys(0);
    EXPECT_EQ(driver.sent.size(), 1u);
}

TEST_F(TagRoute, TheInquiryRecordIsTheDriversOverride) {
    const model::InquiryInfo* record = Tags().Inquiry(nullptr, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->windowWidth, 5104);
}

// The feeder's limits are the scanner's largest page with this model's over-scan margin of
// 10 mm at each end of its length, not the page limits the framework keeps for the page size.
TEST_F(TagRoute, TheFeederLimitsAreTheModelsLargestPageWithItsOverscan) {
    sdk::SDKPageGeometry& limits = driver.m_Caps.m_Geometry;
    limits.m_MaxWidth = limits.m_MaxLength = sdk::SDKRatC(4);
    tags::DriverTags& t = Tags().ModelTags();
    // The inquiry's window: 5104 / 600 in (216.07 mm) by 8400 / 600 in (355.6 mm, 375.6 with
    // the margins).
    EXPECT_EQ(t.m_FeederMaxWidth.GetLong(0), 217);
    EXPECT_EQ(t.m_FeederMaxLength.GetLong(0), 376);
}

}  // namespace
