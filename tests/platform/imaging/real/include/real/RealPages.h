#pragma once
// The real printed pages of the binarisation contests with their hand-made truth, as sheets that
// the scanner can be fed: each page's scan is the face at 300 dpi, its truth the sheet's truth
// (ink or paper; no words, dots, specks or stains are marked). Read from the test data with
// libpng; natively only.

#include <cstdint>
#include <string>
#include <vector>

#include "degraded/Sheets.h"

namespace qx::quality {

struct RealPageName {
    const char* name;
    bool check;  ///< kept for checking: no parameter is chosen on it
};

/// Every page, the tuning pages first, then those kept for checking.
const std::vector<RealPageName>& RealPages();

/// The folder that holds the pages (`NAME.png` and `NAME_gt.png`).
std::string RealPagesFolder();

/// Page `name` as a 300 dpi sheet. Throws std::runtime_error when it cannot be read or its truth
/// has another size.
DegradedSheet LoadRealPage(const std::string& name);

struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  ///< 3 bytes a pixel, lines `3 * width` bytes apart
};

/// Any PNG as 8-bit RGB. Throws std::runtime_error when it cannot be read.
RgbImage ReadPng(const std::string& path);

/// Writes `pixels` (`channels` 1: grey, 3: RGB; lines `channels * width` bytes apart) as a PNG.
/// Throws std::runtime_error when it cannot be written.
void WritePng(const std::string& path, int width, int height, int channels,
              const std::vector<std::uint8_t>& pixels);

}  // namespace qx::quality
