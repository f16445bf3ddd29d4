// A spread: the front and the back of a sheet joined into one image, front left and back right.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../commands/RecordingDriver.h"

namespace {

using testing_commands::RecordingDriver;

vlm::CImageInfo* Filled(int width, int height, std::uint8_t value) {
    auto* image = new vlm::CImageInfo(width, width, height, 8, 1, 0);
    std::memset(image->Buffer(), value, image->BufferSize());
    return image;
}

TEST(SpreadSize, FrontAndBackBecomeOneImage) {
    RecordingDriver driver;
    model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    model::PageImageBufferC& back = *driver.pM->m_pPageBackImageBuffer;
    front.pPage = Filled(4, 2, 0x10);
    // Without the back's page the front stays as it is.
    driver.JoinFrontAndBack(3);
    ASSERT_NE(front.pPage, nullptr);
    EXPECT_EQ(front.pPage->Width(), 4);

    back.pPage = Filled(4, 2, 0x20);
    driver.JoinFrontAndBack(3);
    ASSERT_NE(front.pPage, nullptr);
    EXPECT_EQ(back.pPage, nullptr);
    EXPECT_EQ(front.pPage->Width(), 8);
    EXPECT_EQ(front.pPage->Height(), 2);
    EXPECT_EQ(front.pPage->Buffer()[0], 0x10);
    EXPECT_EQ(front.pPage->Buffer()[7], 0x20);
    // Joined once per sheet.
    back.pPage = Filled(4, 2, 0x30);
    driver.JoinFrontAndBack(3);
    EXPECT_EQ(front.pPage->Width(), 8);
}

TEST(SpreadSize, DoesNothingWhileTheSettingIsOff) {
    RecordingDriver driver;
    model::PageImageBufferC& front = *driver.pM->m_pPageFrontImageBuffer;
    front.pPage = Filled(4, 2, 0x10);
    vlm::CImageInfo* before = front.pPage;
    driver.SpreadSizeProc(3, nullptr, true);
    EXPECT_EQ(front.pPage, before);
    EXPECT_TRUE(driver.sent.empty());
}

}  // namespace
