#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(BatchPartition, IsOfferedOnlyWithAFeedingMethod) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_ManualFeedEx.SetLong(0, 0);
    for (sdk::SDKTagBaseC* tag : {static_cast<sdk::SDKTagBaseC*>(&t.m_TagBatchPartition),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_AutoNewFile),
                                  static_cast<sdk::SDKTagBaseC*>(&t.m_TagBatchPartitionEx)}) {
        EXPECT_FALSE(tag->IsEnabled()) << tag->GetName();
        tag->SetLong(0, 1);
        EXPECT_EQ(tag->GetLong(0), 0) << tag->GetName();
    }
    t.m_ManualFeedEx.SetLong(0, 3);
    EXPECT_EQ(Items(t.m_TagBatchPartition), (List{0, 1, 2}));
    EXPECT_EQ(t.m_TagBatchPartition.GetChoiceString(2, 0), "Panel");
}

TEST(BatchPartition, APartitionEjectsTheSeparatorAndNoneEndsIt) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ManualFeedEx.SetLong(0, 3);
    t.m_DetectJobSep.SetLong(0, 0);
    t.m_TagBatchPartition.SetLong(0, 1);
    EXPECT_EQ(t.m_DetectJobSep.GetLong(0), 2);
    t.m_TagBatchPartition.SetLong(0, 0);
    EXPECT_EQ(t.m_DetectJobSep.GetLong(0), 0);
    // Without a partition, job separation falls back to off.
    t.m_DetectJobSep.SetLong(0, 2);
    EXPECT_EQ(t.m_DetectJobSep.GetLong(0), 0);
    t.m_TagBatchPartitionEx.SetLong(0, 0x10002);
    EXPECT_EQ(t.m_TagBatchPartition.GetLong(0), 2);
    EXPECT_EQ(t.m_TagBatchPartitionEx.GetLong(0), 2);
    EXPECT_EQ(t.m_TagBatchPartitionEx.GetChoiceString(2, 0), "Panel");
    // While the partition is not offered, job separation stays.
    t.m_ManualFeedEx.SetLong(0, 0);
    t.m_DetectJobSep.SetLong(0, 0);
    t.m_DetectJobSep.SetLong(0, 2);
    EXPECT_EQ(t.m_DetectJobSep.GetLong(0), 2);
}

TEST(JobSeparation, EachItemReadsTheTextOfItsValue) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    ASSERT_EQ(Items(t.m_DetectJobSep), (List{0, 2}));
    EXPECT_EQ(t.m_DetectJobSep.GetChoiceString(0, 0), "Off");
    EXPECT_EQ(t.m_DetectJobSep.GetChoiceString(1, 0), "Eject Separator");
    EXPECT_EQ(t.m_DetectJobSep.GetChoiceString(2, 0), "Bad Value");
}

TEST(ScanWait, IsOfferedInAutomaticFeedingOnly) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ManualFeedEx.SetLong(0, 2);
    EXPECT_FALSE(t.m_TagScanWait.IsEnabled());
    t.m_ManualFeedEx.SetLong(0, 3);
    ASSERT_TRUE(t.m_TagScanWait.IsEnabled());
    EXPECT_TRUE(t.m_TagScanWaitDlg.IsEnabled());
    t.m_TagScanWaitDlg.SetLong(0, 75);
    EXPECT_EQ(t.m_TagScanWait.GetLong(0), 60);
    EXPECT_EQ(t.m_TagScanWait.GetChoiceString(5, 0), "5 sec");
}

TEST(PageCounters, ReadTheValueLastSetOnEveryThreadAndSpanTheWholeRange) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_TagScannedPageCount.SetLong(0, 10);
    rig.Driver().SetScanCopyActive(true);
    EXPECT_EQ(t.m_TagScannedPageCount.GetLong(0), 10);
    rig.Driver().SetScanCopyActive(false);
    t.m_TagFeedCount.SetLong(0, 2147483647);
    EXPECT_EQ(t.m_TagFeedCount.GetLong(0), 2147483647);
    EXPECT_EQ(t.m_TagFeedCount.GetChoice()->GetLong(0xFFFE), 2147483647);
}
