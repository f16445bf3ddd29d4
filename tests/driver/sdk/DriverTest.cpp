#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DriverRig.h"
#include "sdk/Errors.h"

using namespace sdktest;
using host::IsisHost;
using host::Page;
using host::PageEnd;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new SDKTestDriverC; }

namespace {

std::vector<std::uint8_t> Expected(std::int32_t page, std::size_t bytes) {
    std::vector<std::uint8_t> expected(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        expected[i] = PageByte(page, static_cast<std::int64_t>(i));
    return expected;
}

}  // namespace

TEST(Instance, HoldsTheHostRecordAndItsOwnAddress) {
    Configure();
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(), 0);
    auto* block = static_cast<sdk::InstanceBlock*>(host.Block());
    EXPECT_EQ(block->size, 540);
    EXPECT_EQ(block->callback.block, block);
    EXPECT_NE(block->driver, nullptr);
    EXPECT_EQ(host.End(), 0);
}

TEST(Instance, TwoInstancesKeepTheirOwnValues) {
    Rig a, b;
    ASSERT_EQ(a.started, 0);
    ASSERT_EQ(b.started, 0);
    EXPECT_EQ(a.host.SetLong(1282, 40), 0);
    EXPECT_EQ(b.host.SetLong(1282, 200), 0);
    std::int32_t va = 0, vb = 0;
    a.host.GetLong(1282, va);
    b.host.GetLong(1282, vb);
    EXPECT_EQ(va, 40);
    EXPECT_EQ(vb, 200);
}

TEST(Messages, ErrorsComePackedWithTheHostsCode) {
    Rig rig;
    std::int32_t value = 0;
    const std::int32_t unknown = rig.host.GetLong(4242, value);
    EXPECT_EQ(IsisHost::Code(unknown), sdk::PIX_ERR_NOTAG);
    EXPECT_EQ(unknown & 0xFFFF, 7);
    EXPECT_EQ(rig.host.SetLong(4242, 1), 0);  // a set of an unknown tag changes nothing
    // Outside the stored values of a tag.
    EXPECT_EQ(IsisHost::Code(rig.host.GetLong(1282, value, 3)), sdk::PIX_ERR_PARAM);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_SET_LENGTH, 1282, 70000)),
              sdk::PIX_ERR_PARAM);
    EXPECT_EQ(IsisHost::Code(rig.host.Send(sdk::PIX_DRV_GET_LONG, 1282, 0)), sdk::PIX_ERR_PARAM);
    // While the stack is shared most messages are refused, the end still works.
    auto* block = static_cast<sdk::InstanceBlock*>(rig.host.Block());
    block->stackState = sdk::kStackShared;
    const std::int32_t refused = rig.host.GetLong(1282, value);
    EXPECT_EQ(IsisHost::Code(refused), sdk::PIX_ERR_STACKSHARED);
    EXPECT_EQ(refused & 0xFFFF, 7);
    EXPECT_EQ(rig.host.End(), 0);
}

TEST(Messages, EnumerateTheTagsThatHaveIds) {
    Rig rig;
    std::int32_t count = 0;
    ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_GET_LENGTH, 0, reinterpret_cast<std::intptr_t>(&count)),
              0);
    EXPECT_GT(count, 20);
    std::int32_t id = 0;
    EXPECT_EQ(rig.host.GetLong(0, id, 0), 0);
    EXPECT_EQ(id, 1690);
    EXPECT_EQ(IsisHost::Code(rig.host.GetLong(0, id, static_cast<std::uint16_t>(count))),
              sdk::PIX_ERR_PARAM);
}

TEST(Messages, BeforeTheStartOnlyConfigurationTagsAnswer) {
    Configure();
    IsisHost host(InProcessVidOdez);
    ASSERT_EQ(host.Open(), 0);
    std::int32_t value = 0;
    EXPECT_EQ(IsisHost::Code(host.GetLong(1282, value)), sdk::PIX_ERR_NOTAG);
    std::string id;
    EXPECT_EQ(host.GetText(1290, id), 0);
    std::int32_t count = -1;
    host.Send(sdk::PIX_DRV_GET_LENGTH, 0, reinterpret_cast<std::intptr_t>(&count));
    EXPECT_EQ(count, 2);  // ScannerID and Config_1
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), sdk::PIX_ERR_NODEVICE);
}

