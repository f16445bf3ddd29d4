// The stop request: a panel stop seen outside a scan, or a cancel seen while the blank test reads
// its page, is kept as a request that ends the blank test, the next batch start or the next page
// load with "no page".

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FlowDriver.h"
#include "model/PageImageBuffer.h"
#include "tags/ModelTags.h"

namespace {

constexpr int kNoPage = -4401;
constexpr std::uint32_t kStopKey = 0x20000;
constexpr std::int32_t kBatchStart = 1, kPageLoaded = 2, kPageStart = 3, kSeparationCheck = 5;

/// A driver whose operation panel answers scripted keys and whose blank test reads nothing.
class StopDriver : public testing_flow::FlowDriver {
public:
    std::uint32_t keys = 0;
    std::vector<std::string> log;
    std::uint32_t ReadPanelKeys(std::uint32_t) override { return std::exchange(keys, 0); }
    void ScanStop(std::uint32_t) override { log.push_back("ScanStop"); }
    bool ReScanDispatch(vlm::filter::CFilterParams*, std::int32_t code, bool) override {
        log.push_back("ReScanDispatch " + std::to_string(code));
        return true;
    }
    tags::DriverTags& T() { return *m_pTags; }
};

int Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

/// Without scan-ahead, with a time limit of a minute after the last page, just now.
void RightAfterAPage(StopDriver& driver) {
    driver.T().m_ScanAhead.UserSetLong(0, 0);
    driver.T().m_MaxTime.UserSetLong(0, 600);
    driver.pM->m_dwLastPageTick = ::GetTickCount();
}

TEST(StopRequest, APanelStopOutsideAScanEndsTheNextPageLoadOrBatchStart) {
    for (const std::int32_t next : {kBatchStart, kPageLoaded}) {
        StopDriver driver;
        RightAfterAPage(driver);
        driver.keys = kStopKey;
        driver.CheckPanelStopKey(kSeparationCheck);  // a page's end, after the scan loop
        EXPECT_TRUE(driver.log.empty()) << "no scan runs that a stop could end";
        EXPECT_EQ(Thrown([&] { driver.CheckNoPageAfterStop(next); }), kNoPage) << next;
        EXPECT_FALSE(driver.pM->m_bStopRequest) << "the request is spent";
        EXPECT_FALSE(driver.CheckNoPageAfterStop(next)) << next;
    }
}

TEST(StopRequest, ACancelOutsideThePaperWaitBecomesTheRequest) {
    const struct {
        std::int32_t reason;
        bool cancel, request;
    } cases[] = {{kBatchStart, true, true},
                 {kPageStart, true, true},
                 {-1, true, true},
                 {kPageLoaded, true, false},  // the paper wait has its own end
                 {kBatchStart, false, false}};
    for (const auto& c : cases) {
        StopDriver driver;
        RightAfterAPage(driver);
        driver.m_bCancel = c.cancel;
        driver.SetStopRequest(c.reason);
        EXPECT_EQ(driver.pM->m_bStopRequest, c.request) << c.reason << c.cancel;
        EXPECT_FALSE(driver.pM->m_bStopKey) << "the stop key is the panel read's own";
        EXPECT_EQ(Thrown([&] { driver.CheckNoPageAfterStop(kBatchStart); }),
                  c.request ? kNoPage : 0)
            << c.reason << c.cancel;
    }
}

TEST(StopRequest, APanelStopAtTheBlankTestEndsItWithNoPageAndStopsTheBatch) {
    StopDriver driver;
    vlm::filter::CFilterParams* list = nullptr;
    model::PageImageBufferC test;
    driver.keys = kStopKey;
    EXPECT_EQ(Thrown([&] { driver.ObtainBlankTestPage(kPageStart, list, &test); }), kNoPage);
    EXPECT_TRUE(driver.pM->m_bStopKey) << "the batch ends before the next page";
    EXPECT_EQ(driver.log, std::vector<std::string>{}) << "no page was read for the test";
}

}  // namespace
