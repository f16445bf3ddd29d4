// The scan loop, batch separation and the filter threads, through a started test driver whose scan
// events follow a script. ScanPages runs on the test's thread and its messages are read back from
// the page queue; the filter threads run as a host sees them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "sdk/engine/FiltMini.h"

using namespace sdk;
using namespace sdktest;
using namespace enginetest;
using host::IsisHost;
using host::Page;
using host::PageEnd;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new ScriptedDriver; }

TEST(ScanLoop, DuplexDeliversFrontThenBackAndRoundsAnOddCountUp) {
    LoopRig r;
    r.d.ScanType().SetLong(0, 4);
    EXPECT_EQ(r.Scan(3), 1);
    EXPECT_EQ(r.d.page, 4);
    // Front is window 1 (sent as 0), back -1.
    EXPECT_EQ(r.Queued(), "S D1 W T1690=-1 N S D2 W T1690=0 N S D3 W T1690=-1 N S D4 W T1690=0");
    EXPECT_EQ(r.Log().find("BatchStart PageStart ForwardTags Read PageFinish"), 0u);
    EXPECT_NE(r.Log().rfind("PageFinish BatchFinish"), std::string::npos);
}

TEST(ScanLoop, ACancelFinishesThePageAndEndsInCancel) {
    LoopRig r;
    r.d.hook = [&](const char* event, int) {
        if (std::string(event) == "Read") r.d.SetScanCancel();
    };
    EXPECT_EQ(r.Scan(-1), PIX_ERR_CANCEL);
    EXPECT_EQ(r.d.page, 1);  // no stop support: it ends at the sheet's boundary
    EXPECT_EQ(r.Log(), "BatchStart PageStart ForwardTags Read PageFinish BatchFinish");
    // The next batch scans.
    r.d.hook = nullptr;
    r.d.page = 0;
    r.Queued();
    EXPECT_EQ(r.Scan(2), 1);
    EXPECT_EQ(r.d.page, 2);
}

TEST(ScanLoop, AStopWithPagesStillDueEndsInNoPage) {
    LoopRig r;
    r.d.hook = [&](const char* event, int) {
        if (std::string(event) == "PageFinish") r.d.SetScanStop();
    };
    EXPECT_EQ(r.Scan(5), PIX_ERR_NOPAGE);
    EXPECT_EQ(r.d.page, 1);
}

TEST(ScanLoop, BackThenFrontStopsOnlyAfterTheFrontOfTheSheet) {
    // Back then front: the sheet's back is window -1 and its front window 1; the sheet ends with
    // its front. A stop asked for on a scanner that cannot stop takes effect at a sheet's end.
    LoopRig r;
    r.d.ScanType().SetLong(0, 5);
    r.d.hook = [&](const char* event, int page) {
        if (std::string(event) == "PageFinish" && page == 1) r.d.SetScanStop();
    };
    EXPECT_EQ(r.Scan(6), PIX_ERR_NOPAGE);
    EXPECT_EQ(r.d.page, 2);
    EXPECT_EQ(r.Queued(), "S D1 W T1690=0 N S D2 W T1690=-1 N");
}

TEST(ScanLoop, AutomaticTriesTheFeederThenTheFlatbed) {
    // The feeder is found empty at the batch's start or at the page's; the flatbed has a page.
    const struct {
        const char* emptyAt;
        const char* queued;         // one flatbed page (the data byte counts the page starts)
        const char* stackQueryLog;  // what a stack query, which does not fall back, started
    } cases[] = {
        {"BatchStart", "S D1 W T1690=0", "BatchStart BatchFinish"},
        {"PageStart", "S D2 W T1690=0", "BatchStart PageStart PageFinish BatchFinish"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.emptyAt);
        LoopRig r;
        r.d.ScanType().SetLong(0, 0);
        r.d.GetTagByID(kTagFeeder).SetLong(0, 0x1 | 0x2 | 0x10000 | 0x40000);
        r.d.hook = [&](const char* event, int) {
            if (std::string(event) == c.emptyAt && r.d.ScanType().GetLong(0) == 3)
                throw PIX_ERR_NOPAGE;
        };
        EXPECT_EQ(r.Scan(-1), 1);
        EXPECT_EQ(r.d.ScanType().GetLong(0), 2);
        EXPECT_EQ(r.Queued(), c.queued);
        // Every event that was started is finished, also when the batch ends at the source.
        r.d.ScanType().SetLong(0, 0);
        r.d.log.clear();
        EXPECT_EQ(r.Scan(-1, kScanFlagPageLoaded), PIX_ERR_NOPAGE);
        EXPECT_EQ(r.Log(), c.stackQueryLog);
    }
}