TEST(Start, TakesTheModelFromTheSettingsFile) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    std::string id;
    rig.host.GetText(1290, id);
    EXPECT_EQ(id, "Velmo QX-TEST");
    EXPECT_EQ(rig.Driver().LockCount(), 0);  // the start's lock was released after the message
}

TEST(Pages, HandTheSameBytesForAnyRequestSize) {
    const std::size_t kBytes = 64 * 48;  // the default window at 8 bits
    for (std::int32_t request : {1, 7, 4096, 65535}) {
        SCOPED_TRACE(request);
        Rig rig(1);
        Page page;
        std::int32_t result = 0;
        ASSERT_EQ(rig.host.ReadPage(page, request, result), PageEnd::kPage) << result;
        EXPECT_EQ(page.bytes, Expected(0, kBytes));
        // The next driver heard the format tags.
        EXPECT_EQ(page.Long(256), 64);
        EXPECT_EQ(page.Long(257), 48);
        EXPECT_EQ(page.Long(258), 8);
        EXPECT_EQ(page.Long(277), 1);
        ASSERT_EQ(page.rationals.count(282), 1u);
        EXPECT_EQ(page.rationals[282].first, 300);
    }
}

TEST(Pages, AJamIsTheErrorOfTheMessageThatReadsIt) {
    Rig rig(3);
    rig.host.SetLong(kTagTestFaultPage, 2);
    rig.host.SetLong(kTagTestFaultCode, -4426);
    rig.host.SetLong(1293, 1);  // scan ahead, all pages
    Page page;
    std::int32_t result = 0;
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage);
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), -4426);
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
}

TEST(Pages, AnEmptyFeederSaysNoPage) {
    Rig rig(0);
    std::int32_t waiting = -1;
    EXPECT_EQ(rig.host.PageWaiting(waiting), 0);
    EXPECT_EQ(waiting, sdk::PIX_DRV_STACKNOPAGE);
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
}

TEST(Pages, EndingInMidPageCancelsAndTheNextScanWorks) {
    Rig rig(20);  // pages scanned ahead leave the feeder too
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    std::uint8_t buffer[100] = {};
    ASSERT_EQ(rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1299, 0, reinterpret_cast<std::intptr_t>(record)), 0);
    ASSERT_EQ(rig.host.Send(1538, 100, reinterpret_cast<std::intptr_t>(buffer)), 100);
    EXPECT_EQ(rig.host.AbandonBatch(), 0);
    EXPECT_EQ(rig.Driver().m_Scan.m_iScanState, sdk::kScanIdle);
    EXPECT_EQ(rig.Driver().m_Scan.m_hScanThread, nullptr);
    EXPECT_EQ(rig.Driver().LockCount(), 0);
    rig.host.Send(1331, 0, 0);
    rig.host.Send(1330, 0, 0);
    rig.host.Send(1329, 0, 0);
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
}

TEST(Pages, EndingTheDriverInMidPageJoinsTheThreads) {
    Rig rig(5);
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record));
    EXPECT_EQ(rig.host.End(), 0);  // would hang or leave a thread behind otherwise
}

TEST(ScanAhead, AtMostFivePagesWaitForTheHost) {
    Rig rig(20);
    rig.host.SetLong(1293, 1);
    std::uint8_t record[16] = {};
    rig.host.Send(1297, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.Send(1298, 0, reinterpret_cast<std::intptr_t>(record));
    rig.host.SetLong(1282, 10);  // a set during the batch
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_LE(rig.Driver().m_DriverQueue.GetPagesScannedAhead(), 5);
    EXPECT_GE(rig.Driver().m_sheets.load(), 14);
    EXPECT_EQ(rig.host.AbandonBatch(), 0);
}
