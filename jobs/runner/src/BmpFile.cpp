/*
 * Builds complete .bmp files in memory, either from the top-down rows of a page or around a bitmap
 * that already has its header. Both functions work out the sizes in 64 bits before they allocate,
 * and answer an empty vector when the input does not add up. The headers are appended as raw
 * struct bytes, so the struct layout is the file layout and relies on a little-endian machine.
 */
#include "BmpFile.h"

#include <cstring>

namespace runner {
namespace {

#pragma pack(push, 2)
// Two-byte packing keeps size directly behind type; natural alignment would put two padding bytes
// between them and make the header 16 bytes long.
struct FileHeader {
    std::uint16_t type;  // "BM"
    std::uint32_t size;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t offBits;
};
#pragma pack(pop)
static_assert(sizeof(FileHeader) == 14);

struct InfoHeader {
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t sizeImage;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t clrUsed;
    std::uint32_t clrImportant;
};
static_assert(sizeof(InfoHeader) == 40);

constexpr std::uint16_t kBitmapType = 0x4D42;
constexpr double kInchesPerMeter = 39.3701;

std::uint32_t PaletteEntries(std::int32_t bits) { return bits <= 8 ? 1u << bits : 0; }

template <typename T>
void Append(std::vector<std::uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

std::vector<std::uint8_t> MakeBmpFile(const PageImage& page) {
    if (page.width <= 0 || page.height <= 0 || page.sync <= 0) return {};
    if (page.bitsPerPixel != 1 && page.bitsPerPixel != 8 && page.bitsPerPixel != 24) return {};
    // Rows of a .bmp are padded to four bytes: 100 pixels at 1 bit give 131 / 32 * 4 = 16 bytes,
    // 10 pixels at 24 bits give 271 / 32 * 4 = 32. sync may be larger; the excess is left out when
    // the rows are copied.
    const std::int64_t row =
        (static_cast<std::int64_t>(page.bitsPerPixel) * page.width + 31) / 32 * 4;
    if (row > page.sync || static_cast<std::int64_t>(page.sync) * page.height >
                               static_cast<std::int64_t>(page.rows.size()))
        return {};
    const std::uint32_t colours = PaletteEntries(page.bitsPerPixel);
    // Where the pixels begin: 14 + 40 + 2 * 4 = 62 for 1 bit, 1078 for 8 bits, 54 for 24 bits.
    const std::uint32_t offset = sizeof(FileHeader) + sizeof(InfoHeader) + colours * 4;
    const std::uint64_t image = static_cast<std::uint64_t>(row) * page.height;
    // Keeps the whole file within a signed 32-bit size, so the casts to 32 bits below lose
    // nothing.
    if (image > 0x7FFFFFFF - offset) return {};

    std::vector<std::uint8_t> out;
    out.reserve(offset + image);
    Append(out, FileHeader{kBitmapType, static_cast<std::uint32_t>(offset + image), 0, 0, offset});
    // 300 dpi comes to 11811.53 with the added half and is stored as 11811 pixels per metre.
    const auto perMeter = static_cast<std::int32_t>(page.dpi * kInchesPerMeter + 0.5);
    Append(out, InfoHeader{sizeof(InfoHeader), page.width, page.height, 1,
                           static_cast<std::uint16_t>(page.bitsPerPixel), 0,
                           static_cast<std::uint32_t>(image), perMeter, perMeter, colours, 0});
    for (std::uint32_t i = 0; i < colours; ++i) {
        // Spreads the grays evenly from black to white: two entries give 0 and 255, and with 256
        // entries the level is i itself.
        const auto level = static_cast<std::uint8_t>(colours > 1 ? i * 255 / (colours - 1) : 0);
        const std::uint8_t entry[4] = {level, level, level, 0};
        out.insert(out.end(), entry, entry + 4);
    }
    // A positive height in the header means bottom-up rows, so the last page row is written first.
    for (std::int32_t r = page.height - 1; r >= 0; --r) {
        const std::uint8_t* line = page.rows.data() + static_cast<std::size_t>(r) * page.sync;
        out.insert(out.end(), line, line + row);
    }
    return out;
}

std::vector<std::uint8_t> WrapDib(std::span<const std::uint8_t> dib) {
    if (dib.size() < sizeof(InfoHeader)) return {};
    InfoHeader info;
    // Copied out because the span's bytes need not be aligned for an InfoHeader.
    std::memcpy(&info, dib.data(), sizeof info);
    if (info.size < sizeof(InfoHeader) || info.width <= 0 || info.height == 0) return {};
    const std::uint32_t colours = info.clrUsed ? info.clrUsed : PaletteEntries(info.bitCount);
    const std::uint64_t row =
        (static_cast<std::uint64_t>(info.bitCount) * info.width + 31) / 32 * 4;
    // A negative height marks a top-down bitmap. Widening before the negation keeps the smallest
    // 32-bit value from overflowing.
    const std::uint64_t height =
        info.height < 0 ? -static_cast<std::int64_t>(info.height) : info.height;
    const std::uint64_t needed = info.size + colours * 4ull + row * height;
    if (needed > dib.size() || needed > 0x7FFFFFF0) return {};
    std::vector<std::uint8_t> out;
    out.reserve(sizeof(FileHeader) + needed);
    const auto offset = static_cast<std::uint32_t>(sizeof(FileHeader) + info.size + colours * 4);
    Append(out, FileHeader{kBitmapType, static_cast<std::uint32_t>(sizeof(FileHeader) + needed), 0,
                           0, offset});
    // Bytes behind the described bitmap are dropped, so the file is as long as its header says.
    out.insert(out.end(), dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(needed));
    return out;
}

}  // namespace runner
