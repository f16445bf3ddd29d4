#pragma once
// Finds a sheet on the scanner's dark background from its edges: the corners and the slant of a
// rectangle, fed line by line. Works on levels of 0..4095 (12 bits), so that unshaded sensor data
// needs no conversion first.
//
// Corners are in pixels and lines, continuous: pixel x covers [x, x + 1) and line y [y, y + 1); the
// fits weigh a line as the resolutions say, so lines read coarser than pixels keep the angle. A
// corner is where the sheet's edges meet and a width is the distance of two edges. Limits: skew up
// to 15 degrees, a sheet of at least 10 mm, its edges at least 1 mm from the image border for full
// precision (an edge that the image cuts is taken at the border). Paper is told from the background
// by its level alone, an eighth of the scale above the background's: ink darker than that where it
// meets the sheet's edge reads as background, and where it runs along part of an edge, that edge
// may be found inside the sheet by the depth of the ink.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qx::imaging {

struct Point {
    double x = 0;
    double y = 0;
};

struct SheetGeometry {
    Point leftTop, rightTop, leftBottom, rightBottom;
    double angle = 0;  ///< radians, clockwise positive: the top edge's slope on the sheet itself
};

class SheetDetector {
public:
    inline static constexpr int kFullScale = 4095;

    SheetDetector(int width, int xResolution, int yResolution);

    /// One line of `Width()` levels, 0 black .. 4095 white.
    void AddLine(const std::uint16_t* levels);
    /// One line of 8-bit samples, `Width()` pixels: `planes` planes of one sample per pixel,
    /// `planeStride` bytes apart, or one plane of `channels` samples per pixel. A pixel's level is
    /// its brightest sample v as v x 16 + v / 16, as the 8-bit form of the scale; the result is the
    /// same as AddLine with those levels.
    void AddLine8(const std::uint8_t* samples, int channels, int planes,
                  std::ptrdiff_t planeStride);
    int Width() const { return m_width; }
    int Lines() const { return m_lines; }
    /// The sheet, or empty when its edges do not agree on a rectangle.
    std::optional<SheetGeometry> Result() const;

private:
    /// Where a line's samples lie, and how a pixel's level is read from them.
    struct Row {
        const std::uint16_t* levels = nullptr;  // 16-bit levels, or else
        const std::uint8_t* data = nullptr;     // 8-bit samples
        int channels = 1, planes = 1;
        std::ptrdiff_t planeStride = 0;
        int Level(int x) const;
        std::size_t Bytes(int width) const;
    };

    void Add(const Row& row);
    void LearnBackground(const Row& row);
    void MarkPaper(const Row& row);
    void FindSides(const Row& row);
    void FollowColumns(const Row& row);
    void RunGrown(int x);
    double CrossingBetween(int before, int after) const;

    int m_width;
    int m_xResolution, m_yResolution;
    int m_runX, m_runY;  // paper must last this long to count (about 1 mm)
    int m_threshold = 0;
    int m_threshold8 = 0;  // the least 8-bit sample whose level reaches the threshold
    int m_lines = 0;
    // Paper or not per column, of this line and the one before; only where they differ, and
    // where a run of paper grows long enough to count, is a column looked at.
    std::vector<std::uint8_t> m_paper, m_paperBefore;
    std::vector<std::uint16_t> m_previous;  // the line before, as it came
    Row m_previousRow;
    std::vector<double> m_leftX, m_rightX;    // per line; negative: none
    std::vector<double> m_topY, m_bottomY;    // per column; negative: none
    std::vector<double> m_runStart;           // per column: where the current paper run began
    std::vector<int> m_runFirstLine;          // per column: the first line of the current run
    std::vector<std::vector<int>> m_growing;  // by line modulo m_runY: runs that reach m_runY then
};

}  // namespace qx::imaging
