#pragma once
// Resolution change line by line, as the lines of a page arrive: pixels and lines are repeated to
// enlarge and averaged over rectangles to reduce, by count tables built once per ratio.

#include <cstdint>
#include <span>
#include <vector>

namespace vscan {

/// Entries for n input positions mapping to m output positions (see the converter's contract).
std::vector<std::uint32_t> BuildCountTable(int n, int m);

class CVlmResCon {
public:
    /// 0 bi-level (1 bit, most significant first), 1 grey (8-bit), 2 colour (8-bit x 3, pixel
    /// order). Bi-level lines are only converted across: reducing their number fails.
    explicit CVlmResCon(int mode) : m_mode(mode), m_samples(mode == 2 ? 3 : 1) {}
    bool SetXRatio(int outputWidth, int inputWidth);
    bool SetYRatio(int inputLength, int outputLength);
    int OutputWidth() const { return m_outWidth; }
    /// Pixels that each input line must hold.
    int InputWidth() const { return m_inWidth; }
    int InputLength() const { return m_inLength; }
    int OutputLength() const { return m_outLength; }
    /// Bits of each pixel of the lines it takes and writes: 1 bi-level, 8 grey, 24 colour.
    int BitsPerPixel() const { return m_mode == 0 ? 1 : 8 * m_samples; }
    /// Bytes of one output line.
    std::size_t OutputLineBytes() const {
        return m_mode == 0 ? (static_cast<std::size_t>(m_outWidth) + 7) / 8
                           : static_cast<std::size_t>(m_outWidth) * m_samples;
    }
    bool Reducing() const { return m_outLength < m_inLength; }
    /// Output lines that the next `lines` input lines can produce at most.
    int OutputLinesFor(int lines) const;
    /// Lines accumulated towards the next output line.
    int Pending() const { return m_accumulated; }

    /// Output goes to consecutive lines of `out`, `stride` bytes apart, from its start.
    void SetOutput(std::span<std::uint8_t> out, std::size_t stride) {
        m_out = out;
        m_stride = stride;
        m_outLine = 0;
    }
    std::size_t LinesWritten() const { return m_outLine; }
    /// Enlarging or equal: output lines written for this input line, -1 on failure.
    int WriteLine(const std::uint8_t* line);
    /// Reducing: 1 when an output line was completed, 0 when only accumulated, -1 on failure.
    int WriteReductLine(const std::uint8_t* line);

private:
    /// Walks a line along the column table: columns that the table drops (0) are summed into the
    /// column that ends their run, `merged(o, sums, last, count)`; a column that it keeps is taken
    /// as often as the table says, `taken(o, pixel)`. `o` is the output column.
    template <typename Merged, typename Taken>
    void WalkColumns(const std::uint8_t* line, Merged merged, Taken taken) const;
    void Horizontal(const std::uint8_t* line, std::uint8_t* out) const;
    void HorizontalBits(const std::uint8_t* line, std::uint8_t* out) const;
    std::uint8_t* OutputLine();

    int m_mode;
    int m_samples;
    int m_outWidth = 0, m_inWidth = 1, m_outLength = 0, m_inLength = 1;
    std::vector<std::uint32_t> m_xTable, m_yTable, m_sums, m_counts;
    std::span<std::uint8_t> m_out;
    std::size_t m_stride = 0;
    std::size_t m_outLine = 0;
    int m_inputLine = 0;
    int m_accumulated = 0;
};

}  // namespace vscan
