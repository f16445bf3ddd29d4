/*
 * Describes the order in which the sensor delivers its samples, and packs 12-bit samples into
 * bytes. The sensor has three segments read in parallel, one sample of each per group and side.
 * SensorLayout::At gives the sizes, from which PixelToSample derives the slot of each pixel and
 * UnusedSamples the slots left over.
 */
#include "simcore/RawLine.h"

namespace simcore {

namespace {

// Slot of each segment within a group: left, middle, right.
struct Slots {
    int left, middle, right;
};

// The two duplex sets must not overlap: 5, 2, 4 and 1, 3, 0 together fill a group of six exactly
// once.
constexpr Slots SlotsOf(Stream stream) {
    switch (stream) {
    case Stream::Simplex:
        return {2, 0, 1};
    case Stream::DuplexFront:
        return {5, 2, 4};
    case Stream::DuplexBack:
        return {1, 3, 0};
    }
    return {2, 0, 1};
}

}  // namespace

SensorLayout SensorLayout::At(int xResolution) {
    const int scale = xResolution == 600 ? 2 : 1;
    SensorLayout layout{936 * scale, 11 * scale, 234 * scale, 0};
    // Left and right each lose outer groups and the middle loses its own overlap: at scale 1, 925
    // + 702 + 925 = 2552 pixels.
    layout.pixels = 3 * layout.groups - 2 * layout.outer - layout.middle;
    return layout;
}

// Segments run backwards, the first group holding the rightmost pixel. At scale 1 the left covers
// pixels 0 to 924, the middle 925 to 1626 and the right 1627 to 2551, so every entry is set once.
std::vector<std::uint32_t> PixelToSample(const SensorLayout& l, Stream stream) {
    const Slots slots = SlotsOf(stream);
    const int perGroup = stream == Stream::Simplex ? 3 : 6;
    std::vector<std::uint32_t> table(static_cast<std::size_t>(l.pixels));
    const auto put = [&](int x, int group, int slot) {
        table[static_cast<std::size_t>(x)] = static_cast<std::uint32_t>(group * perGroup + slot);
    };
    for (int g = 0; g <= l.groups - l.outer - 1; ++g)
        put(l.groups - l.outer - 1 - g, g, slots.left);
    for (int g = 0; g <= l.groups - l.middle - 1; ++g) {
        put(2 * l.groups - l.outer - l.middle - 1 - g, g, slots.middle);
    }
    // The right segment skips its first groups, where the other two skip their last.
    for (int g = l.outer; g <= l.groups - 1; ++g) put(l.pixels - 1 + l.outer - g, g, slots.right);
    return table;
}

// Returns ascending indexes; a simplex line at scale 1 leaves 2808 - 2552 = 256.
std::vector<std::uint32_t> UnusedSamples(const SensorLayout& l, bool duplex) {
    const int perGroup = duplex ? 6 : 3;
    std::vector<bool> used(static_cast<std::size_t>(l.groups * perGroup), false);
    const Stream streams[] = {duplex ? Stream::DuplexFront : Stream::Simplex, Stream::DuplexBack};
    for (int s = 0; s < (duplex ? 2 : 1); ++s) {
        for (auto index : PixelToSample(l, streams[s])) used[index] = true;
    }
    std::vector<std::uint32_t> unused;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) unused.push_back(static_cast<std::uint32_t>(i));
    }
    return unused;
}

// The low byte comes first: 0xABC and 0x123 become BC 3A 12. An odd last sample is paired with 0,
// and packing stops when fewer than three bytes remain.
void Pack12(std::span<const std::uint16_t> samples, std::span<std::uint8_t> out) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < samples.size() && o + 2 < out.size() + 0; i += 2) {
        const unsigned p = samples[i] & 0xFFFu;
        const unsigned q = i + 1 < samples.size() ? samples[i + 1] & 0xFFFu : 0u;
        out[o] = static_cast<std::uint8_t>(p & 0xFF);
        out[o + 1] = static_cast<std::uint8_t>((p >> 8) | ((q & 0xF) << 4));
        out[o + 2] = static_cast<std::uint8_t>(q >> 4);
        o += 3;
    }
}

// Reverses Pack12; samples beyond the packed data keep their old values.
void Unpack12(std::span<const std::uint8_t> packed, std::span<std::uint16_t> samples) {
    for (std::size_t i = 0, o = 0; i < samples.size() && o + 2 < packed.size(); i += 2, o += 3) {
        samples[i] = static_cast<std::uint16_t>(packed[o] | ((packed[o + 1] & 0x0F) << 8));
        if (i + 1 < samples.size()) {
            samples[i + 1] =
                static_cast<std::uint16_t>((packed[o + 1] >> 4) | (packed[o + 2] << 4));
        }
    }
}

}  // namespace simcore
