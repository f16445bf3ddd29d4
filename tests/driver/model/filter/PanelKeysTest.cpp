// The panel keys during a scan: stop and start requests, and where a batch separation begins.

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "../commands/RecordingDriver.h"

namespace {

using testing_commands::RecordingDriver;

constexpr int kNoPage = -4401;
constexpr int kCancel = -4526;
constexpr std::uint16_t kDetectJobSep = 1447;
constexpr std::uint16_t kTagBatchPartition = 1803;

/// A driver whose operation panel answers scripted keys and whose stop is recorded.
class PanelDriver : public RecordingDriver {
public:
    std::uint32_t keys = 0;
    std::optional<std::uint32_t> stopped;
    std::uint32_t ReadPanelKeys(std::uint32_t) override { return keys; }
    void ScanStop(std::uint32_t flags) override { stopped = flags; }
    void Set(std::uint16_t id, std::int32_t value) {
        sdk::SDKTagBaseC* tag = FindTagByID(id);
        ASSERT_NE(tag, nullptr) << id;
        // The stored value itself: the tag's own checks ask for capabilities of a model.
        auto* stored = dynamic_cast<sdk::SDKTagLongC*>(tag);
        ASSERT_NE(stored, nullptr) << id;
        stored->SetLongCheck(0, value);
    }
};

int Thrown(const std::function<void()>& run) {
    try {
        run();
    } catch (int code) {
        return code;
    }
    return 0;
}

TEST(PanelStopKey, StopsTheScanOrEndsTheWaitForPaper) {
    {
        PanelDriver driver;
        driver.pM->m_bInScanPages = true;
        driver.pM->m_dwScanFlags = 0x55;
        driver.keys = 0x20000 | 0x10000;
        driver.CheckPanelStopKey(3);
        EXPECT_EQ(driver.stopped, 0x55u);
        EXPECT_FALSE(driver.pM->m_bStopRequest);
        EXPECT_TRUE(driver.pM->m_bStartKey);
    }
    {
        PanelDriver driver;
        driver.pM->m_bInScanPages = true;
        driver.m_bCancel = true;
        driver.keys = 0x20000;
        EXPECT_EQ(Thrown([&] { driver.CheckPanelStopKey(3); }), kCancel);
        EXPECT_FALSE(driver.stopped.has_value());
    }
    {
        // Outside a scan only the wait for paper acts on the request; others leave it set.
        PanelDriver driver;
        driver.keys = 0x20000;
        driver.CheckPanelStopKey(5);
        EXPECT_TRUE(driver.pM->m_bStopRequest);
        EXPECT_EQ(Thrown([&] { driver.CheckPanelStopKey(2); }), kNoPage);
        EXPECT_FALSE(driver.pM->m_bStopRequest);
    }
    {
        // One side of a page still being processed: the keys are not polled.
        PanelDriver driver;
        driver.pM->m_PageSidesPending.SetFirstOnly();
        driver.keys = 0x20000;
        driver.CheckPanelStopKey(5);
        EXPECT_FALSE(driver.pM->m_bStopRequest);
    }
}

TEST(BatchSeparation, ThePartitionSettingOrTheKeyDecidesWhere) {
    const struct {
        std::int32_t partition, detect;
        std::uint32_t keys;
        bool twainLastPage;
        bool result;
        std::int32_t separation, kind;
    } cases[] = {
        {1, 0, 0, false, false, 2, 0},        // this page, but job separation is off
        {1, 2, 0, false, true, 2, 2},         // this page, a job separation by the setting
        {2, 2, 0x40000, false, true, 1, 1},   // the key: at the next page
        {2, 0, 0x40000, false, false, 2, 0},  // the key without job separation: this page
        {2, 2, 0x40000, true, false, 2, 0},   // a TWAIN host's last allowed page
        {2, 2, 0, false, false, 0, 0},        // nothing asked
    };
    for (const auto& c : cases) {
        PanelDriver driver;
        const sdk::SDKTagModelC::AllTagsScope all(driver);  // the tags work without a model
        driver.Set(kTagBatchPartition, c.partition);
        driver.Set(kDetectJobSep, c.detect);
        if (c.twainLastPage) {
            driver.pM->m_bTwainHost = true;
            driver.pM->m_lScanAheadMaxPages = 1;
        }
        std::uint32_t keys = c.keys;
        EXPECT_EQ(driver.CheckBatchSeparation(&keys), c.result) << c.partition << c.keys;
        EXPECT_EQ(driver.pM->m_ScannerSeparation, c.separation) << c.partition << c.keys;
        EXPECT_EQ(driver.pM->m_lJobSepSource, c.kind) << c.partition << c.keys;
        if (c.partition != 1) {
            EXPECT_EQ(keys, c.keys);
        }
    }
    PanelDriver driver;
    EXPECT_FALSE(driver.CheckBatchSeparation(nullptr));
}

}  // namespace
