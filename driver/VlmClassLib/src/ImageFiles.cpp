// Windows bitmap and baseline TIFF files of CImageInfo: the debug dumps and the bitmap reader.
// Files are built whole in memory and written in one go.

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace vlm {
namespace {

constexpr const char* kSourceName = "cimginf";
constexpr std::uint16_t kBitmapType = 0x4D42;  // "BM"

#pragma pack(push, 2)
// Packing to 2 keeps fileSize at offset 2 straight after type; default alignment would move it to
// 4 and make the header longer than its 14 bytes in the file.
struct BitmapFileHeader {
    std::uint16_t type;
    std::uint32_t fileSize;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t dataOffset;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == 14);

// The fields fall on their natural alignment, so this one reaches its file size of 40 without
// packing.
struct BitmapInfoHeader {
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::uint32_t imageSize;
    std::int32_t xPelsPerMeter;
    std::int32_t yPelsPerMeter;
    std::uint32_t colorsUsed;
    std::uint32_t colorsImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// The member order is the byte order in the file, blue first, so the palette can be copied as one
// block.
struct PaletteEntry {
    std::uint8_t blue, green, red, reserved;
};
static_assert(sizeof(PaletteEntry) == 4);

constexpr std::size_t kHeadersSize = sizeof(BitmapFileHeader) + sizeof(BitmapInfoHeader);

std::size_t Bytes(int value) { return value < 0 ? 0 : static_cast<std::size_t>(value); }

// Copies bytes instead of casting a pointer, because values land on unaligned offsets, such as the
// info header at 14. There is no bounds check: the vector must already reach past the value.
template <typename T>
void Put(std::vector<std::uint8_t>& out, std::size_t at, const T& value) {
    std::memcpy(out.data() + at, &value, sizeof value);
}

// Counterpart of Put, also without a bounds check; ParseBitmap compares the length before it calls
// this.
template <typename T>
T Take(const std::uint8_t* bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

std::uint8_t GreyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    // The weights add up to 256, so equal components come back unchanged: 200, 200, 200 gives 200,
    // and white stays 255.
    return static_cast<std::uint8_t>((77 * red + 150 * green + 29 * blue) / 256);
}

// --- Writing a bitmap -------------------------------------------------------------------------

std::vector<PaletteEntry> BitmapPalette(int bitCount, bool inverted) {
    // In an inverted image the 1 bits are black, so entry 0 must be white. ReadBitmapMemory
    // derives the flag back from entry 0, and the two must agree. Other depths than 1 and 8 get an
    // empty palette, which also moves the pixel data up to directly behind the headers.
    std::vector<PaletteEntry> palette;
    if (bitCount == 1) {
        const PaletteEntry black{0, 0, 0, 0};
        const PaletteEntry white{255, 255, 255, 0};
        palette = inverted ? std::vector<PaletteEntry>{white, black}
                           : std::vector<PaletteEntry>{black, white};
    } else if (bitCount == 8) {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<std::uint8_t>(i);
            palette.push_back({v, v, v, 0});
        }
    }
    return palette;
}

// One bitmap row of image line y: bottom-up order is the caller's.
void FillBitmapRow(const CImageInfo& image, int y, std::uint8_t* row, std::size_t rowBytes) {
    const std::uint8_t* line = image.Buffer() + Bytes(y) * Bytes(image.LineBytes());
    const std::size_t width = Bytes(image.Width());
    if (image.Spp() == 1) {
        // The image line may be shorter or longer than the 4-byte aligned file row, so the smaller
        // size is copied; a remainder keeps the zeros from EncodeBitmap.
        std::memcpy(row, line, std::min(Bytes(image.Sync()), rowBytes));
    } else if (image.RGBOrder() == static_cast<int>(LINE_ORDER)) {
        const std::size_t sync = Bytes(image.Sync());
        for (std::size_t x = 0; x < width; ++x) {
            // The file wants blue first, so the third plane supplies the first byte of each pixel.
            row[3 * x] = line[2 * sync + x];
            row[3 * x + 1] = line[sync + x];
            row[3 * x + 2] = line[x];
        }
    } else {
        // The triples are swapped in the copy, which leaves the image itself untouched.
        std::memcpy(row, line, 3 * width);
        SwapTriples(row, 3 * width);
    }
}

std::vector<std::uint8_t> EncodeBitmap(const CImageInfo& image) {
    const int bitCount = image.BitsPerPixel();
    const std::vector<PaletteEntry> palette = BitmapPalette(bitCount, image.IsInverted());
    // Rows are rounded up to 32 bits: 10 pixels of 24 bits are 240 bits, rounded to 256, so 32
    // bytes.
    const std::size_t rowBytes =
        ((Bytes(image.Width()) * Bytes(bitCount) + 31) & ~std::size_t{31}) / 8;
    const std::size_t height = Bytes(image.Height());
    const std::size_t dataOffset = kHeadersSize + 4 * palette.size();

    // Starting from zeros gives the row padding a defined value.
    std::vector<std::uint8_t> file(dataOffset + rowBytes * height, 0);
    const BitmapFileHeader header{kBitmapType, static_cast<std::uint32_t>(file.size()), 0, 0,
                                  static_cast<std::uint32_t>(dataOffset)};
    const BitmapInfoHeader info{40,
                                image.Width(),
                                image.Height(),
                                1,
                                static_cast<std::uint16_t>(bitCount),
                                0,
                                static_cast<std::uint32_t>(rowBytes * height),
                                0,
                                0,
                                static_cast<std::uint32_t>(palette.size()),
                                static_cast<std::uint32_t>(palette.size())};
    Put(file, 0, header);
    Put(file, sizeof header, info);
    if (!palette.empty())
        std::memcpy(file.data() + kHeadersSize, palette.data(), 4 * palette.size());
    // The file is stored bottom-up, so its first row takes the last image line.
    for (std::size_t i = 0; i < height; ++i) {
        FillBitmapRow(image, static_cast<int>(height - 1 - i),
                      file.data() + dataOffset + i * rowBytes, rowBytes);
    }
    return file;
}

// --- Writing a TIFF ---------------------------------------------------------------------------

constexpr std::size_t kTiffHeaderSize = 256;

// The value field holds the value itself if it fits in four bytes, and otherwise the file offset
// where it lies.
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};
static_assert(sizeof(TiffEntry) == 12);

enum TiffType : std::uint16_t { kShort = 3, kLong = 4, kRational = 5 };

// The directory starts at 8 and its entry count takes two bytes. Twelve entries of 12 bytes then
// end at 154 and the next directory offset at 158, just below the first rational at 160. A further
// entry would run into the rationals unless these offsets move.
constexpr std::size_t kEntryAt = 10;
constexpr std::size_t kXResolutionAt = 160;
constexpr std::size_t kYResolutionAt = 168;
constexpr std::size_t kBitsPerSampleAt = 224;

// These are positions in kTiffTemplate, so both lists must keep the same order; TIFF in turn wants
// the tags ascending.
enum TiffEntryIndex {
    kNewSubfileType,
    kImageWidth,
    kImageLength,
    kBitsPerSample,
    kCompression,
    kPhotometric,
    kStripOffsets,
    kSamplesPerPixel,
    kStripByteCounts,
    kXResolution,
    kYResolution,
    kResolutionUnit,
    kEntryCount
};

// Describes a colour image. EncodeTiff overwrites the sizes and, for grey, also the sample count,
// the sample bits and the photometric entry; the rest goes out as it stands here.
constexpr std::array<TiffEntry, kEntryCount> kTiffTemplate = {{
    {254, kLong, 1, 0},
    {256, kLong, 1, 64},
    {257, kLong, 1, 64},
    {258, kShort, 3, kBitsPerSampleAt},
    {259, kShort, 1, 1},
    {262, kShort, 1, 2},
    {273, kLong, 1, kTiffHeaderSize},
    {277, kShort, 1, 3},
    {279, kLong, 1, 24576},
    {282, kRational, 1, kXResolutionAt},
    {283, kRational, 1, kYResolutionAt},
    {296, kShort, 1, 2},
}};

std::vector<std::uint8_t> TiffTemplate() {
    std::vector<std::uint8_t> header(kTiffHeaderSize, 0);
    // "II" announces little-endian numbers, 42 is the TIFF mark, and 8 is the offset of the first
    // directory.
    header[0] = 'I';
    header[1] = 'I';
    Put(header, 2, std::uint16_t{42});
    Put(header, 4, std::uint32_t{8});
    Put(header, 8, static_cast<std::uint16_t>(kEntryCount));
    for (std::size_t i = 0; i < kTiffTemplate.size(); ++i)
        Put(header, kEntryAt + 12 * i, kTiffTemplate[i]);
    // Next directory offset 0 follows the entries; the rationals and sample sizes lie behind.
    Put(header, kXResolutionAt, std::array<std::uint32_t, 2>{300, 1});
    Put(header, kYResolutionAt, std::array<std::uint32_t, 2>{300, 1});
    Put(header, kBitsPerSampleAt, std::array<std::uint16_t, 3>{16, 16, 16});
    return header;
}

void SetEntryValue(std::vector<std::uint8_t>& header, TiffEntryIndex index, std::uint32_t count,
                   std::uint32_t value) {
    // Tag and type stay as in the template. A single short may be written as 32 bits, because in
    // little-endian order its two bytes come first in the field.
    TiffEntry entry = Take<TiffEntry>(header.data(), kEntryAt + 12 * index);
    entry.count = count;
    entry.value = value;
    Put(header, kEntryAt + 12 * index, entry);
}

void SetResolutionNumerator(std::vector<std::uint8_t>& header, std::size_t at, int resolution) {
    // Only the low 16 bits of the numerator are replaced; the denominator behind it stays 1, so
    // the number is the resolution itself.
    const auto numerator = Take<std::uint32_t>(header.data(), at);
    Put(header, at, (numerator & 0xFFFF0000u) | (static_cast<std::uint32_t>(resolution) & 0xFFFFu));
}

void FillTiffRow(const CImageInfo& image, int y, std::uint8_t* row, std::size_t rowBytes) {
    // The row receives exactly rowBytes, which EncodeTiff computes without padding, so the image's
    // line padding never reaches the file.
    const std::uint8_t* line = image.Buffer() + Bytes(y) * Bytes(image.LineBytes());
    const std::size_t sampleBytes = Bytes(image.Bps()) / 8;
    if (image.Spp() == 3 && image.RGBOrder() == static_cast<int>(LINE_ORDER)) {
        // Planes are interleaved into pixels.
        const std::size_t sync = Bytes(image.Sync());
        const std::size_t width = Bytes(image.Width());
        for (std::size_t x = 0; x < width; ++x) {
            for (std::size_t plane = 0; plane < 3; ++plane) {
                std::memcpy(row + (3 * x + plane) * sampleBytes,
                            line + plane * sync + x * sampleBytes, sampleBytes);
            }
        }
    } else {
        std::memcpy(row, line, rowBytes);
    }
    if (image.Bps() == 16) {
        // 12-bit samples to the 16-bit scale.
        for (std::size_t i = 0; i + 1 < rowBytes; i += 2) {
            // The shift brings the top of the 12-bit range near the top of the 16-bit one: 0x0ABC
            // becomes 0xABC0 and 0x0FFF becomes 0xFFF0. The cast drops whatever lay above bit 11.
            const auto sample = static_cast<std::uint16_t>((row[i] | (row[i + 1] << 8)) << 4);
            row[i] = static_cast<std::uint8_t>(sample);
            row[i + 1] = static_cast<std::uint8_t>(sample >> 8);
        }
    }
}

// Writes a single strip directly behind the 256-byte header, where the template's strip offset
// points.
std::vector<std::uint8_t> EncodeTiff(const CImageInfo& image) {
    std::vector<std::uint8_t> header = TiffTemplate();
    const auto bps = static_cast<std::uint32_t>(image.Bps());
    const std::size_t rowBytes = Bytes(image.Width()) * (bps / 8) * Bytes(image.Spp());
    const std::size_t height = Bytes(image.Height());
    SetEntryValue(header, kImageWidth, 1, static_cast<std::uint32_t>(image.Width()));
    SetEntryValue(header, kImageLength, 1, static_cast<std::uint32_t>(image.Height()));
    SetEntryValue(header, kStripByteCounts, 1, static_cast<std::uint32_t>(rowBytes * height));
    if (image.Spp() == 1) {
        // With a count of 1 the number fits into the entry, so it replaces the offset the template
        // holds there. Photometric 1 means that 0 is black.
        SetEntryValue(header, kBitsPerSample, 1, bps);
        SetEntryValue(header, kPhotometric, 1, 1);
        SetEntryValue(header, kSamplesPerPixel, 1, 1);
    } else {
        // Three shorts take 6 bytes and do not fit into the entry, so they are written where its
        // offset points.
        Put(header, kBitsPerSampleAt,
            std::array<std::uint16_t, 3>{static_cast<std::uint16_t>(bps),
                                         static_cast<std::uint16_t>(bps),
                                         static_cast<std::uint16_t>(bps)});
    }
    SetResolutionNumerator(header, kXResolutionAt, image.XResolution());
    // An image without a vertical resolution uses the horizontal one for both.
    SetResolutionNumerator(header, kYResolutionAt,
                           image.YResolution() ? image.YResolution() : image.XResolution());

    // Growing the vector keeps the header bytes and appends the room for the pixels.
    header.resize(kTiffHeaderSize + rowBytes * height, 0);
    for (std::size_t y = 0; y < height; ++y) {
        FillTiffRow(image, static_cast<int>(y), header.data() + kTiffHeaderSize + y * rowBytes,
                    rowBytes);
    }
    return header;
}

// --- Reading a bitmap -------------------------------------------------------------------------

struct BitmapSource {
    // Borrowed from the caller, as is palette, which points into the same bytes; they must outlive
    // this struct.
    const std::uint8_t* bytes;
    std::size_t length;
    BitmapInfoHeader info;
    std::size_t dataOffset;
    std::size_t stride;
    // The number of rows really present, which can be smaller than info.height.
    int height;
    const PaletteEntry* palette;
    std::size_t paletteEntries;

    const std::uint8_t* Row(int imageLine) const {
        return bytes + dataOffset + Bytes(height - 1 - imageLine) * stride;
    }
};

// Checks every header value against the length before anything is read behind it.
bool ParseBitmap(const std::uint8_t* bytes, std::size_t length, BitmapSource& source) {
    // Both headers must be there in full, since Take does not check.
    if (!bytes || length < kHeadersSize) return false;
    const auto header = Take<BitmapFileHeader>(bytes, 0);
    source.info = Take<BitmapInfoHeader>(bytes, sizeof header);
    const BitmapInfoHeader& info = source.info;
    if (header.type != kBitmapType || info.compression != 0) return false;
    // A negative height, the format's mark for top-down rows, is refused here, and Row relies on
    // that.
    if (info.width <= 0 || info.height <= 0) return false;
    // The palette counts as full for its depth, whatever colorsUsed says: 8 bits need 54 + 4 * 256
    // = 1078 bytes in the file. Any index a pixel can hold therefore lies within the given bytes.
    source.paletteEntries = info.bitCount <= 8 ? std::size_t{1} << info.bitCount : 0;
    if (kHeadersSize + 4 * source.paletteEntries > length) return false;
    source.dataOffset = header.dataOffset;
    if (source.dataOffset > length) return false;
    // Whole bytes first, then rounded up to four: 10 pixels of 1 bit are 2 bytes and a stride of
    // 4. In 64 bits no width and bit count from the header can overflow this.
    const std::uint64_t stride =
        ((std::uint64_t{info.bitCount} * Bytes(info.width) + 7) / 8 + 3) / 4 * 4;
    // A bit count of 0 leads here and would divide by zero below.
    if (stride == 0) return false;
    const std::uint64_t available = (length - source.dataOffset) / stride;
    // A file cut short is read as far as it has whole rows: with 60 of 100 rows the image is 60
    // lines high and shows the lower part of the picture.
    source.height = static_cast<int>(std::min<std::uint64_t>(Bytes(info.height), available));
    if (source.height <= 0) return false;
    source.stride = static_cast<std::size_t>(stride);
    source.bytes = bytes;
    source.length = length;
    source.palette = reinterpret_cast<const PaletteEntry*>(bytes + kHeadersSize);
    return true;
}

// One entry with unequal components is enough to make the image colour, even if no pixel uses it.
bool GreyPalette(const BitmapSource& source) {
    for (std::size_t i = 0; i < source.paletteEntries; ++i) {
        PaletteEntry e;
        std::memcpy(&e, source.palette + i, sizeof e);
        if (e.red != e.green || e.green != e.blue) return false;
    }
    return true;
}

PaletteEntry Entry(const BitmapSource& source, unsigned index) {
    // The index is not checked; ConvertRow passes only 4-bit or 8-bit pixel values to palettes of
    // that depth.
    PaletteEntry e;
    std::memcpy(&e, source.palette + index, sizeof e);
    return e;
}

// The target must have the layout ReadBitmapMemory chooses: one sample for 1 bit, one or three for
// palette images, and three in pixel order for 16, 24 and 32 bits.
void ConvertRow(const BitmapSource& source, const std::uint8_t* from, CImageInfo& target, int y) {
    std::uint8_t* to = target.Buffer() + Bytes(y) * Bytes(target.LineBytes());
    const std::size_t width = Bytes(source.info.width);
    const bool grey = target.Spp() == 1;
    if (source.info.bitCount == 1) {
        DebugAssert(target.Spp() == 1, "lpDst->Spp() == 1");
    } else if (!grey) {
        DebugAssert(target.Spp() == 3, "lpDst->Spp() == 3");
        DebugAssert(target.RGBOrder() == static_cast<int>(PIXEL_ORDER),
                    "lpDst->RGBOrder() == PIXEL_ORDER");
    }
    auto putIndex = [&](std::size_t x, unsigned index) {
        const PaletteEntry e = Entry(source, index);
        if (grey) {
            to[x] = GreyOf(e.red, e.green, e.blue);
        } else {
            to[3 * x] = e.red;
            to[3 * x + 1] = e.green;
            to[3 * x + 2] = e.blue;
        }
    };
    switch (source.info.bitCount) {
    case 1:
        // The bits are copied as they are, without looking at the palette; its meaning goes into
        // the inverted flag later. The target's Sync() is the row without padding, so it never
        // exceeds the stride.
        std::memcpy(to, from, Bytes(target.Sync()));
        break;
    case 4:
        // The left pixel of a pair sits in the high half: byte 0x3A gives index 3, then index 10.
        for (std::size_t x = 0; x < width; ++x)
            putIndex(x, (x % 2 ? from[x / 2] : from[x / 2] >> 4) & 0x0F);
        break;
    case 8:
        for (std::size_t x = 0; x < width; ++x) putIndex(x, from[x]);
        break;
    case 16:
        for (std::size_t x = 0; x < width; ++x) {
            // Five bits red, six green and five blue are shifted up without filling the low bits,
            // so 0xFFFF becomes 248, 252, 248.
            const unsigned pixel = from[2 * x] | (from[2 * x + 1] << 8);
            to[3 * x] = static_cast<std::uint8_t>(((pixel >> 11) & 0x1F) << 3);
            to[3 * x + 1] = static_cast<std::uint8_t>(((pixel >> 5) & 0x3F) << 2);
            to[3 * x + 2] = static_cast<std::uint8_t>((pixel & 0x1F) << 3);
        }
        break;
    case 24:
    case 32: {
        // The file has blue first and the image red first. At 32 bits the fourth byte of each
        // pixel is skipped.
        const std::size_t step = source.info.bitCount / 8;
        for (std::size_t x = 0; x < width; ++x) {
            to[3 * x] = from[step * x + 2];
            to[3 * x + 1] = from[step * x + 1];
            to[3 * x + 2] = from[step * x];
        }
        break;
    }
    default:
        break;
    }
}

// A 1-bit image in which grey values below 128 are black (1 bits): the inverted sense.
CImageInfo* ToBitonal(const CImageInfo& image) {
    auto bitonal = std::make_unique<CImageInfo>(image.Width(), image.Height(), 1, 1,
                                                static_cast<int>(LINE_ORDER));
    // Bits start as 0, which is white in this sense, so the loop needs to set only the black ones.
    std::memset(bitonal->Buffer(), 0, bitonal->BufferSize());
    const std::size_t width = Bytes(image.Width());
    for (int y = 0; y < image.Height(); ++y) {
        const std::uint8_t* line = image.Buffer() + Bytes(y) * Bytes(image.LineBytes());
        std::uint8_t* out = bitonal->Buffer() + Bytes(y) * Bytes(bitonal->LineBytes());
        for (std::size_t x = 0; x < width; ++x) {
            // Colour is read as triples, so the image must be in pixel order, as ReadBitmapMemory
            // builds it.
            const std::uint8_t grey =
                image.Spp() == 1 ? line[x] : GreyOf(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
            if (grey < 128) out[x / 8] |= kSingleBit[x % 8];
        }
    }
    bitonal->SetInvertedFlag(true);
    return bitonal.release();
}

}  // namespace

bool CImageInfo::WriteBitmapFile(const char* path) const {
    if (!GetInfo() || BufferSize() == 0 || !Buffer()) return false;
    const int bitCount = BitsPerPixel();
    // Grey images of 16 bits and colour of 48 bits per pixel end here.
    if (bitCount != 1 && bitCount != 8 && bitCount != 24) {
        WriteWholeFile(path, nullptr, 0);  // the file is created, and stays empty
        return false;
    }
    const std::vector<std::uint8_t> file = EncodeBitmap(*this);
    return WriteWholeFile(path, file.data(), file.size());
}

bool CImageInfo::WriteTiffFile(const char* path) const {
    if (!GetInfo() || BufferSize() == 0 || !Buffer()) return false;
    // 1-bit images are refused as well; the encoder counts in whole bytes per sample.
    const bool known = (Spp() == 1 || Spp() == 3) && (Bps() == 8 || Bps() == 16);
    if (!known) {
        WriteWholeFile(path, nullptr, 0);
        NoCodeHere(kSourceName, __LINE__);
        return false;
    }
    const std::vector<std::uint8_t> file = EncodeTiff(*this);
    return WriteWholeFile(path, file.data(), file.size());
}

CImageInfo* CImageInfo::ReadBitmapFile(const char* path, bool bitonal) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    // The pixels are converted into the image's own buffer, so the file bytes may go when this
    // returns.
    return ReadBitmapMemory(bytes.data(), bytes.size(), bitonal);
}

