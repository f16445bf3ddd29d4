#pragma once
// Sample conversions of the first filter steps: colour to grey and packed 12-bit samples.

#include <cstdint>

namespace vlm {
class CImageInfo;
}

namespace vlm::filter {

/// grey = (19661 R + 38666 G + 7209 B) / 65536 of every pixel of an 8-bit colour image, in either
/// sample order, into an 8-bit grey image of the same size. -4433 when a buffer is short.
void ColourToGrey(const CImageInfo& colour, CImageInfo& grey);

/// Two samples in three bytes b0 b1 b2: b0 | (b1 & 0x0F) << 8, then (b1 >> 4) | b2 << 4.
void UnpackPacked12(std::uint16_t* destination, const std::uint8_t* source, int count);
/// The same, the even-numbered samples first and the odd-numbered ones after all of them.
void UnpackPacked12Split(std::uint16_t* destination, const std::uint8_t* source, int count);
/// In every line, the even-numbered samples to the first half, the odd-numbered ones to the
/// second; false when the half-line buffer cannot be had.
bool SplitEvenOdd8(std::uint8_t* buffer, int lineBytes, int lines);
bool SplitEvenOdd16(std::uint16_t* buffer, int lineSamples, int lines);

}  // namespace vlm::filter
