// The text-direction finder over the direction pages, each fed four ways at 200 and 300 dpi,
// through the entry the driver calls: a page whose letters reach above their lines more than
// below (Latin text, also under a photo, and the joined right-to-left script) always comes out
// upright; any other page comes out upright or, where the finder is unsure, as fed; an upright
// page is never turned.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "direction/Pages.h"
#include "txo/txo20.h"

using namespace qx::quality;

namespace {

/// The direction found, or none when the finder is unsure.
std::optional<int> Found(const BitPage& page) {
    const DirectionImage image{page.rows.data(), page.lineBytes, page.width, page.height, page.dpi};
    std::int32_t degrees = -1;
    const int result = OcrRecognizeDirection(&image, &degrees);
    if (result != txo::kRecognized) {
        EXPECT_EQ(degrees, 0) << "an unsure answer names no direction";
        return std::nullopt;
    }
    return degrees;
}

}  // namespace

TEST(DirectionSet, EveryPageComesOutUprightOrAsFedAndNoUprightPageIsTurned) {
    for (int kind = 0; kind < static_cast<int>(DirectionKinds().size()); ++kind) {
        for (const int dpi : {200, 300}) {
            const DirectionPage page = MakeDirectionPage(kind, dpi);
            for (int quarters = 0; quarters < 4; ++quarters) {
                SCOPED_TRACE(page.name + " at " + std::to_string(dpi) + " dpi fed turned by " +
                             std::to_string(quarters * 90));
                const std::optional<int> found = Found(Turned(page.upright, quarters));
                if (page.demand == DirectionDemand::Upright || found) {
                    EXPECT_EQ(found, quarters * 90);
                }
            }
        }
    }
}
