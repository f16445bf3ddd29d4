#pragma once
// Grey to 1 bit by a fixed slice or by error diffusion, one row at a time, so that a page cut into
// bands gives the same bits as the whole page. Rows of bits have 1 for black; the bits beyond the
// width in the last byte are 0.

#include <cstdint>
#include <vector>

namespace qx::imaging {

/// Black where the grey level is below `slice` (1..256).
void ThresholdRow(const std::uint8_t* grey, int width, int slice, std::uint8_t* bits);

/// Floyd-Steinberg error diffusion; the error of one row is carried to the next call.
class ErrorDiffusion {
public:
    /// Starts a page of rows `width` pixels wide.
    explicit ErrorDiffusion(int width);
    int Width() const { return m_width; }
    void Row(const std::uint8_t* grey, int slice, std::uint8_t* bits);

private:
    int m_width;
    std::vector<int> m_error;  // error due to each pixel of the coming row, with a guard each side
    std::vector<int> m_next;
};

}  // namespace qx::imaging
