// ToneMap_Ex.dll: the text binariser over the source area, written with 1 for white.

#include <algorithm>
#include <vector>

#include "imaging/TextBinarize.h"
#include "tonemap/ToneMap_Ex.h"

namespace {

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
    qx::imaging::TextBinarizer text(src.nWidth, qx::imaging::TableBinaOptions(level));
    auto row = [&](int y) {
        return src.pAddr + static_cast<std::size_t>(y) * src.nScanWidth + src.nLeft;
    };
    // The rows of the page just above the area count too, so that an area cut out of a page
    // comes out as that part of the whole page would.
    for (int y = std::max(0, src.nTop - text.ContextRows()); y < src.nTop; ++y) text.Prime(row(y));
    std::vector<std::uint8_t> bits(rowBytes);
    for (int y = 0; y < src.nHeight; ++y) {
        text.Row(row(src.nTop + y), bits.data());
        std::uint8_t* out = dst.pAddr + static_cast<std::size_t>(y) * dst.nScanWidth;
        for (long long i = 0; i < rowBytes; ++i) out[i] = static_cast<std::uint8_t>(~bits[i]);
    }
    return 1;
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
