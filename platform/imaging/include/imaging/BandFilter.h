#pragma once
// 3 x 3 neighbourhood filters that work on a page in bands and give the same result however the
// page is cut. Each output line needs the input line after it, so the first band of a page holds
// its last line back, every later band puts out the held line first, and the last band puts out
// one line more than it gets. Above the first and below the last line the edge line repeats, and
// so do the first and last column.

#include <cstdint>
#include <vector>

#include "imaging/Image.h"

namespace qx::imaging {

/// The 3 x 3 filters. The 8-bit ones repeat a page's edge lines and columns; for the 1-bit ones
/// paper lies beyond them.
enum class Neighbourhood {
    Sharpen,   ///< 8 bits: the pixel plus `strength` / 4 times its difference to the 3 x 3 mean
    Median,    ///< 8 bits: the median of 3 x 3
    Mean,      ///< 8 bits: the mean of 3 x 3
    BinClean,  ///< 1 bit, 1 black: the clean-ups named by the flags of BinCleanFlags
    EraseDot,  ///< 1 bit: black pixels without a black neighbour become white
};

namespace BinCleanFlags {
inline constexpr int kNotch = 0x3;      ///< a white pixel with 3 or 4 black direct neighbours
inline constexpr int kSpeck = 0xC;      ///< a black pixel without a black neighbour
inline constexpr int kThicken = 0x300;  ///< a line one pixel thin grows by one pixel
}  // namespace BinCleanFlags

class BandFilter {
public:
    /// `parameter`: Sharpen strength 0..16; BinClean flags; EraseDot 1 when 1 is black, 0 when 0
    /// is black.
    BandFilter(Neighbourhood kind, int parameter);

    /// Lines that Run would put out for a band of `lines` lines.
    int OutputLines(int lines, bool first, bool last) const;
    /// Filters the band `src` into `dst`, which may be the same memory with the same pitch; `dst`
    /// must hold OutputLines lines. `first` starts a page (dropping a held line), `last` ends it.
    /// Answers the lines written, or -1 when the band's format is not the page's or not taken.
    int Run(const ImageRef& src, const ImageRef& dst, bool first, bool last);
    bool Holding() const { return m_holding; }

private:
    bool Accepts(const ImageRef& image) const;
    void Emit(const std::uint8_t* above, const std::uint8_t* line, const std::uint8_t* below,
              const ImageRef& dst, int y) const;

    Neighbourhood m_kind;
    int m_parameter;
    bool m_holding = false;    // m_held is a line waiting for the one below it
    bool m_haveAbove = false;  // m_above is the line above m_held
    int m_width = -1, m_planes = 0, m_channels = 0, m_bps = 0;
    std::size_t m_rowBytes = 0;
    /// The line beyond the page's first or last: paper for 1 bit, else the held line itself.
    const std::uint8_t* Edge() const { return m_paper.empty() ? m_held.data() : m_paper.data(); }

    std::vector<std::uint8_t> m_above, m_held, m_incoming, m_paper;
    mutable std::vector<std::uint16_t> m_columns;  // scratch of one line's column sums
};

}  // namespace qx::imaging
