/*
 * Writes images and samples to disk for diagnosis, in two ways. WriteBmp and WriteSampleLog make a
 * new file in the temporary folder on each call. DumpRawImage instead appends piece after piece to
 * one file in the trace folder and rewrites its header with the grown height. The name of that
 * file is shared state: StartRawImageDump has to set it at the start of a page, before the first
 * piece, and g_rawLock guards it.
 */
#include "Dumps.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "Host.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {
namespace {

#pragma pack(push, 1)
// Byte packing lets the header go out with a single fwrite: with natural alignment two padding
// bytes would follow magic and the size would be 16, not 14.
struct BmpFileHeader {
    char magic[2];
    std::uint32_t fileSize;
    std::uint16_t reserved1;
    std::uint16_t reserved2;
    std::uint32_t dataOffset;
};
struct BmpInfoHeader {
    std::uint32_t size;
    std::int32_t width;
    std::int32_t height;
    std::uint16_t planes;
    std::uint16_t bitsPerPixel;
    std::uint32_t compression;
    std::uint32_t imageSize;
    std::int32_t xPixelsPerMetre;
    std::int32_t yPixelsPerMetre;
    std::uint32_t coloursUsed;
    std::uint32_t coloursImportant;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);
static_assert(sizeof(BmpInfoHeader) == 40);

// Fixed, so that the header can be rewritten in place while the pixel data stays at offset 256.
constexpr std::size_t kRawHeaderSize = 256;

std::string FileNamePart(const std::string& name) {
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

/// One BMP row of image line y: 1 and 8 bits as stored, 24 bits turned to blue, green, red.
void BmpRow(const ImageInfo& info, const std::uint8_t* line, std::vector<std::uint8_t>& row) {
    std::fill(row.begin(), row.end(), 0);  // the padding stays zero
    if (info.bps * info.spp != 24) {
        std::memcpy(row.data(), line, std::min<std::size_t>(info.sync, row.size()));
        return;
    }
    for (int x = 0; x < info.width; ++x) {
        for (int s = 0; s < 3; ++s) {
            // Line order keeps three planes of sync bytes one after another, the other order keeps
            // triplets; 2 - s reverses the colours. Blue of pixel 5 comes from line[2 * sync + 5]
            // or from line[17].
            row[3 * x + s] =
                info.order == Order::Line ? line[(2 - s) * info.sync + x] : line[3 * x + 2 - s];
        }
    }
}

std::mutex g_rawLock;
std::string g_rawName;

}  // namespace

bool WriteBmp(const CVlmImageRaster& raster, const std::string& name) {
    if (raster.Empty() || name.empty()) return false;
    const ImageInfo& info = raster.Info();
    const int bpp = info.bps * info.spp;
    File file(std::fopen((GetHost().TempFolder() + FileNamePart(name)).c_str(), "wb"));
    if (!file) return false;
    const std::uint32_t palette = bpp == 1 ? 2 : (bpp == 8 ? 256 : 0);
    if (bpp != 1 && bpp != 8 && bpp != 24) return false;  // an empty file is left
    CVlmImageRaster whole;
    whole.CopyFrom(raster);
    const std::uint8_t* bytes = whole.GetBuffer();
    if (bytes == nullptr) return false;
    // Rows are padded to four bytes: 24 bits at width 5 give (120 + 31) & ~31 = 128 bits, so 16
    // bytes, of which 15 are pixels.
    const std::size_t rowSize = ((static_cast<std::size_t>(bpp) * info.width + 31) & ~31u) / 8;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowSize * info.height);
    // The pixels start after 14 + 40 header bytes and four bytes a colour: at 62 for 1 bit, at
    // 1078 for 8 bits, at 54 for 24 bits.
    BmpFileHeader head{{'B', 'M'}, 54 + 4 * palette + imageSize, 0, 0, 54 + 4 * palette};
    BmpInfoHeader about{40,     info.width, info.height, 1, static_cast<std::uint16_t>(bpp),
                        0,      imageSize,  0,           0, palette,
                        palette};
    bool ok = std::fwrite(&head, sizeof head, 1, file.get()) == 1 &&
              std::fwrite(&about, sizeof about, 1, file.get()) == 1;
    std::vector<std::uint8_t> colours(4 * palette, 0);
    for (std::uint32_t i = 0; i < palette; ++i) {
        const std::uint8_t level = bpp == 1 ? (i == 0 ? 0xFF : 0) : static_cast<std::uint8_t>(i);
        std::memset(&colours[4 * i], level, 3);
    }
    ok = ok && (palette == 0 || std::fwrite(colours.data(), colours.size(), 1, file.get()) == 1);
    std::vector<std::uint8_t> row(rowSize);
    // A positive height in the header means that the bottom line comes first.
    for (int y = info.height - 1; ok && y >= 0; --y) {
        BmpRow(info, bytes + y * info.LineBytes(), row);
        ok = std::fwrite(row.data(), row.size(), 1, file.get()) == 1;
    }
    return ok;
}

