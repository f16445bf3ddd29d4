// The model filter thread, fed by hand: what reaches the host's side of it, and how an error ends
// a batch.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mirva/MirvaDriverC.h"
#include "model/FilterThread.h"

namespace {

using sdk::SDKMsgC;

/// A message as "type" or "type:tag" or "error:code", for comparing sequences.
std::string Describe(const SDKMsgC* message) {
    switch (message->GetType()) {
    case sdk::SDK_MSG_WINDOW_START:
        return "start";
    case sdk::SDK_MSG_WINDOW_DONE:
        return "done";
    case sdk::SDK_MSG_DATA:
        return "data";
    case sdk::SDK_MSG_SCAN_DONE:
        return "scandone";
    case sdk::SDK_MSG_NEXTPAGE:
        return "next";
    case sdk::SDK_MSG_ERROR:
        return "error:" + std::to_string(static_cast<const sdk::SDKMsgErrorC*>(message)->m_lError);
    case sdk::SDK_MSG_TAG_LONG:
        return "tag:" + std::to_string(static_cast<const sdk::SDKMsgTagLongC*>(message)->wTag);
    default:
        return "other";
    }
}

class FilterThread : public ::testing::Test {
protected:
    // The scan queue holds a writer at a window's end; the thread is fed from a plain queue.
    void SetUp() override {
        m_driver.m_Scan.m_pCustomIn = &m_input;
        m_driver.m_CustomOutQueue.SetMaxBytes(0xFFFFFFFF);  // as the page start sets it
    }
    void Feed(std::vector<SDKMsgC*> messages) {
        for (SDKMsgC* message : messages) m_input.PutBuffer(message);
    }
    std::vector<std::string> Output() {
        std::vector<std::string> seen;
        while (!m_driver.m_CustomOutQueue.IsEmpty()) {
            std::unique_ptr<SDKMsgC> message(
                m_driver.m_CustomOutQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
            seen.push_back(Describe(message.get()));
        }
        return seen;
    }
    static SDKMsgC* Tag(std::uint16_t tag, std::int32_t value) {
        return new sdk::SDKMsgTagLongC(tag, value);
    }
    static SDKMsgC* Data() { return new sdk::SDKMsgDataC<16>; }

    sdk::SDKQueueC m_input;
    mirva::MirvaDriverC m_driver;
};

}  // namespace

TEST_F(FilterThread, AnUnprocessedPageLosesOnlyTheInternalTags) {
    Feed({new sdk::SDKMsgWindowStartC(1), Tag(model::kTagProcessThisPage, 0), Tag(258, 8),
          Tag(model::kTagHoldJobSep, 1), Tag(model::kTagJobSepDetected, 1),
          new model::VlmMsgPointerC(Tag(300, 1)),
          new model::FilterSetMessage(new int(5), [](void* p) { delete static_cast<int*>(p); }),
          new model::ParameterRecordMessage(model::ParameterRecordMessage::kDeskewParameters,
                                            new int(7),
                                            [](void* p) { delete static_cast<int*>(p); }),
          Data(), new sdk::SDKMsgWindowDoneC, new sdk::SDKMsgNextPageC,
          Tag(model::kTagJobSepDetected, 1), new sdk::SDKMsgErrorC(-4464),
          new sdk::SDKMsgScanDoneC});
    m_driver.CustomFilterPages();
    const std::vector<std::string> expected = {"start",    "tag:258",     "data",
                                               "tag:300",  "done",        "next",
                                               "tag:1448", "error:-4464", "scandone"};
    EXPECT_EQ(Output(), expected);
    EXPECT_FALSE(m_driver.pM->m_bFilterThreadError);
    EXPECT_EQ(m_driver.DuplicateFilterThread(), nullptr);
}

TEST_F(FilterThread, AnErrorEndsTheBatchWithOneErrorAndStopsTheScanThread) {
    m_driver.pM->m_bEndingDriver = true;
    Feed({new sdk::SDKMsgWindowStartC(1), Data(), new sdk::SDKMsgWindowDoneC,
          new sdk::SDKMsgScanDoneC});
    m_driver.CustomFilterPages();
    EXPECT_EQ(Output(), std::vector<std::string>{"error:-4433"});
    EXPECT_TRUE(m_input.IsEmpty());  // read through the batch's end
    m_driver.pM->m_bEndingDriver = false;
    // The scan thread's next put fails, and the panel's wait and the prescan stop.
    try {
        m_driver.PutBuffer(m_driver.m_DriverQueue, new sdk::SDKMsgScanDoneC);
        ADD_FAILURE() << "the scan thread's put went through";
    } catch (int code) {
        EXPECT_EQ(code, -4526);
    }
    constexpr std::uint32_t kPanelStop = 0x20000;
    EXPECT_EQ(model::SDKDriverC::PanelWaitStep(nullptr, &m_driver), kPanelStop);
    std::uint32_t keys = 0;
    EXPECT_EQ(m_driver.PrescanTimer(&keys), -4526);
    EXPECT_EQ(keys, kPanelStop);
    // The scan flow clears the mark when its next scan thread starts.
    m_driver.pM->m_bFilterThreadError = false;
    m_driver.PutBuffer(m_driver.m_DriverQueue, new sdk::SDKMsgScanDoneC);
    EXPECT_FALSE(m_driver.m_DriverQueue.IsEmpty());
}

TEST(FilterThreadFaults, AnyExceptionEndsTheBatchWithOneErrorAndTheThreadsRegistration) {
    // A step that fails with something other than a driver code still ends the batch in order:
    // the host gets its error and the driver's end does not wait for the thread for ever.
    struct Failing : mirva::MirvaDriverC {
        bool ProcessFilterTag(SDKMsgC*, vlm::filter::FLTPARAM&) override {
            throw std::runtime_error("a step failed");
        }
    } driver;
    sdk::SDKQueueC input;
    driver.m_Scan.m_pCustomIn = &input;
    driver.m_CustomOutQueue.SetMaxBytes(0xFFFFFFFF);
    for (SDKMsgC* message : std::initializer_list<SDKMsgC*>{
             new sdk::SDKMsgWindowStartC(1), new sdk::SDKMsgTagLongC(model::kTagProcessThisPage, 1),
             new sdk::SDKMsgTagLongC(258, 8), new sdk::SDKMsgScanDoneC})
        input.PutBuffer(message);
    driver.CustomFilterPages();
    std::vector<std::string> seen;
    while (!driver.m_CustomOutQueue.IsEmpty()) {
        std::unique_ptr<SDKMsgC> message(
            driver.m_CustomOutQueue.GetBuffer(sdk::kWaitForever, nullptr, 0));
        seen.push_back(Describe(message.get()));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"start", "error:-4433"}));
    EXPECT_EQ(driver.DuplicateFilterThread(), nullptr);
    EXPECT_EQ(driver.m_dwCustomFilterThreadId, 0u);
}

