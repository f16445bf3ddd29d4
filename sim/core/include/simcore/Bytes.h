#pragma once
// Big-endian fields of command blocks and pages: the device's numbers are all big-endian.

#include <cstddef>
#include <cstdint>
#include <span>

namespace simcore {

using Bytes = std::span<const std::uint8_t>;
using MutableBytes = std::span<std::uint8_t>;

/// Reads `width` bytes (1 to 4) at `at` as a big-endian number; bytes beyond the span read as 0.
inline std::uint32_t GetBE(Bytes bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = (value << 8) | (at + i < bytes.size() ? bytes[at + i] : 0u);
    }
    return value;
}

/// Writes `width` bytes (1 to 4) at `at`; bytes beyond the span are dropped.
inline void PutBE(MutableBytes bytes, std::size_t at, std::size_t width, std::uint32_t value) {
    for (std::size_t i = width; i-- > 0;) {
        if (at + i < bytes.size()) bytes[at + i] = static_cast<std::uint8_t>(value);
        value >>= 8;
    }
}

inline std::uint16_t GetBE16(Bytes b, std::size_t at) {
    return static_cast<std::uint16_t>(GetBE(b, at, 2));
}
inline std::uint32_t GetBE24(Bytes b, std::size_t at) { return GetBE(b, at, 3); }
inline std::uint32_t GetBE32(Bytes b, std::size_t at) { return GetBE(b, at, 4); }
inline void PutBE16(MutableBytes b, std::size_t at, std::uint32_t v) { PutBE(b, at, 2, v); }
inline void PutBE32(MutableBytes b, std::size_t at, std::uint32_t v) { PutBE(b, at, 4, v); }

}  // namespace simcore
