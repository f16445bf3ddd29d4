#pragma once
// Ids of the standard page tags that the image layers read from the tag messages and write into
// them, as the tag table names them.

#include <cstdint>

namespace sdk {

inline constexpr std::uint16_t kTagImageWidth = 256;
inline constexpr std::uint16_t kTagImageLength = 257;
inline constexpr std::uint16_t kTagBitsPerSample = 258;
inline constexpr std::uint16_t kTagCompression = 259;
inline constexpr std::uint16_t kTagPhotoMetric = 262;
inline constexpr std::uint16_t kTagSamplesPerPixel = 277;
inline constexpr std::uint16_t kTagXResolution = 282;
inline constexpr std::uint16_t kTagYResolution = 283;
inline constexpr std::uint16_t kTagPlanarConfiguration = 284;
inline constexpr std::uint16_t kTagColorMap = 320;
inline constexpr std::uint16_t kTagColorReductMethod = 4159;
/// PhotoMetric of a page of palette indices.
inline constexpr std::int32_t kPhotoMetricPalette = 3;

}  // namespace sdk
