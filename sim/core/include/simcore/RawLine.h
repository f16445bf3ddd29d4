#pragma once
// How the contact image sensor lays out one raw line. The sensor has three segments, each read
// from its right end to its left end; a raw line is T groups holding one sample of each segment
// (three samples a group), or of six streams when both sides are read at once. The segments
// overlap: b samples at each outer end and c samples of the middle one carry no picture, which is
// why an image line has N = 3T - 2b - c pixels.

#include <cstdint>
#include <span>
#include <vector>

namespace simcore {

struct SensorLayout {
    int groups;  // T
    int outer;   // b
    int middle;  // c
    int pixels;  // N, pixels of one side's image line

    /// The layout at a horizontal resolution of 300 or 600 dpi (anything else counts as 300).
    static SensorLayout At(int xResolution);
};

/// Which slot of a group carries each segment: one side alone, or the front or back of a duplex
/// line.
enum class Stream { Simplex, DuplexFront, DuplexBack };

/// For every image pixel x (0 .. N-1) of a side, the index of its sample within the raw line
/// (group * samplesPerGroup + slot), where samplesPerGroup is 3 in simplex and 6 in duplex.
std::vector<std::uint32_t> PixelToSample(const SensorLayout& layout, Stream stream);

/// The samples of a raw line that carry no pixel of the given streams: the overlaps. They are
/// filled with a bright value so that a host that reads them shows it.
std::vector<std::uint32_t> UnusedSamples(const SensorLayout& layout, bool duplex);

/// Packs 12-bit samples two into three bytes: p & FF, (p >> 8) | ((q & F) << 4), q >> 4. An odd
/// last sample is packed with a zero partner. `out` holds (samples + 1) / 2 * 3 bytes.
void Pack12(std::span<const std::uint16_t> samples, std::span<std::uint8_t> out);

/// The reverse, for tests and tools.
void Unpack12(std::span<const std::uint8_t> packed, std::span<std::uint16_t> samples);

}  // namespace simcore
