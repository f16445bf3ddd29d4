// The endorser library as the add-on filter drives it.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "addon/VlmAddon.h"

namespace {

// A white page of 8-bit grey with the record that describes it. `info` points into `pixels`, so a
// copied Page would still describe the pixels of the one it was copied from.
struct Page {
    std::vector<std::uint8_t> pixels;
    IMGINFO info{};
    Page(int width, int height) : pixels(static_cast<std::size_t>(width) * height, 255) {
        // Lines have no padding: the width serves as the line length too, and the size is width *
        // height, 48000 bytes for 400 x 120.
        info = {sizeof(IMGINFO),
                pixels.data(),
                0,
                0,
                static_cast<std::uint32_t>(width),
                static_cast<std::uint32_t>(height),
                static_cast<std::uint32_t>(width),
                static_cast<std::uint32_t>(width * height),
                8,
                1,
                0,
                200,
                200};
    }
    /// Dark pixels within the rectangle.
    int Dark(int left, int top, int right, int bottom) const {
        // Right and bottom are exclusive, so 200, 40, 216, 56 covers 16 x 16 = 256 pixels. Nothing
        // is clipped: the rectangle must lie within the page.
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                n += pixels[static_cast<std::size_t>(y) * info.lWidth + x] < 128;
        }
        return n;
    }
};

// Loads the library afresh for each test and looks its two functions up by name. A failed ASSERT
// in `SetUp` keeps the test body from running with null pointers.
class Addon : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = ::LoadLibraryW(L"VlmAddon.dll");
        ASSERT_NE(m_module, nullptr);
        // The type comes from the header's declaration, so the calls in the tests are checked
        // against it; the export itself is found by name only.
        m_create = reinterpret_cast<decltype(&CreateAddonInstance)>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "CreateAddonInstance")));
        m_compose = reinterpret_cast<decltype(&ComposeTextAndBitmap)>(
            reinterpret_cast<void*>(::GetProcAddress(m_module, "ComposeTextAndBitmap")));
        ASSERT_NE(m_create, nullptr);
        ASSERT_NE(m_compose, nullptr);
    }
    void TearDown() override {
        // GoogleTest calls this even after a failed `SetUp`, when there may be no module to free.
        if (m_module) ::FreeLibrary(m_module);
    }
    HMODULE m_module = nullptr;
    decltype(&CreateAddonInstance) m_create = nullptr;
    decltype(&ComposeTextAndBitmap) m_compose = nullptr;
};

}  // namespace

TEST_F(Addon, PrintsTheTextWhereItIsAsked) {
    IAddonInstance* addon = m_create();
    ASSERT_NE(addon, nullptr);
    Page page(400, 120);
    EXPECT_EQ(addon->SetNormalFont(), 0);
    EXPECT_EQ(addon->PrintOnPage(&page.info, 20, 30, "No. 000123"), 0);
    // A low bound, as the exact number of dark pixels depends on the font and how it is drawn. The
    // empty areas checked next stop two pixels short of the text's origin at 20, 30.
    EXPECT_GT(page.Dark(20, 30, 400, 120), 100);
    EXPECT_EQ(page.Dark(0, 0, 400, 28), 0);  // nothing above the text
    EXPECT_EQ(page.Dark(0, 0, 18, 120), 0);  // nor left of it
    EXPECT_EQ(addon->PrintOnPage(nullptr, 0, 0, "x"), -1);
    EXPECT_EQ(addon->Finish(), 0);
    // The instance has to go before `TearDown` frees the library, since the code behind its
    // methods lives there.
    addon->Release();
}

// The block leads to everything else by pointers: the page, the header, and two items, which point
// to the text with its font and to the bitmap with its image. All of them are locals that stay
// alive until the calls are over.
TEST_F(Addon, ComposesTextAndBitmapIntoAPage) {
    Page page(300, 100);
    std::vector<std::uint8_t> stamp(16 * 16,
                                    0);  // black square, painted (OR) onto white stays white
    IMGINFO stampInfo{sizeof(IMGINFO), stamp.data(), 0, 0, 16, 16, 16, 256, 8, 1, 0, 200, 200};
    const AddonFont font{sizeof(AddonFont), 10, 10, 200, 0, 0};
    const AddonText text{sizeof(AddonText), "ABC", 10, 10, &font};
    const AddonBitmap bitmap{sizeof(AddonBitmap), &stampInfo, 200, 40};
    // The header asks for SRCPAINT but both items for SRCCOPY. Painting would give 0 | 255 = 255,
    // a white square, so the count of dark pixels below shows that the item's own operation is the
    // one used.
    const AddonHeader header{sizeof(AddonHeader), 0, SRCPAINT, 0, 0, 300, 100};
    const AddonItem items[] = {{sizeof(AddonItem), addon::kItemText, &text, SRCCOPY},
                               {sizeof(AddonItem), addon::kItemBitmap, &bitmap, SRCCOPY}};
    const AddonComposeBlock block{sizeof(AddonComposeBlock), 0, &page.info, &header, 2, items};
    ASSERT_EQ(m_compose(&block), 0);
    EXPECT_GT(page.Dark(10, 10, 120, 60), 20);
    EXPECT_EQ(page.Dark(200, 40, 216, 56), 256);  // copied
    // Copies the pointers, not what they point to; just the target differs from the block that
    // worked.
    AddonComposeBlock bad = block;
    bad.target = nullptr;
    EXPECT_EQ(m_compose(&bad), -1);
    EXPECT_EQ(m_compose(nullptr), -1);
}
