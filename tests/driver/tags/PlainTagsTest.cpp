#include <gtest/gtest.h>

#include <cstdint>

#include "TagRig.h"
#include "sdk/Isis.h"

using namespace tagtest;
using host::IsisHost;

namespace {

struct Host {
    IsisHost& host;
    std::int32_t Long(std::uint32_t message, std::uint16_t id, std::uint16_t high = 0) {
        std::int32_t value = 0;
        EXPECT_EQ(host.Send(message, id | (high << 16), reinterpret_cast<std::intptr_t>(&value)),
                  0);
        return value;
    }
    std::int32_t Count(std::uint16_t id) {
        std::uint16_t count = 0;
        EXPECT_EQ(
            host.Send(sdk::PIX_DRV_GET_CHOICE_COUNT, id, reinterpret_cast<std::intptr_t>(&count)),
            0);
        return count;
    }
};

}  // namespace

TEST(PlainTags, OfferTheirListsAndRangesWithDefaults) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    Host h{rig.host};
    struct Case {
        std::uint16_t id;
        std::int32_t def, count, first, last;
    };
    const Case cases[] = {
        {5440, 0, 2, 0, 1},                    // TagBlankSkip
        {5319, 0, 2, 0, 1},                    // DetectDoubleFeedLength
        {1881, 0, 3, 0, 2},                    // FeederJamless
        {5284, 1, 1, 1, 1},                    // FeederPauseType
        {1295, 0, 2, 0, 1},                    // Gamma
        {1841, 1, 5, 0, 4},                    // RecognizedAngle
        {1821, 0, 2, 0, 2},                    // CropDetect
        {1711, 0, 1, 0, 0},                    // SubWindowCount
        {1829, 0, 0x7FFFFFFF, 0, 0x7FFFFFFF},  // TagScannedPageCount
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(h.Long(sdk::PIX_DRV_GET_LONG_DEFAULT, c.id), c.def);
        EXPECT_EQ(h.Long(sdk::PIX_DRV_GET_LONG, c.id), c.def);  // the start set every default
        if (c.count <= 0xFFFF) {
            EXPECT_EQ(h.Count(c.id), c.count);
        }
        EXPECT_EQ(h.Long(sdk::PIX_DRV_GET_CHOICE_LONG, c.id, 0xFFFF), c.first);
        EXPECT_EQ(h.Long(sdk::PIX_DRV_GET_CHOICE_LONG, c.id, 0xFFFE), c.last);
    }
}

TEST(PlainTags, ReadBackValidatedAndShowTheirItemTexts) {
    Rig rig;
    Host h{rig.host};
    // Values are checked on reading: an outside value reads as the default, or clamped and
    // rounded to the step.
    struct Case {
        std::uint16_t id;
        std::int32_t set, read;
    };
    const Case cases[] = {
        {1881, 2, 2},
        {1881, 5, 0},
        {1829, 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rig.host.SetLong(c.id, c.set), 0);
        EXPECT_EQ(h.Long(sdk::PIX_DRV_GET_LONG, c.id), c.read);
    }
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_Gamma.GetChoiceString(1, 0), "Custom");
    EXPECT_EQ(t.m_ColorEffectTitle.GetChoiceString(0, 0), "Drop-out color");
    EXPECT_EQ(t.m_FeederJamless.GetChoiceString(2, 0), "2");
}
