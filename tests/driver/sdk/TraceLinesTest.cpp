/*
 * Checks the text and flush flag of trace lines by standing in for the trace's clock and sink. A
 * TraceCapture empties g_lines, resets the clock and installs the hooks and the mask; calls such
 * as SDKPrintf and SDKPrintHex then end in Capture, which stores what the assertions read. The
 * hooks, the mask and g_lines are shared by the whole process, so captures must follow one another
 * and not overlap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/Trace.h"

using namespace sdk;

namespace {

struct Line {
    std::string text;
    bool flushed;
};
std::vector<Line> g_lines;
void Capture(const char* line, bool flush) { g_lines.push_back({line, flush}); }

std::uint32_t g_now = 1000;
std::uint32_t Now() { return g_now; }
std::uint32_t Thread() { return 0x1A4; }

/// Captures the lines of one scope under a given mask; the clock starts at 1000 ms.
struct TraceCapture {
    explicit TraceCapture(std::int32_t mask) {
        g_lines.clear();
        // The clock is set back before SetTraceClock because times are shown relative to it: a
        // later 3456 appears as 2.456.
        g_now = 1000;
        SetTraceClock(Now, Thread);
        SetTraceSink(Capture);
        g_traceMask = mask;
    }
    ~TraceCapture() {
        // Mask 0 comes first: it writes nothing, so no line can look for the sink or clock while
        // they are taken away.
        g_traceMask = 0;
        SetTraceSink(nullptr);
        SetTraceClock(nullptr, nullptr);
        SetTraceMaxLogging(false);
    }
};

}  // namespace

TEST(TraceLines, TheMaskChoosesTheLinesAndMinusTwoWritesAndFlushesEveryOne) {
    // Category 0 shares no bit with a mask, so "none" appears under -2 alone, while kTraceAll
    // passes under 8 as well.
    const struct {
        std::int32_t mask;
        std::vector<std::string> written;
        bool flushed;
    } cases[] = {
        {8, {"ISIS_MSG  eight", "UNKNOWN   all"}, false},
        {-2, {"UNKNOWN   none", "SCSI_CMD  two", "ISIS_MSG  eight", "UNKNOWN   all"}, true},
        {0, {}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        TraceCapture capture(c.mask);
        SDKPrintf(0, "none");
        SDKPrintf(kTraceScsiCmd, "two");
        SDK_TRACE(kTraceIsisMsg, "eight");
        SDKPrintf(kTraceAll, "all");
        ASSERT_EQ(g_lines.size(), c.written.size());
        for (std::size_t i = 0; i < g_lines.size(); ++i) {
            EXPECT_NE(g_lines[i].text.find(c.written[i] + "\r\n"), std::string::npos)
                << g_lines[i].text;
            EXPECT_EQ(g_lines[i].flushed, c.flushed);
        }
    }
}

TEST(TraceLines, APrefixOfTimeThreadAndCategoryAndOneLineEnd) {
    TraceCapture capture(-1);
    g_now = 3456;
    SDKPrintf(kTraceXmlStream, "two breaks\n\n");
    // Two category bits together match no single name, hence UNKNOWN in the expected prefix.
    SDKPrintf(kTraceIsisMsg | kTraceScanApp, "mixed");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].text, "   2.456 t1a4   XML_STRM  two breaks\r\n");
    EXPECT_EQ(g_lines[1].text, "   2.456 t1a4   UNKNOWN   mixed\r\n");
}

TEST(TraceLines, HexDumpsCutLongDataUnlessEverythingIsAsked) {
    const std::vector<unsigned char> data(600, '%');
    // A row holds 16 bytes: 600 bytes need 38 rows, the last half full, and 512 fill exactly 32.
    // Without maximum logging 600 bytes stop after 4 rows, and length 0 still gives one blank row.
    const struct {
        std::size_t length;
        bool maxLogging;
        std::size_t rows;
        bool cut;
    } cases[] = {{600, false, 4, true},
                 {600, true, 38, false},
                 {512, false, 32, false},
                 {0, false, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        TraceCapture capture(-1);
        SetTraceMaxLogging(c.maxLogging);
        SDKPrintHex(kTraceScsiData, "block", data.data(), c.length);
        // Description, rule, the rows, the cut mark, the rule.
        ASSERT_EQ(g_lines.size(), 2 + c.rows + (c.cut ? 1 : 0) + 1);
        EXPECT_NE(g_lines[0].text.find("Description: block, Len " + std::to_string(c.length)),
                  std::string::npos);
        EXPECT_NE(g_lines[1].text.find(std::string(58, '-') + "\r\n"), std::string::npos);
        const std::string& first = g_lines[2].text;
        if (c.length == 0) {
            EXPECT_NE(first.find("  0 - " + std::string(48, ' ') + "\r\n"), std::string::npos);
        } else {
            EXPECT_NE(first.find("  0 - 25 25 "), std::string::npos);
            // The 16 percent signs of a row come out doubled, as 32 characters.
            EXPECT_NE(first.find(std::string(32, '%') + "\r\n"), std::string::npos);
        }
        if (c.cut) {
            EXPECT_NE(g_lines[2 + c.rows].text.find("      ...etc..."), std::string::npos);
        }
    }
}
