#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "render/Sheets.h"
#include "txo/txo20.h"

using namespace qx::test;

namespace {

// A small proportional type face: ten rows, 0-2 ascenders, 3-7 the core, 8-9 descenders.
const std::map<char, std::vector<std::string>> kGlyphs = {
    {'a', {"", "", "", " ### ", "    #", " ####", "#   #", " ####", "", ""}},
    {'b', {"#", "#", "#", "#### ", "#   #", "#   #", "#   #", "#### ", "", ""}},
    {'c', {"", "", "", " ###", "#   ", "#   ", "#   ", " ###", "", ""}},
    {'d', {"    #", "    #", "    #", " ####", "#   #", "#   #", "#   #", " ####", "", ""}},
    {'e', {"", "", "", " ### ", "#   #", "#####", "#    ", " ####", "", ""}},
    {'f', {"  ##", " #  ", " #  ", "####", " #  ", " #  ", " #  ", " #  ", "", ""}},
    {'g', {"", "", "", " ####", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'h', {"#", "#", "#", "#### ", "#   #", "#   #", "#   #", "#   #", "", ""}},
    {'i', {"", " #", "", "##", " #", " #", " #", "###", "", ""}},
    {'j', {"", "  #", "", " ##", "  #", "  #", "  #", "  #", "  #", "## "}},
    {'k', {"#", "#", "#", "#  #", "# # ", "##  ", "# # ", "#  #", "", ""}},
    {'l', {"##", " #", " #", " #", " #", " #", " #", "###", "", ""}},
    {'m', {"", "", "", "## # ", "# # #", "# # #", "# # #", "# # #", "", ""}},
    {'n', {"", "", "", "#### ", "#   #", "#   #", "#   #", "#   #", "", ""}},
    {'o', {"", "", "", " ### ", "#   #", "#   #", "#   #", " ### ", "", ""}},
    {'p', {"", "", "", "#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'q', {"", "", "", " ####", "#   #", "#   #", " ####", "    #", "    #", "    #"}},
    {'r', {"", "", "", "# ##", "##  ", "#   ", "#   ", "#   ", "", ""}},
    {'s', {"", "", "", " ###", "#   ", " ## ", "   #", "### ", "", ""}},
    {'t', {"", " # ", " # ", "###", " # ", " # ", " # ", "  #", "", ""}},
    {'u', {"", "", "", "#   #", "#   #", "#   #", "#   #", " ####", "", ""}},
    {'v', {"", "", "", "#   #", "#   #", "#   #", " # # ", "  #  ", "", ""}},
    {'w', {"", "", "", "#   #", "# # #", "# # #", "# # #", " # # ", "", ""}},
    {'x', {"", "", "", "#   #", " # # ", "  #  ", " # # ", "#   #", "", ""}},
    {'y', {"", "", "", "#   #", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'z', {"", "", "", "#####", "   # ", "  #  ", " #   ", "#####", "", ""}},
};

const char* kText =
    "the direction of a page is found from its lines of text and from the letters that reach above "
    "them which are many more in plain english than those that hang below the line such as the "
    "letters g j p q and y while b d f h k l and t stand tall in almost every word of a sentence ";

/// A 300 dpi page of text, 1 = white, lines padded to 4 bytes; `blocky` draws square blots of
/// the same size in place of letters (a script without ascenders).
Page RenderText(int width, int height, bool blocky, std::uint32_t seed, int lineRows = 14,
                double skew = 0) {
    Page page((width + 31) / 32 * 4, height, 1, 0xFF);
    page.width = width;
    Noise noise(seed);
    const int scale = 3, lineHeight = lineRows * scale;
    std::size_t k = static_cast<std::size_t>(noise.Uniform() * 50);
    for (int top = 60; top + lineHeight < height - 60; top += lineHeight) {
        int x = 60 + static_cast<int>(noise.Uniform() * 40);
        while (x < width - 80) {
            const char ch = kText[k++ % std::strlen(kText)];
            if (ch == ' ') {
                x += 4 * scale;
                continue;
            }
            const auto& rows = kGlyphs.at(ch);
            int glyphWidth = 0;
            for (const auto& r : rows) glyphWidth = std::max<int>(glyphWidth, r.size());
            for (int gy = 0; gy < 10; ++gy) {
                for (int gx = 0; gx < glyphWidth; ++gx) {
                    const bool ink =
                        blocky ? gy >= 2 && gy < 9 && gx < glyphWidth
                               : gx < static_cast<int>(rows[gy].size()) && rows[gy][gx] == '#';
                    if (!ink) continue;
                    for (int dy = 0; dy < scale; ++dy) {
                        for (int dx = 0; dx < scale; ++dx) {
                            const int px = x + gx * scale + dx,
                                      py = top + gy * scale + dy + static_cast<int>(x * skew);
                            page.Row(py)[px / 8] &= static_cast<std::uint8_t>(~(0x80 >> (px % 8)));
                        }
                    }
                }
            }
            x += (glyphWidth + 1) * scale;
        }
    }
    for (int i = 0; i < 400; ++i) {  // specks of dirt
        const int px = static_cast<int>(noise.Uniform() * width),
                  py = static_cast<int>(noise.Uniform() * height);
        page.Row(py)[px / 8] &= static_cast<std::uint8_t>(~(0x80 >> (px % 8)));
    }
    return page;
}

/// The page turned clockwise by a quarter turn, `turns` times.
Page Turn(const Page& in, int turns) {
    Page cur = in;
    for (int t = 0; t < turns; ++t) {
        Page next((cur.height + 31) / 32 * 4, cur.width, 1, 0xFF);
        next.width = cur.height;
        for (int y = 0; y < cur.height; ++y) {
            for (int x = 0; x < cur.width; ++x) {
                if ((cur.Row(y)[x / 8] >> (7 - x % 8)) & 1) continue;
                const int nx = cur.height - 1 - y, ny = x;  // the top line goes to the right column
                next.Row(ny)[nx / 8] &= static_cast<std::uint8_t>(~(0x80 >> (nx % 8)));
            }
        }
        cur = next;
    }
    return cur;
}

int Recognize(const Page& p, std::int32_t& direction) {
    const DirectionImage image{p.pixels.data(), p.stride, p.width, p.height, 300};
    direction = -1;
    return OcrRecognizeDirection(&image, &direction);
}

}  // namespace

TEST(TextDirection, IsRightForLatinTextInAllFourTurns) {
    const Page upright = RenderText(1500, 1200, false, 7);
    for (int turns = 0; turns < 4; ++turns) {
        std::int32_t direction;
        EXPECT_EQ(Recognize(Turn(upright, turns), direction), txo::kRecognized) << turns;
        EXPECT_EQ(direction, 90 * turns);
    }
}

TEST(TextDirection, CopesWithDenseLinesAndASlightSkew) {
    const Page dense =
        RenderText(1500, 1200, false, 5, 11, 0.017);  // lines 3 pixels apart, 1 degree
    for (int turns = 0; turns < 4; ++turns) {
        std::int32_t direction;
        EXPECT_EQ(Recognize(Turn(dense, turns), direction), txo::kRecognized) << turns;
        EXPECT_EQ(direction, 90 * turns);
    }
}

TEST(TextDirection, AnswersZeroRatherThanGuess) {
    std::int32_t direction;
    const Page blots = RenderText(1500, 1200, true, 3);  // lines without ascenders or descenders
    EXPECT_EQ(Recognize(Turn(blots, 1), direction), txo::kUnsure);
    EXPECT_EQ(direction, 0);
    Page white((800 + 31) / 32 * 4, 600, 1, 0xFF);
    white.width = 800;
    EXPECT_EQ(Recognize(white, direction), txo::kNoText);
    EXPECT_EQ(direction, 0);
    EXPECT_EQ(OcrRecognizeDirection(nullptr, &direction), txo::kBadImage);
    const DirectionImage narrow{white.pixels.data(), 10, 800, 600, 300};
    EXPECT_EQ(OcrRecognizeDirection(&narrow, &direction), txo::kBadImage);
}
