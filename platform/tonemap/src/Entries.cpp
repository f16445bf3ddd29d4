// ToneMap_Ex.dll: the text binariser over the source area, written with 1 for white.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>

#include "imaging/TextBinarize.h"
#include "tonemap/ToneMap_Ex.h"

namespace {

// A tall area is cut into bands that threads binarise side by side, as many as the processor
// runs threads at once, up to this many. Each band first reads the rows above it again, as a band
// of a page does, so it comes out as that part of the whole area would; a band is kept at least
// twice as long as those rows, so that reading them again costs less than the band itself (a page
// at 300 dpi takes all eight).
constexpr int kMaxBands = 8;
constexpr int kBandPerContext = 2;

struct Area {
    const TableBinaSource& src;
    const TableBinaDestination& dst;
    int level;
};

/// Rows `first` .. `first` + `count` - 1 of the area.
void BinariseRows(const Area& area, int first, int count) {
    const TableBinaSource& src = area.src;
    qx::imaging::TextBinarizer text(src.nWidth, qx::imaging::TableBinaOptions(area.level));
    auto row = [&](int y) {
        return src.pAddr + static_cast<std::size_t>(y) * src.nScanWidth + src.nLeft;
    };
    // The rows of the page just above the band count too, also above the area: an area cut out
    // of a page comes out as that part of the whole page would.
    const int top = src.nTop + first, context = std::max(0, top - text.ContextRows());
    for (int y = std::max(0, context - text.ScaleRows()); y < context; ++y) text.PrimeScale(row(y));
    for (int y = context; y < top; ++y) text.Prime(row(y), top - 1 - y);
    const std::size_t rowBytes = (static_cast<std::size_t>(src.nWidth) + 7) / 8;
    for (int y = first; y < first + count; ++y) {
        // The binariser writes 1 for black, in place; the destination wants 1 for white.
        std::uint8_t* out = area.dst.pAddr + static_cast<std::size_t>(y) * area.dst.nScanWidth;
        text.Row(row(src.nTop + y), out);
        std::size_t i = 0;
        for (; i + 4 <= rowBytes; i += 4) {
            std::uint32_t word;
            std::memcpy(&word, out + i, 4);
            word = ~word;
            std::memcpy(out + i, &word, 4);
        }
        for (; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(~out[i]);
    }
}

/// How many bands the area's rows are cut into.
int BandsOf(const TableBinaSource& src, int level) {
    const int context =
        qx::imaging::TextBinarizer(1, qx::imaging::TableBinaOptions(level)).ContextRows();
    const int byLength = src.nHeight / std::max(1, kBandPerContext * context);
    const int threads = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(std::min(byLength, threads), 1, kMaxBands);
}

/// The bands `from` .. `to` - 1 of `bands`: the upper half of them on a thread of its own, which
/// splits them again in the same way, the lower half here. So every thread starts at most a few
/// others and the last band starts after as many thread starts as halvings, not one per band (a
/// thread start costs a millisecond and more under load). A thread that cannot be had leaves its
/// bands to the thread that asked for it. `failed` is set when a band could not be made.
void BinariseBandRange(const Area& area, int bands, int from, int to, std::atomic<bool>& failed) {
    if (to - from > 1) {
        const int middle = from + (to - from) / 2;
        std::thread upper;
        try {
            upper = std::thread(BinariseBandRange, std::cref(area), bands, middle, to,
                                std::ref(failed));
        } catch (...) {
            BinariseBandRange(area, bands, middle, to, failed);  // no thread to be had
        }
        // Nothing here may throw while the thread runs: a thread left unjoined ends the process.
        BinariseBandRange(area, bands, from, middle, failed);
        if (upper.joinable()) upper.join();
        return;
    }
    try {
        const int rows = area.src.nHeight;
        const int first = static_cast<int>(static_cast<long long>(rows) * from / bands);
        const int end = static_cast<int>(static_cast<long long>(rows) * (from + 1) / bands);
        BinariseRows(area, first, end - first);
    } catch (...) {
        failed = true;
    }
}

/// False when a band could not be made (no memory): the destination is then incomplete.
bool BinariseBands(const Area& area) {
    const int bands = BandsOf(area.src, area.level);
    std::atomic<bool> failed{false};
    BinariseBandRange(area, bands, 0, bands, failed);
    return !failed;
}

int Binarise(const TableBinaSource& src, const TableBinaDestination& dst, int level) {
    if (src.pAddr == nullptr || dst.pAddr == nullptr || src.nWidth <= 0 || src.nHeight <= 0 ||
        src.nLeft < 0 || src.nTop < 0 || src.nWidth > 0x100000 || src.nHeight > 0x1000000) {
        return 0;
    }
    const long long rowBytes = (src.nWidth + 7) / 8;
    if (static_cast<long long>(src.nLeft) + src.nWidth > src.nScanWidth ||
        static_cast<long long>(src.nTop) + src.nHeight > src.nLines || dst.nScanWidth < rowBytes ||
        static_cast<long long>(dst.nScanWidth) * (src.nHeight - 1) + rowBytes > dst.nSize) {
        return 0;
    }
    level = std::clamp(level, -50, 50);
    return BinariseBands({src, dst, level}) ? 1 : 0;
}

}  // namespace

extern "C" int QX_CDECL Table_Bina_Ex(TableBinaSource source, TableBinaDestination destination,
                                      int level) {
    try {
        return Binarise(source, destination, level);
    } catch (...) {
        return 0;
    }
}
