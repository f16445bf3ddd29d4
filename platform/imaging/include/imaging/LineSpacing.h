#pragma once
// The spacing of text lines down a page, from the rows themselves: how much ink each row holds
// rises and falls with the lines, and the lag at which that profile best matches itself is the
// distance from one line to the next. It tells the scale of the print where the page's
// resolution is not known (the height of text lines, as the methods that size their windows by
// the text do). Only the last `kRows` rows count, so that a band that starts with them seen
// gives the same answer as the whole page.

#include <cstdint>
#include <vector>

namespace qx::imaging {

class LineSpacing {
public:
    /// Rows that count, and the shortest and longest spacing looked for, in rows.
    static constexpr int kRows = 320;
    static constexpr int kShortest = 24;
    static constexpr int kLongest = 140;

    LineSpacing();
    /// The next row down: how much ink it holds (any count, 0 up to 2^20).
    void Add(int ink);
    /// The spacing of the lines over the rows that count, in rows; 0 when no spacing stands out
    /// (too few rows, no text, or a page without lines of text), or when the rows never dip
    /// between the lines it would have (the strokes of a large heading).
    int Spacing() const;
    /// The height of the core of the newest whole line of print in view, in rows: the rows that
    /// hold at least half of the most ink of any row of the line (the height of its small
    /// letters, blurred). A line is a run of rows with ink between rows with next to none; 0 when
    /// no whole line lies in view, or the newest is too faint, broken or short to tell.
    int CoreHeight() const;
    /// The height of the top of the line of print in progress above its core, in rows: from its
    /// first row with ink to the first that holds at least half of the most ink of its rows so
    /// far (the part of the tall letters above the small ones, blurred). It shows the size of the
    /// print before the line is whole. 0 when the newest row lies between lines, no gap lies in
    /// view above the line, its core has not begun, or its rows are too faint to tell.
    int RiseHeight() const;
    /// Whether the rows in view hold print too faint for its lines to tell a height: some row holds
    /// more ink than a row between lines, none as much as a line whose height counts.
    bool FaintOnly() const;

private:
    /// Whether the rows of the last two spacings dip between the lines (kSeparated).
    bool Separated(int spacing) const;
    // The ink of the last rows, twice over (at i and i + kRows), the newest at `m_newest`;
    // `m_count` of them hold rows.
    std::vector<std::int64_t> m_ink;
    int m_newest = -1, m_count = 0;
    // Over those rows: the sum of the ink, of its squares, and for each lag the sum of the
    // products of the rows that far apart (both in the window).
    std::int64_t m_sum = 0, m_squares = 0;
    std::vector<std::int64_t> m_products;
    // How many of those rows hold more ink than a row between lines, and how many as much as a
    // line whose height counts.
    int m_overGap = 0, m_asLines = 0;
};

/// How many of `groups` groups of pixels hold ink, for the spacing of lines: those whose darkest
/// pixel `dark` lies below their `level` by 5/32 of it or more (15.6 %). Levels 0 .. 1020.
int CountInkedGroups(const int* level, const int* dark, int groups);

/// How many of `groups` groups hold faint ink, for the spacing of lines of print too faint for
/// CountInkedGroups: those whose darkest pixel lies below their level by 1/16 of it or more
/// (6.25 %). Levels 0 .. 1020.
int CountFaintGroups(const int* level, const int* dark, int groups);

}  // namespace qx::imaging
