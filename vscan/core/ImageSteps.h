#pragma once
// Pixel loops of the page filter, on plain spans: no Windows, no rasters, so that they build and
// are tested natively. Samples are 8-bit unless a name says 16.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vscan {

/// Sensor arrangement of one resolution: groups per raw line and the three segment constants.
struct SensorLayout {
    int groups;  // T
    int b, c, d;
    int Pixels() const { return 3 * groups - b - c - d; }  // N, the collected line width
};

/// The arrangement at an X resolution: 300 dpi (and any other value) or 600 dpi, for `groups`
/// groups per line (936 or 1872 for 8-bit lines).
SensorLayout LayoutFor(int xres, int groups);
/// Collected width lost to the sensor arrangement: 512 at 600 dpi, 256 otherwise.
int SensorMargin(int xres);

/// Streams of one side within a group: sample index of the right, middle and left segment.
struct Streams {
    int stride;  // samples per group: 3 one-sided, 6 two-sided
    int right, middle, left;
};
constexpr Streams kSimplex{3, 1, 0, 2};
constexpr Streams kDuplexFront{6, 4, 2, 5};
constexpr Streams kDuplexBack{6, 0, 3, 1};

/// Puts one raw line into image order. `out` holds layout.Pixels() samples; a raw line shorter than
/// the arrangement answers false and writes nothing.
bool CollectLine(std::span<const std::uint8_t> raw, std::span<std::uint8_t> out,
                 const SensorLayout& layout, const Streams& streams);
bool CollectLine16(std::span<const std::uint16_t> raw, std::span<std::uint16_t> out,
                   const SensorLayout& layout, const Streams& streams);

/// Unpacks `count` 12-bit samples (two in three bytes, little-endian) into 16-bit words.
void Unpack12(std::span<const std::uint8_t> packed, std::span<std::uint16_t> out);

/// Shading: out = min(255, ((s - k) x g) >> 12) for s > k, else 0 (8-bit s, black k on 8-bit scale,
/// gain g in 1/4096).
void ShadeLine8(std::span<const std::uint8_t> in, std::span<const std::uint16_t> black,
                std::span<const std::uint16_t> gain, std::span<std::uint8_t> out);
/// One 12-bit sample s (in a 16-bit word) over a 12-bit black k, to 8 bits: the gain's 1/4096 and
/// the 4 bits of scale together are >> 16. out = min(255, ((s - k) x g) >> 16) for s > k, else 0.
inline std::uint8_t Shade12(int s, int k, std::uint32_t g) {
    if (s <= k) return 0;
    const std::uint64_t v = (static_cast<std::uint64_t>(s - k) * g) >> 16;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}
/// The same rule for a line of 16-bit samples holding 12-bit values, with a 12-bit black.
void ShadeLine16(std::span<const std::uint16_t> in, std::span<const std::uint16_t> black,
                 std::span<const std::uint16_t> gain, std::span<std::uint8_t> out);
/// Colour planes (R, G, B lines of one image line, 8-bit) shaded into pixel order, one black sample
/// for the three planes at each position.
struct PlaneGains {
    std::span<const std::uint16_t> r, g, b;
};
void ShadePlanes8(std::span<const std::uint8_t> r, std::span<const std::uint8_t> g,
                  std::span<const std::uint8_t> b, std::span<const std::uint16_t> black,
                  const PlaneGains& gains, std::span<std::uint8_t> out);
/// Planes to pixel order without shading.
void InterleavePlanes8(std::span<const std::uint8_t> r, std::span<const std::uint8_t> g,
                       std::span<const std::uint8_t> b, std::span<std::uint8_t> out);

using ColorMatrix = std::array<std::array<int, 3>, 3>;  // in 1/1024, row = output channel
constexpr ColorMatrix kSrgbMatrix{{{788, 153, 81}, {42, 1030, -50}, {80, -153, 1096}}};
void ConvertSrgbLine(std::span<std::uint8_t> rgb, const ColorMatrix& m);

/// Grey = (r x 299 + g x 587 + b x 114) / 1000.
void ColorToGrayLine(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> gray);

using ToneTable = std::array<std::uint8_t, 256>;
enum class ToneKind { Curve, Linear, Gamma, Identity };
/// The model's tone tables for brightness 0..255 and contrast index 1..7.
ToneTable MakeToneTable(ToneKind kind, int brightness, int contrastIndex);
void ApplyTable(std::span<std::uint8_t> samples, const ToneTable& table);
/// A tone table that looks up two samples at a time (128 KiB), for long runs of samples: the
/// same bytes as ApplyTable with its single table, in about half the time.
class PairToneTable {
public:
    PairToneTable() = default;
    explicit PairToneTable(const ToneTable& table);
    void Apply(std::span<std::uint8_t> samples) const;

private:
    ToneTable m_single{};
    std::vector<std::uint16_t> m_pairs;  // entry a | b << 8 of the samples as a 16-bit word
};
/// Colour through three tables, pixel order.
void ApplyTables3(std::span<std::uint8_t> rgb, const ToneTable& r, const ToneTable& g,
                  const ToneTable& b);

/// One line of grey to bits, MSB first: 1 where the sample is below the threshold (black).
void BinarizeLine(std::span<const std::uint8_t> gray, std::span<std::uint8_t> bits, int threshold);
/// The threshold for a window brightness.
std::uint8_t BrightnessToThreshold(int brightness);

}  // namespace vscan