bool WriteSampleLog(const std::string& name, std::span<const std::uint16_t> samples) {
    // Binary mode keeps Windows from turning the written CR LF into CR CR LF.
    File file(std::fopen((GetHost().TempFolder() + FileNamePart(name)).c_str(), "wb"));
    if (!file) return false;
    bool ok = std::fprintf(file.get(), "%d\r\n", static_cast<int>(samples.size())) > 0;
    for (std::size_t i = 0; ok && i < samples.size(); ++i)
        ok = std::fprintf(file.get(), "%d\r\n", samples[i]) > 0;
    return ok;
}

std::vector<std::uint16_t> SamplesOf(const CVlmImageRaster& raster) {
    CVlmImageRaster whole;
    whole.CopyFrom(raster);
    // A null buffer gives an empty vector, and the division drops an odd last byte.
    std::vector<std::uint16_t> samples(whole.GetBuffer() == nullptr ? 0 : whole.GetSize() / 2);
    if (!samples.empty()) std::memcpy(samples.data(), whole.GetBuffer(), samples.size() * 2);
    return samples;
}

std::string LocalTimeName(const char* format) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    char name[260];
    qx::FormatInto(name, format, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return name;
}

void StartRawImageDump() {
    std::string name = LocalTimeName("RawScanImage%02d[h]%02d[m]%02d[s]%04d[ms].dat");
    std::lock_guard lock(g_rawLock);
    g_rawName = std::move(name);
}

std::string RawImageDumpName() {
    std::lock_guard lock(g_rawLock);
    return g_rawName;
}

bool CVlmTraceLog::DumpRawImage(const CVlmImageRaster& raster) {
    if (raster.Empty()) return false;
    const std::string path = Folder() + RawImageDumpName();
    // r+b keeps the pieces already written; w+b would empty the file, so it is tried only when the
    // first open fails.
    std::FILE* opened = std::fopen(path.c_str(), "r+b");
    if (opened == nullptr) opened = std::fopen(path.c_str(), "w+b");
    File file(opened);
    if (!file) return false;
    char head[kRawHeaderSize + 1] = {};
    const std::size_t got = std::fread(head, 1, 14, file.get());
    int previous = 0;
    if (got > 0) {
        // A file that starts with a zero byte is refused and left as it is; one without a readable
        // height counts as having no lines yet.
        if (head[0] == 0) return false;
        if (std::sscanf(head, "height=%d", &previous) != 1) previous = 0;
    }
    const ImageInfo& info = raster.Info();
    std::memset(head, 0, sizeof head);
    // The height is a running total: 1200 lines in the file and 300 in this piece give
    // height=1500.
    qx::FormatInto(
        head,
        "height=%d\r\nwidth=%d\r\nsync=%d\r\nbps=%d\r\nspp=%d\r\nbpp=%d\r\ndpi=%d\r\n\r\nData:",
        previous + info.height, info.width, static_cast<int>(info.LineBytes()), info.bps, info.spp,
        info.bps * info.spp, info.xres);
    CVlmImageRaster whole;
    whole.CopyFrom(raster);
    if (whole.GetBuffer() == nullptr) return false;
    // C requires a seek between reading and writing the same stream. In a new file the end is
    // offset 256, just behind the header.
    return std::fseek(file.get(), 0, SEEK_SET) == 0 &&
           std::fwrite(head, kRawHeaderSize, 1, file.get()) == 1 &&
           std::fseek(file.get(), 0, SEEK_END) == 0 &&
           std::fwrite(whole.GetBuffer(), whole.GetSize(), 1, file.get()) == 1;
}

}  // namespace vscan
