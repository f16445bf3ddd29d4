#pragma once
// The driver's tags that the source reads and writes, by their numbers in the driver.

#include <cstdint>

namespace velmo {

inline constexpr std::uint16_t kTagWidth = 256, kTagLength = 257, kTagBits = 258;
inline constexpr std::uint16_t kTagPhotometric = 262, kTagSamples = 277;
inline constexpr std::uint16_t kTagXResolution = 282, kTagYResolution = 283;
inline constexpr std::uint16_t kTagHalftone = 1280, kTagPageSize = 1294;
inline constexpr std::uint16_t kTagScanType = 1300;
inline constexpr std::uint16_t kTagJobControl = 1447, kTagEndOfJob = 1448;

/// Values of kTagScanType: the front of each sheet, or both sides.
inline constexpr std::int32_t kScanTypeFeeder = 3, kScanTypeDuplex = 4;

}  // namespace velmo
