// The bounded queues between the pipeline stages and the message loop that both processes share.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "Process.h"
#include "Queue.h"
#include "SideThread.h"

namespace vscan {
namespace {

using namespace std::chrono_literals;

MsgPtr Message(int kind) { return std::make_unique<CVlmMsg>(kind); }

TEST(Queue, AFullQueueHoldsItsProducerAndAnAbortOvertakesQueuedWork) {
    CVlmMsgQueue queue(20);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(queue.Push(Message(VLM_MSG_IMAGE)));
    // The 21st push into a queue of 20 has to wait, so it runs on a thread of its own; on this
    // thread the test would hang before it could pop.
    auto blocked =
        std::async(std::launch::async, [&] { return queue.Push(Message(VLM_MSG_IMAGE)); });
    EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(queue.Pop()->GetType(), VLM_MSG_IMAGE);
    ASSERT_EQ(blocked.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(blocked.get());

    CVlmMsgQueue small(10);
    for (int i = 0; i < 5; ++i) small.Push(Message(VLM_MSG_IMAGE));
    // Sixth in and first out: five images are already waiting, so plain arrival order would pop an
    // image here.
    small.Push(Message(VLM_MSG_ABORT));
    EXPECT_EQ(small.Pop()->GetType(), VLM_MSG_ABORT);
}

TEST(Queue, DiscardingFreesABlockedProducerAndGivesItsPagesBack) {
    auto semaphore = std::make_shared<CountingSemaphore>(0);
    CVlmMsgQueue queue(2);
    queue.Push(std::make_unique<CVlmSemaphoreMsg>(semaphore));
    queue.Push(Message(VLM_MSG_IMAGE));
    auto blocked = std::async(std::launch::async, [&] {
        return queue.Push(std::make_unique<CVlmSemaphoreMsg>(semaphore));
    });
    // The producer may be blocked on the full queue by now or may not have reached Push yet. Both
    // orders must end alike: the push returns true and its message is destroyed instead of stored.
    queue.SetDiscarding(true);
    ASSERT_EQ(blocked.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(blocked.get());
    EXPECT_EQ(queue.Count(), 0u);
    // Both semaphore messages were destroyed, each giving one page back.
    semaphore->Acquire();
    semaphore->Acquire();
    queue.SetDiscarding(false);
    ASSERT_TRUE(queue.Push(Message(VLM_MSG_IMAGE)));
    EXPECT_EQ(queue.Count(), 1u);

    CVlmMsgNullQueue null;
    // The two Acquires above used up both pages, so the last Acquire can return only if the null
    // queue destroyed this message. Push takes the pointer by reference and leaves it null.
    MsgPtr page = std::make_unique<CVlmSemaphoreMsg>(semaphore);
    EXPECT_TRUE(null.Push(page));
    EXPECT_EQ(page, nullptr);
    semaphore->Acquire();
}

/// A stage whose image handler fails as an unexpected exception would.
class Failing : public CVlmProcess {
public:
    using CVlmProcess::CVlmProcess;

protected:
    void OnImageData(MsgPtr) override { throw std::runtime_error("broken piece"); }
};

TEST(Process, RunsToTheFirstBatchEndAndTurnsAnExceptionIntoAnErrorAndTheEnd) {
    CVlmMsgQueue in(20), out(20);
    CVlmProcess plain(&in, &out);
    in.Push(Message(VLM_MSG_BATCH_START));
    in.Push(Message(VLM_MSG_BATCH_DONE));
    // This start lies behind the batch end and must stay queued, which shows that the loop stops
    // at the end message and takes nothing after it.
    in.Push(Message(VLM_MSG_BATCH_START));
    EXPECT_EQ(plain.ExecuteProcess(), VLM_MSG_BATCH_DONE);
    EXPECT_TRUE(plain.IsEnd());
    EXPECT_EQ(in.Count(), 1u);
    EXPECT_EQ(out.Pop()->GetType(), VLM_MSG_BATCH_START);
    EXPECT_EQ(out.Pop()->GetType(), VLM_MSG_BATCH_DONE);
    in.Drain();

    Failing failing(&in, &out);
    in.Push(Message(VLM_MSG_BATCH_START));
    in.Push(std::make_unique<CVlmImgMsg>(VLM_MSG_IMAGE));
    // This message and the batch end come after the piece that throws. They must be taken off the
    // queue too, while the output gets just the start, one error and one end.
    in.Push(Message(VLM_MSG_IMAGE));
    in.Push(Message(VLM_MSG_BATCH_DONE));
    failing.ExecuteProcess();
    EXPECT_EQ(in.Count(), 0u);  // the upstream stage is not left on a full queue
    EXPECT_EQ(out.Pop()->GetType(), VLM_MSG_BATCH_START);
    MsgPtr error = out.Pop();
    ASSERT_EQ(error->GetType(), VLM_MSG_ERROR);
    const auto& sense = static_cast<CVlmErrorMsg&>(*error).m_sense;
    // In SCSI fixed-format sense data the sense key is the low four bits of byte 2, hence the
    // mask; bytes 12 and 13 hold the additional code and its qualifier.
    EXPECT_EQ(sense.At(2) & 0x0F, 7);
    EXPECT_EQ(sense.At(12), 0x01);
    EXPECT_EQ(sense.At(13), 0x00);
    EXPECT_EQ(out.Pop()->GetType(), VLM_MSG_BATCH_DONE);
}

TEST(SideThread, RunsEachTaskBesideItsCallerAndHandsBackItsAnswerOrWhatItThrew) {
    CVlmSideThread side("SIDE");
    for (const bool answer : {true, false, true}) {
        std::thread::id ranOn;
        // The task refers to locals of this loop pass, so Wait has to return before the pass ends.
        side.Start([&] {
            ranOn = std::this_thread::get_id();
            return answer;
        });
        EXPECT_EQ(side.Wait(), answer);
        EXPECT_NE(ranOn, std::this_thread::get_id());
    }
    // The return type is spelled out because a body that only throws would be deduced to return
    // void.
    side.Start([]() -> bool { throw std::runtime_error("no memory"); });
    EXPECT_THROW(side.Wait(), std::runtime_error);
    side.Start([] { return true; });  // the thread serves on after a task that threw
    EXPECT_TRUE(side.Wait());
}

TEST(SideThread, EndsOnlyAfterTheTaskInHand) {
    std::promise<void> gate;
    std::atomic<bool> finished{false};
    auto side = std::make_unique<CVlmSideThread>("SIDE");
    // share() turns the future into one that can be copied, so the lambda that holds it stays
    // copyable.
    side->Start([&, opened = gate.get_future().share()] {
        opened.wait();
        finished = true;
        return true;
    });
    // The destructor runs on another thread so that this one can see it waiting and then open the
    // gate it waits for.
    auto ending = std::async(std::launch::async, [&] { side.reset(); });
    EXPECT_EQ(ending.wait_for(100ms), std::future_status::timeout);
    gate.set_value();
    ASSERT_EQ(ending.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace vscan
