// The JPEG decoder object as the driver's wrapper drives it: fed in pieces, reporting through its
// callback, encoding the page again.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jpgdc/VlmJpgDC.h"

namespace {

// A complete baseline image of 8 x 8 pixels, three components.
const char* kTinyJpeg =
    "ffd8ffe000104a4649460001010100c800c80000ffdb00430008060607060508"
    "0707070909080a0c140d0c0b0b0c1912130f141d1a1f1e1d1a1c1c20242e2720"
    "222c231c1c2837292c30313434341f27393d38323c2e333432ffdb0043010909"
    "090c0b0c180d0d1832211c213232323232323232323232323232323232323232"
    "323232323232323232323232323232323232323232323232323232323232ffc0"
    "0011080008000803012200021101031101ffc400150001010000000000000000"
    "0000000000000008ffc40014100100000000000000000000000000000000ffc4"
    "0014010100000000000000000000000000000000ffc400141101000000000000"
    "00000000000000000000ffda000c03010002110311003f009fc007ffd9";

// Turns each pair of hex digits into one byte. The loop tests p[0] before p[1], so it stops at the
// terminator without reading past it, and a single digit left over is dropped.
std::vector<std::uint8_t> Bytes(const char* hex) {
    std::vector<std::uint8_t> out;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return out;
}

struct Seen {
    std::vector<int> events;
    IMGINFO page{};
    std::vector<std::uint8_t> encoded;
};

// The page record and the encoded bytes are copied during the call, so the test does not depend on
// how long the decoder keeps them at that address. Encoded data may come in several events and is
// appended in order.
int QX_CDECL OnEvent(void* context, int event, void* address, std::uint32_t length) {
    auto* seen = static_cast<Seen*>(context);
    seen->events.push_back(event);
    if (event == jpgdc::kEventImageInfo) seen->page = *static_cast<IMGINFO*>(address);
    if (event == jpgdc::kEventData) {
        const auto* b = static_cast<const std::uint8_t*>(address);
        seen->encoded.insert(seen->encoded.end(), b, b + length);
    }
    return 0;
}

class JpgDC : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, which is why it checks
    // the module for null.
    void SetUp() override {
        m_module = ::LoadLibraryW(L"VlmJpgDC.dll");
        ASSERT_NE(m_module, nullptr);
        m_create = reinterpret_cast<decltype(&CreateJpgDCClassObject)>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "CreateJpgDCClassObject")));
        ASSERT_NE(m_create, nullptr);
    }
    void TearDown() override {
        if (m_module) ::FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
    decltype(&CreateJpgDCClassObject) m_create = nullptr;
};

}  // namespace

TEST_F(JpgDC, DecodesAStreamFedInPiecesThenEncodesThePageAgain) {
    IJpgDecoder* decoder = m_create();
    ASSERT_NE(decoder, nullptr);
    Seen seen;
    // The last field is 1 here and 0 in the decode-only test, where no encoded data may arrive.
    const JpgDCCallback callback{OnEvent, &seen, 1};
    ASSERT_EQ(decoder->SetCallback(&callback), 0);
    const auto stream = Bytes(kTinyJpeg);
    // Guards the hex text itself: a lost digit pair would otherwise look like a decoder failure.
    ASSERT_EQ(stream.size(), 285u);
    EXPECT_EQ(decoder->PutData(stream.data(), 100), 0);
    EXPECT_TRUE(seen.events.empty());  // nothing before the end of the stream
    EXPECT_EQ(
        decoder->PutData(stream.data() + 100, static_cast<std::uint32_t>(stream.size() - 100)), 0);
    // One image info, eight progress events for the eight lines, one output info and at least one
    // piece of data make 11. As an assertion it also protects the access to index 9 below.
    ASSERT_GE(seen.events.size(), 11u);
    EXPECT_EQ(seen.events.front(), jpgdc::kEventImageInfo);
    EXPECT_EQ(seen.page.lWidth, 8u);
    EXPECT_EQ(seen.page.lHeight, 8u);
    EXPECT_EQ(seen.page.lSpp, 3u);
    EXPECT_EQ(seen.page.lXResolution, 200u);
    EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), jpgdc::kEventProgress), 8);
    EXPECT_EQ(seen.events[9], jpgdc::kEventOutputInfo);
    ASSERT_GE(seen.encoded.size(), 4u);
    // 0xFF 0xD8 is the marker that starts every JPEG stream.
    EXPECT_EQ(seen.encoded[0], 0xFF);
    EXPECT_EQ(seen.encoded[1], 0xD8);
    // Must come before TearDown unloads the library, since the object's code lives there.
    decoder->Release();
}

TEST_F(JpgDC, DecodeOnlyModeEncodesNothingAndABrokenStreamFails) {
    IJpgDecoder* decoder = m_create();
    ASSERT_NE(decoder, nullptr);
    Seen seen;
    const JpgDCCallback callback{OnEvent, &seen, 0};
    decoder->SetCallback(&callback);
    const auto stream = Bytes(kTinyJpeg);
    EXPECT_EQ(decoder->PutData(stream.data(), static_cast<std::uint32_t>(stream.size())), 0);
    EXPECT_TRUE(seen.encoded.empty());
    // Has a proper start and end marker with nonsense between them, so the decoder sees a whole
    // stream and has to reject its content.
    const std::uint8_t broken[] = {0xFF, 0xD8, 0x12, 0x34, 0x56, 0xFF, 0xD9};
    // The same decoder has just finished a good page; without clearing, its events would hide
    // whether the broken stream reported any.
    seen.events.clear();
    EXPECT_NE(decoder->PutData(broken, sizeof(broken)), 0);
    EXPECT_TRUE(seen.events.empty());
    EXPECT_EQ(decoder->PutData(nullptr, 4), -1);
    decoder->Release();
}