TEST_F(FilterThread, TagMessagesOfTheFilterThreadWaitForTheWindowEnd) {
    m_driver.m_dwCustomFilterThreadId = ::GetCurrentThreadId();
    m_driver.PutTagMessage(1835, 12);
    m_driver.m_dwCustomFilterThreadId = 0;
    m_driver.PutTagMessage(1836, 13);  // from no thread of the scan: nothing is put
    m_driver.PutExtraQueueFromExtInfoQueue();
    EXPECT_EQ(Output(), std::vector<std::string>{"tag:1835"});
}

TEST_F(FilterThread, TheLogDescribesTheMessageThatAPointerMessageCarries) {
    model::VlmMsgPointerC pointer(new sdk::SDKMsgDataC<16>);
    EXPECT_EQ(m_driver.DescribeMessage(&pointer).rfind("VlmMsgPointerC(SDKMsgDataC", 0), 0u)
        << m_driver.DescribeMessage(&pointer);
}

TEST(FilterThreadLibraries, KeptLibrariesOutliveTheFilterThreadAndGoWithTheDriver) {
    // The filter thread runs once per sheet: the binarisers' and skew correction's libraries
    // must not be loaded and started again for every sheet of a batch.
    const char* name = "msimg32.dll";  // a library nothing else here loads
    ASSERT_EQ(::GetModuleHandleA(name), nullptr);
    auto driver = std::make_unique<mirva::MirvaDriverC>();
    sdk::SDKQueueC input;
    driver->m_Scan.m_pCustomIn = &input;
    driver->m_CustomOutQueue.SetMaxBytes(0xFFFFFFFF);
    HMODULE library = ::LoadLibraryA(name);
    ASSERT_NE(library, nullptr);
    driver->KeepLibrary(library);
    ::FreeLibrary(library);
    for (int sheet = 0; sheet < 2; ++sheet) {
        input.PutBuffer(new sdk::SDKMsgScanDoneC);
        driver->CustomFilterPages();
        EXPECT_NE(::GetModuleHandleA(name), nullptr) << sheet;
    }
    driver.reset();
    EXPECT_EQ(::GetModuleHandleA(name), nullptr);
}
