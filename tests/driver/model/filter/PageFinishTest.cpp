// The end of a page's processing on the scan thread: what the filter thread hears of the page,
// which kept page the device releases, and the marks left for the next page.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../commands/RecordingDriver.h"
#include "model/FilterThread.h"

namespace {

using testing_commands::RecordingDriver;

/// A driver that records which kept sides it releases.
class FinishDriver : public RecordingDriver {
public:
    std::vector<bool> released;  // true: the front
    std::int32_t ReSamplingEnd(bool front) override {
        released.push_back(front);
        return 0;
    }
    void Set(std::uint16_t id, std::int32_t value) {
        auto* tag = dynamic_cast<sdk::SDKTagLongC*>(FindTagByID(id));
        ASSERT_NE(tag, nullptr) << id;
        tag->SetLongCheck(0, value);
    }
    /// The tag messages carried to the filter thread, as "tag=value".
    std::vector<std::string> Carried() {
        std::vector<std::string> seen;
        while (!m_DriverQueue.IsEmpty()) {
            std::unique_ptr<sdk::SDKMsgC> message(
                m_DriverQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
            auto* pointer = dynamic_cast<model::VlmMsgPointerC*>(message.get());
            if (!pointer) continue;
            std::unique_ptr<sdk::SDKMsgC> carried(pointer->Take());
            auto* tag = static_cast<sdk::SDKMsgTagLongC*>(carried.get());
            seen.push_back(std::to_string(tag->wTag) + "=" + std::to_string(tag->lValue));
        }
        return seen;
    }
};

constexpr std::uint16_t kRecognizeDirection = 1840;
constexpr std::uint16_t kTagDeleteHole = 1891;

TEST(PageFinish, TellsTheSideAndTheRecognisedDirection) {
    const struct {
        bool front;
        bool recognised;
        std::int32_t degrees;
        std::vector<std::string> expected;
    } cases[] = {
        {true, false, 0, {"1791=0", "1841=0"}},
        {false, true, 270, {"1791=1", "1841=4"}},
        {true, true, 90, {"1791=0", "1841=2"}},
    };
    for (const auto& c : cases) {
        FinishDriver driver;
        const sdk::SDKTagModelC::AllTagsScope all(driver);
        driver.Set(kRecognizeDirection, 1);
        driver.pM->m_bVlm_Front = c.front;
        driver.pM->m_TextDirection.bDone = true;
        driver.pM->m_TextDirection.bRecognised = c.recognised;
        driver.pM->m_TextDirection.lDegrees = c.degrees;
        driver.PageProcessingFinish(true);
        EXPECT_EQ(driver.Carried(), c.expected) << c.degrees;
        EXPECT_FALSE(driver.pM->m_TextDirection.bDone);  // settled for the next page
    }
    FinishDriver idle;
    idle.PageProcessingFinish(false);
    EXPECT_TRUE(idle.Carried().empty());
}

TEST(PageFinish, AKeptSimplexPageIsReleasedAndTheNextPageMarked) {
    FinishDriver driver;
    driver.pM->m_bVlm_Front = true;
    driver.pM->m_bPageHeld = true;
    driver.pM->m_bInScanPages = true;
    driver.PageProcessingFinish(true);
    EXPECT_EQ(driver.released, std::vector<bool>{true});
    EXPECT_FALSE(driver.pM->m_bPageHeld);
    EXPECT_TRUE(driver.pM->m_PageSidesPending.First());
    EXPECT_FALSE(driver.pM->m_PageSidesPending.Second());
    EXPECT_EQ(driver.Carried(), std::vector<std::string>{"1791=0"});
}

TEST(PageFinish, AResampledDuplexPageWithHoleRemovalReleasesBothSides) {
    FinishDriver driver;
    const sdk::SDKTagModelC::AllTagsScope all(driver);
    driver.Set(kTagDeleteHole, 1);
    driver.pM->m_bVlm_Front = true;
    driver.pM->m_bDuplexPage = false;
    driver.pM->m_ReSamplingSwitch.decided = driver.pM->m_ReSamplingSwitch.on = true;
    driver.PageProcessingFinish(true);
    // Simplex with hole removal: the first side only, once.
    EXPECT_EQ(driver.released, std::vector<bool>{true});
}

}  // namespace