CImageInfo* CImageInfo::ReadBitmapMemory(const std::uint8_t* bytes, std::size_t length,
                                         bool bitonal) {
    // The caller owns the returned image. Null stands for a header that ParseBitmap refuses or a
    // bit count without a case below.
    BitmapSource source{};
    if (!ParseBitmap(bytes, length, source)) return nullptr;
    int bps = 8;
    int spp = 3;
    switch (source.info.bitCount) {
    case 1:
        bps = 1;
        spp = 1;
        break;
    case 4:
    case 8:
        // A palette of greys needs only one sample per pixel; the indices are still looked up, so
        // an unordered grey palette comes out right.
        spp = GreyPalette(source) ? 1 : 3;
        break;
    case 16:
    case 24:
    case 32:
        break;
    default:
        return nullptr;
    }
    const int width = source.info.width;
    // Lines are rounded up to whole bytes only: 10 pixels take 2 bytes at 1 bit and 30 in colour.
    const int sync = static_cast<int>((std::uint64_t(Bytes(width)) * bps * spp + 7) / 8);
    auto image = std::make_unique<CImageInfo>(width, sync, source.height, bps, spp,
                                              static_cast<int>(PIXEL_ORDER));
    for (int y = 0; y < source.height; ++y) ConvertRow(source, source.Row(y), *image, y);
    if (bps == 1) {
        // If entry 0 is light, the 1 bits are the dark ones, which is the inverted sense.
        image->SetInvertedFlag(Entry(source, 0).red != 0);
    } else if (bitonal) {
        // The intermediate image is freed on return. A 1-bit file never gets here, as it is
        // bitonal already and keeps its own sense.
        return ToBitonal(*image);
    }
    return image.release();
}

}  // namespace vlm