TEST(BatchSeparation, ModesPlaceTheReportAndEndTheBatchAsTheyName) {
    const struct {
        std::int32_t mode;
        int result;
        const char* queued;
    } cases[] = {
        // Held back until the sheet is complete, delivered before the next window.
        {1, 1, "S D1 W T1690=0 T1448=1 N S D2 W T1690=0"},
        // The separator sheet's image is dropped, with its window's end; the count drops by the
        // sheet twice, so of three sheets one more is scanned.
        {2, 1, "S T1448=1 E-4464 N S D2 W T1690=0"},
        // The batch ends after the sheet with a simulated no-page.
        {3, 0, "S D1 W T1690=0 T1448=1 N E-4401s"},
        // The page's reading ends with a batch separator (what the read handed back still
        // counts), and the batch with it.
        {6, 0, "S T1448=1 D1 E-4464 N E-4401s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        LoopRig r;
        r.d.GetTagByID(1447).SetLong(0, c.mode);
        r.d.hook = [&](const char* event, int page) {
            if (page != 1) return;
            if (c.mode == 6 && std::string(event) == "Read") r.d.HandleBatchSep();
            if (c.mode != 6 && std::string(event) == "ForwardTags") r.d.HandleBatchSep();
        };
        EXPECT_EQ(r.Scan(c.mode == 2 ? 3 : 2), c.result);
        EXPECT_EQ(r.Queued(), c.queued);
    }
}

TEST(BatchSeparation, AJamIsNotHiddenBehindASimulatedEnd) {
    LoopRig r;
    r.d.GetTagByID(1447).SetLong(0, 3);
    r.d.hook = [&](const char* event, int) {
        if (std::string(event) == "ForwardTags") r.d.HandleBatchSep();
        if (std::string(event) == "Read") throw -4426;
    };
    EXPECT_EQ(r.Scan(2), -4426);
}

TEST(BatchSeparation, ASeparatorWithOneSheetDueQueuesNoEmptyWindow) {
    LoopRig r;
    r.d.m_iNumberOfPages = 1;
    r.d.QueueBatchSeparator();
    EXPECT_EQ(r.Queued(), "");
    r.d.m_iNumberOfPages = 3;
    r.d.QueueBatchSeparator();
    EXPECT_EQ(r.Queued(), "S T1448=1 E-4464 N");
}

TEST(FilterThreads, TheAdditionalThreadCopiesPagesThroughToTheHost) {
    Rig rig(2);
    rig.Driver().m_bCustomFilter = true;
    rig.host.SetLong(258, 8);
    for (int sheet = 0; sheet < 2; ++sheet) {
        Page page;
        std::int32_t result = 0;
        ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
        EXPECT_EQ(page.bytes.size(), 64u * 48);
        EXPECT_EQ(page.bytes[5], PageByte(0, 5));
    }
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
}

TEST(FilterThreads, AnUnexpectedMessageEndsTheScanWithAnErrorAndNoWait) {
    Rig rig(3);
    rig.Driver().m_bCustomFilter = true;
    static_cast<ScriptedDriver&>(rig.Driver()).scripted = true;
    static_cast<ScriptedDriver&>(rig.Driver()).hook = [&](const char* event, int) {
        // A data message where the filter waits for a window start.
        if (std::string(event) == "BatchStart")
            rig.Driver().m_DriverQueue.PutBuffer(SDKMsgDataVarC::Create(4));
    };
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), PIX_ERR_SOFTWARE);
    EXPECT_EQ(rig.Driver().m_Scan.m_hScanThread, nullptr);
}

TEST(FilterThreads, ABatchSeparatorPassesTheAdditionalThreadAndTheBatchGoesOn) {
    Rig rig(3);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    d.m_bCustomFilter = true;
    d.scripted = true;
    d.GetTagByID(1447).SetLong(0, 2);  // the separator sheet's image is dropped
    d.hook = [&](const char* event, int page) {
        if (page == 1 && std::string(event) == "ForwardTags") d.HandleBatchSep();
    };
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kBatchSeparator) << result;
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
    EXPECT_EQ(page.bytes, std::vector<std::uint8_t>{2});
}

