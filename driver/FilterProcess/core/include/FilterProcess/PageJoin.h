#pragma once
// Two page images side by side in one, and the blank-page decision from a dark-pixel count.

#include <cstdint>

namespace vlm {
class CImageInfo;
}

namespace vlm::filter {

/// Resolution addends of the blank test: up to 80 pairs, ended by a pair of zeros.
struct BlankThresholdTable {
    double pairs[80][2];
};

/// The addends of this model.
void FillBlankThresholds(BlankThresholdTable& table);

/// True when threshold > dark / (dpi div 100 + addend of dpi); false for threshold 0 or a divisor
/// of 0.
bool IsBlankByCount(double dark, int dpi, int threshold, const BlankThresholdTable& table);

/// Joins `left` and `right` (both deleted, also on an error) into one image: the left first, the
/// shorter one filled below with black for colour 1, else white. Lines of whole bytes when
/// `byteAligned`, else padded to 4 bytes. -4433 when the formats differ, -4500 without memory.
CImageInfo* JoinSideBySide(CImageInfo* left, CImageInfo* right, bool byteAligned, int colour);

}  // namespace vlm::filter
