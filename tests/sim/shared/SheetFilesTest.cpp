// Image files of every common page format feed the simulated scanner as they are: the faces that
// come out are the pictures that other encoders put in (tests/sim/shared/sheets/make-sheets).

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "../../../sim/src/SharedDevice.h"

namespace {

// The picture of make-sheets, 45 x 30.
constexpr int kWidth = 45, kHeight = 30;
enum class Content { BlackWhite, Grey, Colour };

std::array<int, 3> Expected(Content content, int x, int y) {
    const bool black = (2 <= x && x < 14 && 3 <= y && y < 11) || x == 40;
    const bool band = 20 <= y && y < 26 && x < 36;
    if (black) return {0, 0, 0};
    if (!band || content == Content::BlackWhite) return {255, 255, 255};
    if (content == Content::Grey)
        return x < 22 ? std::array{64, 64, 64} : std::array{192, 192, 192};
    return x < 22 ? std::array{255, 0, 0} : std::array{0, 160, 0};
}

/// True when an area of another colour lies within two pixels: there a lossy file may blur.
bool NearAnEdge(Content content, int x, int y) {
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (Expected(content, std::clamp(x + dx, 0, kWidth - 1),
                         std::clamp(y + dy, 0, kHeight - 1)) != Expected(content, x, y))
                return true;
    return false;
}

std::string SheetPath(const char* file) {
    std::string path = std::string("Z:") + QX_SHEETS_DIR + "/" + file;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

}  // namespace

TEST(SheetFiles, EveryCommonPageFormatGivesItsPicture) {
    const struct {
        const char* file;
        Content content;
        int tolerance;  // JPEG is lossy: it is compared away from the edges, this closely
    } cases[] = {
        {"bw.png", Content::BlackWhite, 0},  {"grey.png", Content::Grey, 0},
        {"palette.png", Content::Colour, 0}, {"rgb.png", Content::Colour, 0},
        {"g4.tif", Content::BlackWhite, 0},  {"grey.tif", Content::Grey, 0},
        {"palette.tif", Content::Colour, 0}, {"bw.bmp", Content::BlackWhite, 0},
        {"grey.bmp", Content::Grey, 0},      {"palette.bmp", Content::Colour, 0},
        {"colour.jpg", Content::Colour, 40}, {"grey.jpg", Content::Grey, 24},
    };
    auto sheets = sim::MakePlatformSheets();
    for (const auto& c : cases) {
        std::string error;
        const auto face = sheets->Face(simcore::FileFace(SheetPath(c.file), 150), error);
        ASSERT_TRUE(face) << c.file << ": " << error;
        ASSERT_EQ(face->width, kWidth) << c.file;
        ASSERT_EQ(face->height, kHeight) << c.file;
        EXPECT_EQ(face->dpi, 150) << c.file;
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (c.tolerance > 0 && NearAnEdge(c.content, x, y)) continue;
                const std::array<int, 3> want = Expected(c.content, x, y);
                const std::uint8_t* got = face->Pixel(x, y);
                for (int i = 0; i < 3; ++i) {
                    if (std::abs(got[i] - want[i]) > c.tolerance) {
                        if (++wrong <= 3)
                            ADD_FAILURE()
                                << c.file << " at " << x << "," << y << ": " << int{got[0]} << " "
                                << int{got[1]} << " " << int{got[2]};
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.file;
    }
}
