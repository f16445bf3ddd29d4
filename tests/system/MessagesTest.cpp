// Every tag message for every tag identifier, with indexes and values beyond every range, then
// the gamma and dither messages for every identifier: the driver answers each, and crashes on
// none. A running scan afterwards shows the driver is still whole.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Rig.h"
#include "sdk/Isis.h"

namespace systemtest {
namespace {

struct Rational {
    std::int32_t numerator, denominator;
};

constexpr std::uint16_t kIndexes[] = {0, 1, 2, 255, 256, 0x7FFF, 0x8000, 0xFFFF};
constexpr std::int32_t kLongs[] = {INT_MIN, -65536, -1, 0, 1, 2, 255, 65535, 65536, INT_MAX};
constexpr Rational kRationals[] = {{0, 0},       {1, 0},       {-1, 1},  {1, -1}, {INT_MAX, 1},
                                   {INT_MIN, 1}, {1, INT_MAX}, {600, 1}, {0, 1}};
// Lengths a text tag is given: none, one, a little, far beyond any field.
constexpr std::int32_t kLengths[] = {-1, 0, 1, 64, 65535, 65536, 1 << 24};

class Messages {
public:
    explicit Messages(host::IsisHost& host) : m_host(host), m_buffer(1 << 17, 0) {}

    std::int32_t Send(std::uint32_t message, std::uint16_t tag, std::uint16_t high,
                      std::int32_t l2) {
        ++m_sent;
        const auto l1 = static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | tag);
        return m_host.Send(message, l1, l2);
    }
    std::int32_t Buffer() {
        return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(m_buffer.data()));
    }

    /// The read messages with every index: answers go to a buffer large enough for any of them.
    void Reads(std::uint16_t tag) {
        for (const std::uint32_t m :
             {sdk::PIX_DRV_GET_LENGTH, sdk::PIX_DRV_GET_TWAININFO, sdk::PIX_DRV_GET_LENGTH_DEFAULT,
              sdk::PIX_DRV_GET_TYPE, sdk::PIX_DRV_GET_AFFECT_COUNT, sdk::PIX_DRV_GET_CHOICE_COUNT,
              sdk::PIX_DRV_GET_CHOICE_FLAGS})
            Send(m, tag, 0, Buffer());
        for (const std::uint16_t index : kIndexes)
            for (const std::uint32_t m :
                 {sdk::PIX_DRV_GET_LONG, sdk::PIX_DRV_GET_RATIONAL, sdk::PIX_DRV_GET_ASCII,
                  sdk::PIX_DRV_GET_LONG_DEFAULT, sdk::PIX_DRV_GET_RATIONAL_DEFAULT,
                  sdk::PIX_DRV_GET_ASCII_DEFAULT, sdk::PIX_DRV_GET_AFFECT,
                  sdk::PIX_DRV_GET_CHOICE_LONG, sdk::PIX_DRV_GET_CHOICE_RATIONAL,
                  sdk::PIX_DRV_GET_CHOICE_ASCII, sdk::PIX_DRV_GET_CHOICE_ASCII_LEN})
                Send(m, tag, index, Buffer());
    }

    /// The write messages with every index and value, and the save and restore of a value.
    void Writes(std::uint16_t tag) {
        Send(sdk::PIX_DRV_SAVE_VALUE, tag, 0, 0);
        for (const std::uint16_t index : kIndexes) {
            for (const std::int32_t value : kLongs) Send(sdk::PIX_DRV_SET_LONG, tag, index, value);
            for (Rational r : kRationals)
                Send(sdk::PIX_DRV_SET_RATIONAL, tag, index,
                     static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&r)));
        }
        for (const std::string& text : Texts())
            Send(sdk::PIX_DRV_SET_ASCII, tag, 0,
                 static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(text.c_str())));
        for (const std::int32_t length : kLengths) {
            Send(sdk::PIX_DRV_SET_LENGTH, tag, 0, length);
            Reads(tag);
        }
        Send(sdk::PIX_DRV_RESTORE_VALUE, tag, 0, 0);
        Send(sdk::PIX_DRV_SAVE_VALUE, tag, 0, 0);
        Send(sdk::PIX_DRV_FLUSH_VALUE, tag, 0, 0);
        Send(sdk::PIX_DRV_SET_DEFAULT, tag, 0, 0);
        Send(sdk::PIX_DRV_RESTORE_VALUE, tag, 0, 0);
    }

    long Sent() const { return m_sent; }

private:
    static const std::vector<std::string>& Texts() {
        static const std::vector<std::string> texts = {
            "", "0", "-1", "x", "%s%s%s%n", std::string(300, 'A'), std::string(70000, 'B')};
        return texts;
    }

    host::IsisHost& m_host;
    std::vector<char> m_buffer;
    long m_sent = 0;
};

TEST(NothingLost, EveryTagMessageForEveryTagWithValuesOutOfRangeCrashesNothing) {
    Scanner scanner;
    Messages messages(scanner.Host());
    std::vector<std::uint16_t> known;
    // A tag is known when any plain read of it is answered; a tag that is there but not
    // available now still counts.
    for (std::uint32_t tag = 0; tag <= 0xFFFF; ++tag) {
        const auto id = static_cast<std::uint16_t>(tag);
        bool answered = false;
        for (const std::uint32_t m :
             {sdk::PIX_DRV_GET_TYPE, sdk::PIX_DRV_GET_LENGTH, sdk::PIX_DRV_GET_LONG})
            answered = answered || messages.Send(m, id, 0, messages.Buffer()) >= 0;
        if (answered)
            known.push_back(id);
        else
            messages.Send(sdk::PIX_DRV_SET_LONG, id, 0, 1);
    }
    std::printf("the driver knows %zu tags\n", known.size());
    ASSERT_GT(known.size(), 100u);
    for (const std::uint16_t tag : known) {
        SCOPED_TRACE("tag " + std::to_string(tag));
        std::printf("tag %u\n", tag);  // a crash names its tag
        std::fflush(stdout);
        messages.Reads(tag);
        messages.Writes(tag);
    }
    for (const std::uint16_t tag : known) {
        messages.Send(sdk::PIX_DRV_SEND_GAMMA, tag, 0, 0);
        messages.Send(sdk::PIX_DRV_SEND_DITHER, tag, 0, 0);
    }
    std::printf("%ld messages sent\n", messages.Sent());

    // Whatever the values became, the driver still ends and a new one scans.
    scanner.Restart();
    ASSERT_TRUE(scanner.Configure({}));
    const Batch batch = scanner.ScanAgain(1);
    EXPECT_EQ(batch.Code(), kNoPage);
    EXPECT_EQ(batch.pages.size(), 2u);
}

}  // namespace
}  // namespace systemtest