TEST(FilterPipe, NamesTheTurnAndTheFiltersThatThePageNeeds) {
    const struct {
        std::int32_t rotationRule;  // as the driver read it from the model table
        std::int32_t dataOrientation;
        std::int32_t barcode;
        std::int32_t compression;
        const char* pipe;
    } cases[] = {
        {1, 1, 0, 1, ""},  // no filter and no turn: no ISIS filter thread
        {0, 2, 0, 1, ""},  // the model never has the pipe turn the image
        {1, 2, 0, 1, "PIXROT,1"}, {1, 2, 0, 4, "PIXROT"}, {1, 2, 1, 1, "PIXROT,1|PIXIP"},
        {1, 1, 1, 1, "PIXIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pipe);
        Rig rig;
        SDKDriverBaseC& d = rig.Driver();
        d.m_Caps.m_bDataRotation = true;  // the orientation tags may differ
        d.m_Caps.m_lRotationRule = c.rotationRule;
        d.GetTagByID(276).SetLong(0, c.dataOrientation);
        d.FindTagByName("BarcodeEnabled")->SetLong(0, c.barcode);
        d.GetTagByID(259).SetLong(0, c.compression);
        EXPECT_EQ(d.GetFilterPipe(), c.pipe);
    }
}

TEST(FiltMini, TurnsWhatTheFiltersSendIntoMessages) {
    SDKQueueC queue;
    FiltMiniInstance instance{0, &queue};
    EXPECT_EQ(FiltMini(nullptr, 801, 256, 100), 0);  // before the start: nothing queued
    EXPECT_TRUE(queue.IsEmpty());
    FiltMini(nullptr, 1312, 0,
             static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&instance)));
    std::vector<std::uint8_t> block(10000, 7);
    FiltMini(nullptr, 1299, 0, 0);
    FiltMini(nullptr, 801, 258 | (3 << 16), 8);
    const std::int32_t pair[2] = {300, 1};
    FiltMini(nullptr, 802, 282, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(pair)));
    FiltMini(nullptr, 1538, 10000,
             static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(block.data())));
    FiltMini(nullptr, 1585, 0, 0);
    FiltMini(nullptr, 1332, 0, 0);
    HINSTANCE module = nullptr;
    EXPECT_EQ(FiltMini(nullptr, 545, 0,
                       static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&module))),
              0);
    ResetFiltMini();
    std::vector<std::string> seen;
    while (!queue.IsEmpty()) {
        std::unique_ptr<SDKMsgC> m(queue.GetBuffer(kWaitForever, nullptr, 0));
        std::string item = std::to_string(m->GetType());
        if (m->GetType() == SDK_MSG_DATA)
            item += ":" + std::to_string(static_cast<SDKMsgDataBaseC*>(m.get())->GetSize());
        if (m->GetType() == SDK_MSG_TAG_LONG)
            item += ":" + std::to_string(static_cast<SDKMsgTagLongC*>(m.get())->wTag);
        if (m->GetType() == SDK_MSG_TAG_RAT)
            item += ":" + std::to_string(static_cast<SDKMsgTagRatC*>(m.get())->lNumerator);
        seen.push_back(item);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "2:258", "7:300", "3:4096", "3:4096", "3:1808",
                                              "8", "9"}));
}

TEST(Counters, TheTextListsTheRecordedValuesAndSetsTheTags) {
    Rig rig;
    SDKDriverBaseC& d = rig.Driver();
    d.m_Counters.values[0] = 10;
    d.m_Counters.values[1] = 20;
    d.m_Counters.values[2] = 30;
    d.m_Counters.values[3] = 40;
    char text[64] = {};
    EXPECT_EQ(d.GetCounterTags(sizeof text, text), 0);
    EXPECT_STREQ(text, "11,21,30,40");
    EXPECT_EQ(d.SetCounterTags("5,6"), 0);
    EXPECT_EQ(d.GetTagByID(1412).GetLong(0), 5);
    EXPECT_EQ(d.GetTagByID(1770).GetLong(0), 6);
    EXPECT_EQ(d.GetTagByID(1771).GetLong(0), 0);
    d.GetTagByID(5777).SetLong(0, 2);
    EXPECT_EQ(d.GetCounterTags(6, text), 0);
    EXPECT_STREQ(text, "5,6,0");  // cut to the caller's length
}

TEST(PageStart, AnUnexpectedMessageEndsTheScanAndTheNextScanWorks) {
    Rig rig(3);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    d.scripted = true;
    bool once = true;
    d.hook = [&](const char* event, int) {
        // A next-page message where the host waits for a window start.
        if (once && std::string(event) == "BatchStart") {
            once = false;
            d.m_DriverQueue.PutBuffer(new SDKMsgNextPageC);
        }
    };
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), PIX_ERR_SOFTWARE);
    // The scan was cancelled and its thread joined, so a new scan does not run beside it.
    EXPECT_EQ(d.m_Scan.m_hScanThread, nullptr);
    EXPECT_EQ(d.m_Scan.m_iScanState, 0);
    EXPECT_TRUE(d.m_DriverQueue.IsEmpty());
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
    EXPECT_EQ(page.bytes.size(), 1u);
}
