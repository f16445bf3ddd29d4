// The still-image pass-through blocks as a minidriver receives them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Rig.h"

using namespace simtest;

namespace {

std::vector<std::uint8_t> Packed(std::uint32_t direction, std::vector<std::uint8_t> cdb,
                                 std::uint32_t length, std::vector<std::uint8_t> data = {},
                                 std::size_t pad = 0) {
    simcore::PackedRequest header{};
    header.direction = direction;
    std::memcpy(header.cdb, cdb.data(), cdb.size());
    header.cdbLength = static_cast<std::uint16_t>(cdb.size());
    header.dataLength = length;
    std::vector<std::uint8_t> block(sizeof header + data.size() + pad, 0x62);
    std::memcpy(block.data(), &header, sizeof header);
    std::copy(data.begin(), data.end(), block.begin() + sizeof header);
    return block;
}

std::uint32_t StatusOf(const std::vector<std::uint8_t>& reply) {
    std::uint32_t status;
    std::memcpy(&status, reply.data(), 4);
    return status;
}

}  // namespace

TEST(Wire, PackedRequestsRunAndTrustTheHeaderLengths) {
    Rig rig;
    std::vector<std::uint8_t> reply(68 + 36, 0x62);
    auto result = simcore::RunPacked(Packed(1, {0x12, 0, 0, 0, 36, 0}, 36, {}, 4), reply, rig, 'T');
    EXPECT_EQ(result, simcore::WireResult::Ran);
    EXPECT_EQ(StatusOf(reply), 1u);
    EXPECT_EQ(std::string(reply.begin() + 68 + 16, reply.begin() + 68 + 22), "QX-410");

    // The event library pads a short data-in reply to 72 bytes and a request to 28.
    std::vector<std::uint8_t> small(72, 0);
    rig.State().feederCount = 1;
    result = simcore::RunPacked(Packed(1, {0x28, 0, 0x8B, 0, 0, 0, 0, 0, 1, 0}, 1, {}, 4), small,
                                rig, 'T');
    EXPECT_EQ(StatusOf(small), 1u);
    EXPECT_EQ(small[68], 1);

    std::vector<std::uint8_t> status(72, 0);
    simcore::RunPacked(Packed(2, {0x2A, 0, 0x84, 0, 0, 0, 0, 0, 8, 0}, 8, {0, 4, 1, 0, 0, 0, 0, 7}),
                       status, rig, 'T');
    EXPECT_EQ(StatusOf(status), 1u);
    EXPECT_EQ(rig.State().panel[7], 7);
}

TEST(Wire, MalformedRequestsAreCheckConditionsNotCrashes) {
    const struct {
        const char* what;
        std::vector<std::uint8_t> request;
        std::size_t replySize;
    } cases[] = {
        {"data out longer than the request", Packed(2, {0x2A, 0, 0x84, 0, 0, 0, 0, 0, 8, 0}, 4000),
         72},
        {"data in longer than the reply", Packed(1, {0x12, 0, 0, 0, 36, 0}, 36), 72},
        {"a 12-byte command block", Packed(0, std::vector<std::uint8_t>(10, 0), 0), 72},
        {"an unknown direction", Packed(7, {0, 0, 0, 0, 0, 0}, 0), 72},
        {"a truncated header", std::vector<std::uint8_t>(10, 0), 72},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto request = c.request;
        if (std::string(c.what) == "a 12-byte command block") request[14] = 12;
        std::vector<std::uint8_t> reply(c.replySize, 0x62);
        simcore::RunPacked(request, reply, rig, 'T');
        EXPECT_EQ(StatusOf(reply), 4u) << c.what;
        EXPECT_EQ(KeyOf(rig.Sense()).key, 5) << c.what;
    }
    Rig rig;
    std::vector<std::uint8_t> tiny(40, 0x62);
    EXPECT_EQ(simcore::RunPacked(Packed(0, {0, 0, 0, 0, 0, 0}, 0), tiny, rig, 'T'),
              simcore::WireResult::Malformed);
}

TEST(Wire, ALostReplyLeavesTheReplyUntouched) {
    Rig rig;
    rig.State().faults[0].when = simcore::FaultWhen::AtCommand;
    rig.State().faults[0].kind = simcore::FaultKind::LostReply;
    rig.State().faults[0].opcode = 0xFFFF;
    rig.State().faults[0].countdown = 1;
    std::vector<std::uint8_t> reply(72, 0x62);
    EXPECT_EQ(simcore::RunPacked(Packed(0, {0, 0, 0, 0, 0, 0}, 0), reply, rig, 'T'),
              simcore::WireResult::Lost);
    EXPECT_EQ(reply, std::vector<std::uint8_t>(72, 0x62));
}
