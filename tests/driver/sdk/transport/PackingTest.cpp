// The packed form of a still-image request: what one exchange sends and expects back.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "transport/StiRequest.h"

using namespace transport;

TEST(PackedExchange, SizesFollowTheDirection) {
    const struct {
        std::uint32_t direction, length;
        std::size_t request, reply;
    } cases[] = {
        {STI_CMD_IN, 0, 28, 68},        {STI_CMD_IN, 4096, 28, 68 + 4096},
        {STI_CMD_OUT, 52, 24 + 52, 72}, {STI_CMD_NONE, 0, 24, 72},
        {STI_CMD_NONE, 100, 24, 72},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PackedRequestSize(c.direction, c.length), c.request) << c.direction;
        EXPECT_EQ(PackedReplySize(c.direction, c.length), c.reply) << c.direction;
    }
}

TEST(PackedExchange, MarksLieAtTheEndsAndEvery512BytesFrom256) {
    std::vector<std::uint8_t> buffer(1300, 0);
    MarkBuffer(buffer);
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        if (buffer[i] == 0x62) marked.push_back(i);
    }
    // 1280 lies only 20 bytes before the end: not marked.
    EXPECT_EQ(marked, (std::vector<std::size_t>{0, 256, 768, 1299}));
    std::vector<std::uint8_t> request(28, 0);
    MarkBuffer(request);
    STI_SCSI_REQUEST in{};
    in.direction = STI_CMD_IN;
    in.cdbLength = 10;
    in.dataLength = 4096;
    PackRequest(in, {}, request);
    EXPECT_EQ(request[27], 0x62);  // the filler of a data-in request keeps its mark
}

TEST(PackedExchange, HeaderCarriesTheCommandAndOutgoingDataFollow) {
    STI_SCSI_REQUEST out{};
    out.direction = STI_CMD_OUT;
    const std::uint8_t cdb[6] = {0x1B, 0, 0, 0, 1, 0};
    std::memcpy(out.cdb, cdb, sizeof cdb);
    out.cdb[8] = 0xEE;  // not significant, travels as it stands
    out.cdbLength = 6;
    out.dataLength = 3;
    const std::uint8_t data[3] = {7, 8, 9};
    std::vector<std::uint8_t> request(PackedRequestSize(STI_CMD_OUT, 3));
    PackRequest(out, data, request);
    const std::uint8_t expected[27] = {2, 0, 0, 0, 0x1B, 0, 0, 0, 1, 0, 0, 0, 0xEE, 0,
                                       6, 0, 0, 0, 0,    0, 3, 0, 0, 0, 7, 8, 9};
    EXPECT_EQ(request, std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
}

TEST(PackedExchange, AReplyOfTheWrongSizeChangesNothing) {
    std::vector<std::uint8_t> reply(68 + 8, 0xAB);
    reply[0] = 1;
    STI_SCSI_STATUS status{};
    status.completion = 0x55;
    std::vector<std::uint8_t> data(8, 0);
    EXPECT_FALSE(UnpackReply(STI_CMD_IN, reply, reply.size() - 1, status, data));
    EXPECT_EQ(status.completion, 0x55u);
    EXPECT_EQ(data, std::vector<std::uint8_t>(8, 0));
    ASSERT_TRUE(UnpackReply(STI_CMD_IN, reply, reply.size(), status, data));
    EXPECT_EQ(status.completion, 0xABABAB01u);
    EXPECT_EQ(data, std::vector<std::uint8_t>(8, 0xAB));
}
