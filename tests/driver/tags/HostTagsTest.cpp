#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(HostTags, OfferTheToolkitsFixedAnswersAndTheModelsTimeLimit) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    struct Case {
        sdk::SDKTagBaseC& tag;
        std::int32_t set, reads;
    };
    const Case cases[] = {
        {t.m_Bufsize, 100, 8192},
        {t.m_Bell, 1, 0},
        {t.m_UseOldAffects, 5, 1},
        {t.m_MaxTime, 3, rig.Driver().m_members.m_lMaxTime},
    };
    for (const Case& c : cases) {
        c.tag.SetLong(0, c.set);
        EXPECT_EQ(c.tag.GetLong(0), c.reads) << c.tag.GetName();
    }
    t.m_PreviewSpeed.SetLong(0, 0);
    EXPECT_EQ(t.m_PreviewResolution.GetRational(0), sdk::SDKRatC(0));
    EXPECT_EQ(t.m_PreviewMode.GetLong(0), 0);
    t.m_PreviewSpeed.SetLong(0, 1);
    EXPECT_EQ(t.m_PreviewResolution.GetChoice()->GetCount(), 1);
    EXPECT_EQ(t.m_PreviewSpeed.GetChoiceString(0, 0), "Normal");
    EXPECT_EQ(t.m_PreviewSpeed.GetChoiceString(1, 0), "Fast");
    t.m_PreviewCallback.SetLong(0, 1234);
    t.m_PreviewCallback.SetDefault();
    EXPECT_EQ(t.m_PreviewCallback.GetLong(0), 1234);
}
