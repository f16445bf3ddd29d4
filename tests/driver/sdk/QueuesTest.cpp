/*
 * Runs the message queues with a real second thread as writer or scanner and checks order,
 * timeouts, cancelling and the two holds on a put: too many bytes queued and too many pages
 * waiting. A message taken with GetBuffer is deleted by its taker. The hold tests sleep and then
 * look at an atomic to see that a put is still held; the join shows that it was released. The last
 * tests cover data messages with owed complements and the timer's arithmetic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sdk/Queues.h"

using namespace sdk;
using namespace std::chrono_literals;

namespace {

std::atomic<int> g_yields{0};
std::int32_t CountingYield() { return ++g_yields, 0; }
std::int32_t CancellingYield() { return -4526; }

SDKMsgDataVarC* Data(std::int32_t bytes) { return SDKMsgDataVarC::Create(bytes); }

}  // namespace

TEST(Queue, HandsMessagesOutInOrder) {
    SDKQueueC queue;
    queue.PutBuffer(new SDKMsgWindowStartC(1));
    queue.PutBuffer(new SDKMsgTagLongC(277, 1));
    queue.PutBuffer(new SDKMsgWindowDoneC);
    for (int type : {SDK_MSG_WINDOW_START, SDK_MSG_TAG_LONG, SDK_MSG_WINDOW_DONE}) {
        SDKMsgC* m = queue.GetBuffer(kWaitForever, nullptr, 16);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetType(), type);
        delete m;
    }
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(Queue, TimesOutAfterTheSliceThatPassesTheLimit) {
    SDKQueueC queue;
    g_yields = 0;
    const auto start = std::chrono::steady_clock::now();
    // The wait is cut into slices with yield calls in between, so it does not end before 250 ms
    // but may overrun; the upper bound leaves room for that.
    EXPECT_EQ(queue.GetBuffer(250, CountingYield, 16), nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 250ms);
    EXPECT_LT(waited, 1000ms);
    EXPECT_GE(g_yields.load(), 3);
}

TEST(Queue, WakesOnAPutAndANegativeYieldCancels) {
    SDKQueueC queue;
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        queue.PutBuffer(new SDKMsgScanDoneC);
    });
    const auto start = std::chrono::steady_clock::now();
    delete queue.GetBuffer(kWaitForever, nullptr, 16);
    // The put comes after about 20 ms, so an answer within 90 ms shows that the put itself ended
    // the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 90ms);
    writer.join();

    queue.PutBuffer(new SDKMsgScanDoneC);
    try {
        // A message is already queued, yet the yield's negative answer wins: it is thrown as an
        // int and the message stays for the next get.
        queue.GetBuffer(kWaitForever, CancellingYield, 16);
        ADD_FAILURE();
    } catch (int code) {
        EXPECT_EQ(code, -4526);
    }
    EXPECT_FALSE(queue.IsEmpty());
    delete queue.GetBuffer(kWaitForever, nullptr, 16);
}

TEST(ByteLimit, HoldsTheWriterUntilReadersTookEnough) {
    SDKMaxByteQueueC queue;
    queue.SetMaxBytes(100);
    queue.PutBuffer(Data(64));  // under the limit: returns at once
    std::atomic<bool> secondPut{false};
    std::thread writer([&] {
        // 64 + 64 = 128 bytes pass the limit of 100, so this call does not return until the get
        // below has taken 64 away.
        queue.PutBuffer(Data(64));
        secondPut = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(secondPut.load());
    delete queue.GetBuffer(kWaitForever, nullptr, 16);
    writer.join();
    EXPECT_TRUE(secondPut.load());
    delete queue.GetBuffer(kWaitForever, nullptr, 16);
    EXPECT_EQ(queue.QueuedBytes(), 0u);
}

TEST(ScanAhead, HoldsTheScanThreadWhenEnoughPagesWait) {
    SDKScanQueueC queue;
    // With the byte limit at its highest, only the count of pages can hold the scanner.
    queue.SetMaxBytes(0xFFFFFFFF);
    queue.SetScanAheadPages(3);
    std::atomic<int> windowsDone{0};
    std::thread scanner([&] {
        for (int page = 0; page < 4; ++page) {
            queue.PutBuffer(new SDKMsgWindowStartC(1));
            queue.PutBuffer(new SDKMsgWindowDoneC);
            ++windowsDone;
        }
    });
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(windowsDone.load(), 2);  // the third window done waits for the host
    queue.FinishedWindow();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(windowsDone.load(), 3);
    // Lets the fourth window done through; without it the scanner would stay held and the join
    // would not return.
    queue.FinishedWindow();
    scanner.join();
    while (!queue.IsEmpty()) delete queue.GetBuffer(kWaitForever, nullptr, 16);
}

TEST(DataMessage, ReportsTheBytesItsProducerFilled) {
    SDKMsgDataC<0x1000> message;
    EXPECT_EQ(message.GetSize(), 0x1000);
    message.SetSize(25);
    EXPECT_EQ(message.GetSize(), 25);
    SDKMsgErrorC noPage(-4401), other(-4500);
    EXPECT_NE(noPage.m_dwTime, 0u);
    EXPECT_EQ(other.m_dwTime, 0u);
}

TEST(DataMessage, AnOwedComplementIsMadeOnceWhereTheBytesAreNextRead) {
    SDKMsgDataC<64> message;
    // The cast keeps the low byte: index 3 holds 15, 39 holds 195 and 40 holds 200.
    for (int i = 0; i < 64; ++i) message.GetData()[i] = static_cast<unsigned char>(i * 5);
    message.SetSize(40);
    message.OweComplement();
    std::int32_t owed = -1;
    // Looked at without being read, the bytes are as they lie, with what they owe.
    EXPECT_EQ(message.PeekData(owed)[3], 15);
    EXPECT_EQ(owed, 40);
    // The bytes owed are those of the count when the complement was owed.
    message.SetSize(20);
    // This read settles the debt for the first 40 bytes though the size is now 20: byte 39 turns
    // from 195 to 60, byte 40 stays 200.
    const unsigned char* read = message.GetData();
    EXPECT_EQ(read[3], static_cast<unsigned char>(~15));
    EXPECT_EQ(read[39], static_cast<unsigned char>(~(39 * 5)));
    EXPECT_EQ(read[40], 200);
    EXPECT_EQ(message.GetData()[3], static_cast<unsigned char>(~15));  // made once
    message.PeekData(owed);
    EXPECT_EQ(owed, 0);
    // Owed twice, the bytes stay as they are.
    message.OweComplement();
    message.OweComplement();
    EXPECT_EQ(message.GetData()[3], static_cast<unsigned char>(~15));
}

TEST(PerfTimer, MeasuresFromStartToStop) {
    CPerfTimer timer;
    timer.Reset();
    EXPECT_EQ(timer.ElapsedMicroseconds(false), 0);
    timer.Start();
    std::this_thread::sleep_for(20ms);
    const std::int64_t elapsed = timer.ElapsedMicroseconds(true);
    EXPECT_GE(elapsed, 19000);
    EXPECT_LT(elapsed, 5000000);
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(timer.ElapsedMicroseconds(false), elapsed);  // the stop reading stays
}

TEST(PerfTimer, LongSpansDoNotOverflow) {
    constexpr std::int64_t kFrequency =
        CPerfTimer::Clock::period::den / CPerfTimer::Clock::period::num;
    const std::int64_t tenDays = 10LL * 24 * 3600;
    // Ten days are 864000 seconds. On a nanosecond clock that is 8.64e14 ticks, and multiplying by
    // 1000000 before dividing would pass the signed 64-bit limit of about 9.2e18.
    EXPECT_EQ(CPerfTimer::ToMicroseconds(tenDays * kFrequency + kFrequency / 2),
              tenDays * 1000000 + 500000);
}
