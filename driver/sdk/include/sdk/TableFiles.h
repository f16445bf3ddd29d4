#pragma once
// The gamma table (".PXG") and dither pattern (".PXH") text files. Portable parsers over the whole
// file's bytes; a damaged file is -4501 and yields nothing.
//
// Lines end with a carriage return and a line feed and hold at most 77 characters. A number is a
// run of decimal digits at the reading position (anything else there reads as 0) kept as its low 16
// bits.

#include <cstdint>
#include <span>
#include <vector>

namespace sdk {

inline constexpr std::int32_t kMaxLineLength = 77;
inline constexpr std::int32_t kMaxDitherValues = 1024;

/// Line 1 is free text, line 2 the count N, then N lines each starting with a value.
std::vector<std::uint16_t> ParseGammaFile(std::span<const std::uint8_t> bytes);

struct DitherPattern {
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::vector<std::uint16_t> values;  // row after row; values missing from a short row are 0
};

/// Line 1 is free text, line 2 "C?R", then R rows of C values, each followed by one separator.
/// C and R are each at most 1024, C x R too, and the file holds all R rows.
DitherPattern ParseDitherFile(std::span<const std::uint8_t> bytes);

}  // namespace sdk
