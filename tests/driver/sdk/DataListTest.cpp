#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/DataList.h"
#include "sdk/Errors.h"

using namespace sdk;

namespace {

SDKMsgDataVarC* Part(std::vector<unsigned char> bytes) {
    SDKMsgDataVarC* message = SDKMsgDataVarC::Create(static_cast<std::int32_t>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), message->GetData());
    return message;
}

std::vector<unsigned char> BytesOf(SDKMsgDataBaseC& message) {
    return {message.GetData(), message.GetData() + message.GetSize()};
}

/// Collects the driver log for a test's scope.
struct LogCapture {
    LogCapture() {
        SetDriverLogSink([this](const char* line) { lines.emplace_back(line); });
    }
    ~LogCapture() { SetDriverLogSink(nullptr); }
    std::vector<std::string> lines;
};

}  // namespace

TEST(DataList, JoinsThePartsInOrderWithZeroPadding) {
    LogCapture log;
    SDKMsgDataListC list(true);
    list.PutBufferData(Part({1, 2, 3}));
    list.PutBufferData(nullptr);  // adds nothing
    list.PutBufferData(Part({4, 5}));
    EXPECT_EQ(list.GetTotal(), 5);
    list.SetPadding(3);
    std::unique_ptr<SDKMsgDataVarC> joined(list.GetAllData(kWaitForever, nullptr, 0));
    EXPECT_EQ(BytesOf(*joined), (std::vector<unsigned char>{1, 2, 3, 4, 5, 0, 0, 0}));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTotal(), 0);
    EXPECT_EQ(log.lines.front(), "SDKMsgDataListC::PutBufferData 3(Total = 3)");
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(),
                        "SDKMsgDataListC::GetBufferData 2(Total = 0)"),
              log.lines.end());
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "CreateSDKMsgDataC( 8 )"),
              log.lines.end());
}

TEST(DataList, AnOwningListDeletesWhatItStillHolds) {
    // The leak checker of the native build sees a message that is not deleted.
    SDKMsgDataListC list(true);
    for (int i = 0; i < 3; ++i) list.PutBufferData(Part({7}));
}

TEST(DataList, ALoanedListLeavesThePartsToTheCaller) {
    std::unique_ptr<SDKMsgDataVarC> a(Part({9})), b(Part({8, 7}));
    SDKMsgDataListC list(false);
    list.PutBufferData(a.get());
    list.PutBufferData(b.get());
    std::unique_ptr<SDKMsgDataVarC> joined(list.GetAllData(kWaitForever, nullptr, 0));
    EXPECT_EQ(BytesOf(*joined), (std::vector<unsigned char>{9, 8, 7}));
    EXPECT_EQ(BytesOf(*a), (std::vector<unsigned char>{9}));  // still the caller's, untouched
}

TEST(DataList, NoRoomForTheJoinIsOutOfMemoryAndKeepsTheParts) {
    SDKMsgDataListC list(true);
    list.PutBufferData(Part({1, 2}));
    list.SetPadding(INT32_MAX);
    EXPECT_EQ(
        [&] {
            try {
                delete list.GetAllData(kWaitForever, nullptr, 0);
            } catch (int code) {
                return code;
            }
            return 0;
        }(),
        PIX_ERR_NOMEM);
    EXPECT_EQ(list.GetTotal(), 2);
    EXPECT_FALSE(list.IsEmpty());
}

TEST(DataMessage, TheCreatorRetriesThenGivesUp) {
    int pauses = 0;
    SetMsgDataRetry({4, [&] { ++pauses; }});
    // Each failed try pauses, also the last, and is traced; then -4500.
    EXPECT_EQ(
        [] {
            try {
                CreateSDKMsgDataC(-1);
            } catch (int code) {
                return code;
            }
            return 0;
        }(),
        PIX_ERR_NOMEM);
    EXPECT_EQ(pauses, 4);
    std::unique_ptr<SDKMsgDataVarC> made(CreateSDKMsgDataC(16));
    EXPECT_EQ(made->GetSize(), 16);
    EXPECT_EQ(pauses, 4);
    SetMsgDataRetry({});
}
