// The image-processing library's wrappers over whole pages of pieces, through the library itself.
#include <gtest/gtest.h>

#include "Host.h"
#include "Imaging.h"
#include "Process.h"
#include "Raster.h"
#include "testsupport/ImagingEntries.h"

namespace vscan {
namespace {

CVlmImageRaster GreyPiece(int width, int lines, int dpi, std::uint8_t value) {
    CVlmImageRaster piece;
    EXPECT_TRUE(piece.CreateImageEx({width, lines, width, 8, 1, Order::Pixel, dpi, dpi}));
    for (std::size_t i = 0; i < piece.GetSize(); ++i) piece.GetBuffer()[i] = value;
    return piece;
}

TEST(MoireReduction, LeavesEveryPieceOfAPageOutsideItsResolutionsAsItIsTheLastToo) {
    // Only pieces at 300 or 600 dpi are the reducer's: a 200 dpi page goes through it unchanged,
    // its last piece as its first, so that no page comes out of two widths.
    DefaultHost().Reset();
    testsupport::RegisterImagingEntries();
    CVlmReduceMoire reducer(ImagingEntries::Bind());
    ASSERT_TRUE(reducer.Init(50, 100, 100, 100, 100, 200, 200, 200));
    for (int status : {FIRST_IMAGE, MIDLE_IMAGE, LAST_IMAGE}) {
        CVlmImageRaster piece = GreyPiece(100, 8, 200, 90);
        const bool done = status == FIRST_IMAGE   ? reducer.First(piece)
                          : status == MIDLE_IMAGE ? reducer.Next(piece)
                                                  : reducer.Last(piece);
        ASSERT_TRUE(done) << status;
        EXPECT_EQ(piece.GetWidth(), 100) << status;
        EXPECT_EQ(piece.GetHeight(), 8) << status;
        EXPECT_EQ(piece.Info().xres, 200) << status;
    }
}

}  // namespace
}  // namespace vscan
