// A whole page read into the page buffer in passes, against a device that sends a page of known
// bytes and ends it with a short read: what the buffer holds is the page, in whole lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FlowDriver.h"
#include "model/PageImageBuffer.h"
#include "tags/ModelTags.h"

namespace {

constexpr int kEndZone = -4522;
constexpr int kShortRead = -4700;
constexpr std::int32_t kLineBytes = 100;

/// A device that holds one page and sends it in order; the READ that asks for more than is left
/// ends short, with the bytes it did not send as its residue.
class PageDevice : public testing_flow::FlowDriver {
public:
    std::vector<std::uint8_t> page;
    std::size_t sent = 0;
    std::vector<std::uint32_t> asked;  // the byte count of every READ, in order
    std::int32_t lineBytes = kLineBytes;

    std::int32_t ReadImageData(void* buffer, std::uint32_t bytes, std::int32_t* error) override {
        asked.push_back(bytes);
        const std::size_t n = std::min<std::size_t>(bytes, page.size() - sent);
        std::memcpy(buffer, page.data() + sent, n);
        sent += n;
        if (n == bytes) return 0;
        *error = kShortRead;
        pM->m_lResidue = static_cast<std::int32_t>(bytes - n);
        return 1;
    }
    std::int32_t GetByteSync(std::int32_t, bool, bool, std::int32_t, std::int32_t) override {
        return lineBytes;
    }
    void ReadRoundEnd(bool, bool) override {}
};

/// Reads the side's page, into `buffer` or the front page buffer, until it ends; the code it ended
/// with (the end zone when the page came whole), 0 when it did not end.
int ReadToTheEnd(PageDevice& driver, model::PageImageBufferC* buffer = nullptr) {
    try {
        driver.ReadPageImage(buffer ? 11 : 5, buffer, 0, false, false, false, 0, 0);
    } catch (int code) {
        return code;
    }
    return 0;
}

/// `bytes` of page data, each line of it filled with its own number.
std::vector<std::uint8_t> PageOf(std::size_t bytes) {
    std::vector<std::uint8_t> page(bytes);
    for (std::size_t i = 0; i < bytes; ++i) page[i] = static_cast<std::uint8_t>(i / kLineBytes + 1);
    return page;
}

std::vector<std::uint8_t> Contents(model::PageImageBufferC& buffer) {
    std::vector<std::uint8_t> bytes(buffer.GetSize());
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    if (!bytes.empty()) buffer.Read(bytes.data(), static_cast<DWORD>(bytes.size()));
    return bytes;
}

// While the page's length is not known yet the passes stream at the transfer size, which need
// not be whole lines: the page that the buffer keeps is cut to whole lines, not its last pass.
TEST(PageRead, AStreamedPageKeepsEveryWholeLineItsPassesBrought) {
    const struct {
        const char* name;
        std::int32_t maxTransfer;
        std::size_t pageBytes, keptBytes;
    } cases[] = {
        {"passes of whole lines", 1000, 2500, 2500},
        {"passes across lines", 1030, 2500, 2500},
        {"a page ending in part of a line", 1030, 2550, 2500},
        {"a page shorter than one pass", 1030, 250, 200},
    };
    for (const auto& c : cases)
        for (const bool intoBuffer : {false, true}) {  // the page buffer, or a multi-scan's own
            PageDevice driver;
            driver.page = PageOf(c.pageBytes);
            driver.pM->m_MaxTransferBytes = c.maxTransfer;
            driver.pM->m_lTransferUnit = 2;
            driver.pM->m_bUsedVirtualScanner = true;
            driver.ModelTags().m_TagAutoSize.UserSetLong(0, 1);  // no size detected yet: streaming
            driver.AllReset(0x21, 0);                            // scanning, parameters set
            // The side's plan as its set-up makes it; the page's area that it measures first is
            // another subject's.
            model::TransferPlan& plan = driver.CurrentPlan();
            driver.PrepareTransferPlan(plan);
            plan.bStarted = true;
            model::PageImageBufferC own;
            model::PageImageBufferC& held = intoBuffer ? own : *driver.pM->m_pPageFrontImageBuffer;
            const std::string name = std::string(c.name) + (intoBuffer ? " (multi-scan)" : "");
            EXPECT_EQ(ReadToTheEnd(driver, intoBuffer ? &own : nullptr), kEndZone) << name;
            const std::vector<std::uint8_t> expected(driver.page.begin(),
                                                     driver.page.begin() + c.keptBytes);
            EXPECT_EQ(held.dwLineBytes, static_cast<std::uint32_t>(kLineBytes)) << name;
            EXPECT_TRUE(Contents(held) == expected)
                << name << ": " << held.GetSize() << " bytes kept of " << c.keptBytes;
        }
}

// A JPEG page's length is not known until its last READ comes back short: every pass asks for
// the streaming size, also once the page has run past what its uncompressed lines would fill, and
// also where one uncompressed line is more than half of that size.
TEST(PageRead, AJpegPageStreamsEveryPassAtTheTransferSize) {
    for (const std::int32_t line : {100, 600}) {
        SCOPED_TRACE(::testing::Message() << "uncompressed lines of " << line << " bytes");
        PageDevice driver;
        driver.lineBytes = line;
        driver.page = PageOf(5000);
        driver.pM->m_MaxTransferBytes = 1030;
        driver.pM->m_lTransferUnit = 2;
        driver.pM->m_bUsedVirtualScanner = true;
        driver.pM->m_lLastCompressionType = 0x80;
        // Scanning with its parameters set, and the JPEG header already given its size.
        driver.AllReset(0x4021, 0);
        model::TransferPlan& plan = driver.CurrentPlan();
        // The side's uncompressed page as its set-up measures it: far more than the JPEG data.
        plan.lLineBytes = line;
        plan.lTotalBytes = 100 * line;
        driver.PrepareTransferPlan(plan);
        plan.bStarted = true;
        EXPECT_EQ(ReadToTheEnd(driver), kEndZone);
        ASSERT_EQ(driver.asked.size(), 5u);
        for (std::uint32_t bytes : driver.asked) EXPECT_EQ(bytes, 1030u);
        EXPECT_EQ(driver.pM->m_pPageFrontImageBuffer->GetSize(), 5000u);
    }
}

// The read-data event works out its line and transfer sizes at its first pass and keeps them
// while its mark is set; a whole page read from the device ends that mark, so that the event's
// next reads are sized anew for the page they read.
TEST(PageRead, AWholePageReadEndsTheReadDataEventsSizesOfItsReads) {
    PageDevice driver;
    driver.page = PageOf(2500);
    driver.pM->m_MaxTransferBytes = 1000;
    driver.pM->m_lTransferUnit = 2;
    driver.pM->m_bUsedVirtualScanner = true;
    driver.ModelTags().m_TagAutoSize.UserSetLong(0, 1);  // no size detected yet: streaming
    driver.AllReset(0x21, 0);                            // scanning, parameters set
    // What the event kept from the reads of an earlier page, of 300-byte lines.
    driver.pM->m_TransferInfo = {2, 300, 600};
    driver.pM->m_bTransferInfoSet = true;
    // The side's plan as its set-up makes it (the area it measures first is another subject's).
    model::TransferPlan& plan = driver.CurrentPlan();
    driver.PrepareTransferPlan(plan);
    plan.bStarted = true;
    ASSERT_EQ(ReadToTheEnd(driver), kEndZone);
    EXPECT_FALSE(driver.pM->m_bTransferInfoSet);
    EXPECT_EQ(driver.pM->m_pPageFrontImageBuffer->GetSize(), 2500u);
}

}  // namespace
