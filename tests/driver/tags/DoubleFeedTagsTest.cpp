#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(DoubleFeed, TheSensorMaskAndZonesFollowTheUltrasonicSensors) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_FALSE(t.m_DetectDoubleFeedPosition.IsEnabled());
    EXPECT_FALSE(t.m_DetectDoubleFeedIndifferentStartPositionY_Left.IsEnabled());
    rig.Driver().m_members.m_bDetectDoubleFeedUltrasonicAvailable = true;
    t.m_DetectDoubleFeedUltrasonic.SetLong(0, 1);
    t.m_DetectDoubleFeedPosition.SetLong(0, 5);
    struct Case {
        sdk::SDKTagBaseC& tag;
        bool enabled;
    };
    const Case cases[] = {
        {t.m_DetectDoubleFeedIndifferentStartPositionY_Left, true},
        {t.m_DetectDoubleFeedIndifferentEndPositionY_Left, true},
        {t.m_DetectDoubleFeedIndifferentStartPositionY_Center, false},
        {t.m_DetectDoubleFeedIndifferentEndPositionY_Center, false},
        {t.m_DetectDoubleFeedIndifferentStartPositionY_Right, true},
        {t.m_DetectDoubleFeedIndifferentEndPositionY_Right, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.tag.IsEnabled(), c.enabled) << c.tag.GetName();
        c.tag.SetLong(0, 40);
        EXPECT_EQ(c.tag.GetLong(0), 0) << c.tag.GetName();  // the zones' range is 0 .. 0
    }
}

TEST(DoubleFeed, AChangeTellsThePreferenceOnceAndTheDocumentQueryAsksTheScanner) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_UserPreference.SetAscii("");
    t.m_DetectDoubleFeedLength.SetLong(0, 1);
    EXPECT_EQ(t.m_DetectDoubleFeedLength.GetLong(0), 1);
    TagTestDriverC& d = rig.Driver();
    EXPECT_EQ(t.m_DocumentDetected.GetLong(0), 1);
    d.m_lObjectPositionError = -4401;
    EXPECT_EQ(t.m_DocumentDetected.GetLong(0), 0);
    EXPECT_EQ(d.m_positions, (std::vector<std::int32_t>{1, 1}));
    EXPECT_FALSE(t.m_DocumentDetected.IsSaved());
}
