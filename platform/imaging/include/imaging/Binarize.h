#pragma once
// Grey to 1 bit, one row at a time, so that a page cut into bands gives the same bits as the
// whole page. Rows of bits have 1 for black; the bits beyond the width in the last byte are 0.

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
    std::vector<int> m_error;  // owed to each pixel of the coming row, whole levels, after a spare
};

/// How the text binariser separates strokes from their paper.
struct TextSettings {
    int rawMargin = 32;     ///< a pixel is at least this much darker than its paper ...
    int smoothMargin = 12;  ///< ... and its 3 x 2 neighbourhood at least this much
    int darkFloor = 48;     ///< darker than this is black whatever the paper
    int window = 30;        ///< half width of the paper estimate, pixels
};

/// Settings from a contrast 1 (faint strokes kept less) .. 7 (more) and a slice level 1..255
/// (higher: darker result) at `dpi`.
TextSettings TextSettingsFor(int contrast, int slice, int dpi);

/// Text against the local paper: the paper level is followed down the page per column (quickly
/// where the page is light, slowly under print) and averaged across a window; a pixel is black
/// when it and its neighbourhood lie clearly below that level. Rows pass in page order.
class TextBinarizer {
public:
    TextBinarizer(int width, const TextSettings& settings);
    int Width() const { return m_width; }
    void Row(const std::uint8_t* grey, std::uint8_t* bits);

private:
    void StartPaper(const std::uint8_t* grey);
    void AverageAcross();
    void FollowPaper(const std::uint8_t* grey);

    int m_width;
    TextSettings m_settings;
    bool m_started = false;
    std::vector<int> m_paper;    // per column, 1/16 level
    std::vector<int> m_average;  // m_paper averaged across the window, whole levels
    std::vector<std::int64_t> m_prefix;
    std::vector<std::uint8_t> m_previous;  // the row before, with a guard each side
    std::vector<std::uint8_t> m_current;
};

}  // namespace qx::imaging
