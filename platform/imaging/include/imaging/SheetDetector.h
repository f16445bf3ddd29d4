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
    int Width() const { return m_width; }
    int Lines() const { return m_lines; }
    /// The sheet, or empty when its edges do not agree on a rectangle.
    std::optional<SheetGeometry> Result() const;

private:
    void LearnBackground(const std::uint16_t* levels);
    void FindSides(const std::uint16_t* levels);
    void FollowColumns(const std::uint16_t* levels);
    double CrossingBetween(int before, int after) const;

    int m_width;
    int m_xResolution, m_yResolution;
    int m_runX, m_runY;  // paper must last this long to count (about 1 mm)
    int m_threshold = 0;
    int m_lines = 0;
    std::vector<std::uint16_t> m_previous;
    std::vector<double> m_leftX, m_rightX;  // per line; negative: none
    std::vector<double> m_topY, m_bottomY;  // per column; negative: none
    std::vector<double> m_runStart;         // per column: where the current paper run began
    std::vector<int> m_runLength;           // per column: lines of paper so far, 0 outside
};

}  // namespace qx::imaging
