/*
 * Draws a page of the chosen kind as ink and picture darkness on a canvas, then thresholds it with
 * noise into a 1-bit page. One random generator, seeded from the kind and the resolution, passes
 * through the drawing and then the thresholding, so the same arguments give the same page, and an
 * added or dropped random call changes what follows it. Layouts work in pixels derived from inches
 * and points, which keeps their proportions across resolutions. Turning a finished page is a
 * separate step that uses no randomness.
 */
#include "direction/Pages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Canvas.h"

namespace qx::quality {
namespace {

using direction::Canvas;
using direction::Random;

constexpr double kMargin = 0.6;             // inches
constexpr double kPaper = 0.9, kInk = 0.1;  // reflectances
// Standard deviation; the generator's normal value stays within about 3.46, so the noise stays
// within about 14 levels.
constexpr double kNoise = 4;                // sensor noise, grey levels
constexpr int kThreshold = 128;             // the black-and-white mode's level at its default

/// Letters in about the share of English text, and the capitals and digits the font has.
const char* const kLetters =
    "eeeeeeeeeeeetttttttttaaaaaaaaooooooooiiiiiiinnnnnnnsssssshhhhhhrrrrrr"
    "ddddllllcccuuummwwffggyyppbbvkjxqz";
const char* const kCapitals = "AEHLNT";
// Nine characters, matching the Below(9) calls that index them; 0 stands twice and so comes up
// twice as often. The font has no 6 or 9, which would print as blanks.
const char* const kDigits = "012345780";

/// A box in pixels, x0 <= x < x1.
struct Area {
    double x0, y0, x1, y1;
};

// Sets Latin text at one size on a canvas it refers to but does not own. Sizes follow from
// `points` and the canvas's resolution: 10 points at 300 dpi give an x-height of 20.8 pixels and a
// leading of 50.
struct Latin {
    Canvas& canvas;
    Random& random;
    double points;
    double weight = 0.13;  ///< pen width, share of the x-height

    double XHeight() const { return points / 72.0 * canvas.dpi * 0.5; }
    double Leading() const { return points / 72.0 * canvas.dpi * 1.2; }

    // Answers at least one character, which Text needs when it looks at the last one. One word in
    // twenty is a number of one to four digits, and that path ignores `sentenceStart` and adds no
    // punctuation.
    std::string Word(bool sentenceStart) {
        if (random.Chance(0.05)) {
            std::string n;
            for (int i = 1 + random.Below(4); i > 0; --i) n += kDigits[random.Below(9)];
            return n;
        }
        std::string w;
        if (sentenceStart || random.Chance(0.03)) w += kCapitals[random.Below(6)];
        for (int i = 1 + random.Below(7); i > 0; --i)
            w += kLetters[random.Below(static_cast<int>(std::char_traits<char>::length(kLetters)))];
        // A full stop ends about 4.8% of the lettered words (0.08 x 0.6), and Text starts a new
        // sentence after it.
        if (random.Chance(0.08)) w += random.Chance(0.6) ? '.' : ',';
        return w;
    }

    // The width by which Draw moves on, including 0.25 x-heights of spacing after the last letter.
    // The spacing must be the same in both, or words would overrun the line end or fall short of
    // it.
    double Measure(const std::string& word) const {
        double a = 0;
        for (char c : word) a += GlyphOf(c).advance + 0.25;
        return a * XHeight();
    }

    void Draw(const std::string& word, double x, double baseline) {
        // The floor keeps very small type from fading out; 6 points at 150 dpi, the smallest set
        // here, gives 0.406 and so just clears it.
        const double xh = XHeight(), r = std::max(0.4, weight * xh / 2);
        for (char c : word) {
            const Glyph& g = GlyphOf(c);
            for (const auto& stroke : g.strokes) {
                std::vector<FontPoint> line;
                for (FontPoint p : stroke) line.push_back(direction::Place(p, x, baseline, xh));
                canvas.Stroke(line, r);
            }
            for (FontPoint p : g.dots) {
                const FontPoint c2 = direction::Place(p, x, baseline, xh);
                // A segment with both ends at one point draws a disc, a little wider than the pen
                // so that dots stand out from strokes.
                canvas.Segment(c2, c2, std::max(r * 1.4, xh * 0.09));
            }
            x += (g.advance + 0.25) * xh;
        }
    }

    /// Lines of words filling `area` from its top, paragraphs of a few lines with an indent;
    /// answers the y below the last line.
    double Text(Area area, int maxLines = 100000) {
        const double xh = XHeight();
        // Ascenders reach 1.45 x-heights, so the first baseline lies 1.5 below the top; the loop
        // likewise keeps 0.5 free below for descenders of 0.45.
        double baseline = area.y0 + 1.5 * xh;
        int left = 0;  // lines left in the paragraph
        bool start = true;
        for (int n = 0; n < maxLines && baseline + 0.5 * xh < area.y1; ++n) {
            const bool first = left == 0;
            // Three to ten lines. The count reaches 1 on the last line, which is the one given a
            // shorter end.
            if (first) left = 3 + random.Below(8);
            // A paragraph's last line ends short.
            const double end =
                left == 1 ? random.Between(area.x0 + (area.x1 - area.x0) * 0.2, area.x1) : area.x1;
            double x = area.x0 + (first ? 2 * xh : 0);
            for (;;) {
                const std::string w = Word(start);
                const double a = Measure(w);
                // The word that does not fit is dropped, not carried to the next line; `start` is
                // left as it was, so a sentence due to begin still gets its chance of a capital
                // there.
                if (x + a > end) break;
                Draw(w, x, baseline);
                start = w.back() == '.';
                x += a + 0.6 * xh;
            }
            baseline += Leading();
            if (--left == 0) {
                baseline += Leading() * 0.5;  // between paragraphs
                start = true;
            }
        }
        return baseline;
    }
};

Area Sheet(const Canvas& c) {
    const double m = kMargin * c.dpi;
    return {m, m, c.width - m, c.height - m};
}

/// A heading of `points` across `area`; answers the area below it.
Area Heading(Canvas& canvas, Random& random, Area area, double points) {
    // One line in a heavier pen. Text answers the next baseline, 3.9 x-heights below the top (1.5
    // plus a leading of 2.4), and one more x-height is left free before the body.
    Latin title{canvas, random, points, 0.16};
    const double below = title.Text(area, 1);
    return {area.x0, below + title.XHeight(), area.x1, area.y1};
}

void OneColumn(Canvas& canvas, Random& random) {
    const Area body = Heading(canvas, random, Sheet(canvas), 16);
    Latin{canvas, random, 10}.Text(body);
}

/// Two columns of text at `points`; the second filled to `share` of its height.
void Columns(Canvas& canvas, Random& random, double points, double share) {
    const Area body = Heading(canvas, random, Sheet(canvas), 16);
    const double gutter = 0.25 * canvas.dpi, middle = (body.x0 + body.x1) / 2;
    Latin{canvas, random, points}.Text({body.x0, body.y0, middle - gutter / 2, body.y1});
    // Only the second column is shortened; both start level under the heading.
    const double end = body.y0 + (body.y1 - body.y0) * share;
    Latin{canvas, random, points}.Text({middle + gutter / 2, body.y0, body.x1, end});
}

/// An article that ends part way down its second column.
void TwoColumns(Canvas& canvas, Random& random) { Columns(canvas, random, 9, 0.6); }

/// Few words to a line: a large-print edition.
void LargePrintColumns(Canvas& canvas, Random& random) { Columns(canvas, random, 14, 1); }

void SmallPrint(Canvas& canvas, Random& random) { Latin{canvas, random, 6}.Text(Sheet(canvas)); }

void Table(Canvas& canvas, Random& random) {
    const Area sheet = Sheet(canvas);
    const Area body = Heading(canvas, random, sheet, 12);
    // The table's height is fixed at 28 x 0.27 = 7.56 inches and is not checked against the sheet,
    // so more or taller rows must still fit below the heading on a Letter page.
    const int columns = 6, rows = 28;
    const double rowHeight = 0.27 * canvas.dpi, width = sheet.x1 - sheet.x0;
    const double rule = std::max(0.6, canvas.dpi / 250.0);
    const double top = body.y0;
    for (int r = 0; r <= rows; ++r) {
        const double y = top + r * rowHeight;
        // Rule 1 lies under the header row and gets twice the pen radius.
        canvas.Stroke({{sheet.x0, y}, {sheet.x1, y}}, r == 1 ? rule * 2 : rule);
    }
    for (int c = 0; c <= columns; ++c) {
        const double x = sheet.x0 + width * c / columns;
        canvas.Stroke({{x, top}, {x, top + rows * rowHeight}}, rule);
    }
    Latin cell{canvas, random, 9};
    const double pad = 0.08 * canvas.dpi;
    for (int r = 0; r < rows; ++r) {
        const double baseline = top + (r + 0.72) * rowHeight;
        for (int c = 0; c < columns; ++c) {
            const double x0 = sheet.x0 + width * c / columns + pad;
            const double x1 = sheet.x0 + width * (c + 1) / columns - pad;
            std::string text;
            if (r > 0 && c > 0) {  // figures, set to the right
                for (int i = 1 + random.Below(4); i > 0; --i) text += kDigits[random.Below(9)];
                text += '.';
                text += kDigits[random.Below(9)];
                text += kDigits[random.Below(9)];
                // Measured first so that the figure ends at the right padding of its cell.
                cell.Draw(text, x1 - cell.Measure(text), baseline);
                continue;
            }
            for (int words = 0; words < 2; ++words) {
                const std::string w = cell.Word(r == 0 && words == 0);
                if (cell.Measure(text + w) > x1 - x0) break;
                text += (text.empty() ? "" : " ") + w;
            }
            cell.Draw(text, x0, baseline);
        }
    }
}

/// Smooth darkness 0..1 on a grid `cell` pixels apart, in two scales.
struct Picture {
    // Fills the whole grid at once, 61 x 61 values, so that At can be called in any order without
    // touching the generator.
    Picture(Random& random, double cell) : m_cell(cell) {
        for (auto& v : m_values) v = random.Uniform();
    }
    // The weights add up to 1, so the mix stays within 0..1 like the grid values.
    double At(double x, double y) const {
        return 0.65 * Level(x / m_cell, y / m_cell) + 0.35 * Level(x / m_cell * 4, y / m_cell * 4);
    }

private:
    // Indices wrap at this side. The finer scale has cells of 0.175 inches, about 50 down to the
    // photo's lower edge, so the pattern does not repeat within a Letter page.
    static constexpr int kSide = 61;
    // Blends the four grid values around a point. Coordinates must not be negative, since both the
    // truncation and the remainder would then pick wrong cells; page pixels meet this.
    double Level(double gx, double gy) const {
        const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
        // Eases in and out with zero slope at both ends, so neighbouring cells meet without a
        // crease: 0.25 becomes 0.156, and 0.5 stays 0.5.
        const auto s = [](double t) { return t * t * (3 - 2 * t); };
        const double fx = s(gx - ix), fy = s(gy - iy);
        const auto v = [&](int cx, int cy) { return m_values[(cy % kSide) * kSide + cx % kSide]; };
        const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * fx;
        const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }
    double m_cell;
    double m_values[kSide * kSide];
};

void MostlyPhoto(Canvas& canvas, Random& random) {
    const Area sheet = Sheet(canvas);
    const Area below = Heading(canvas, random, sheet, 14);
    const double bottom = canvas.height * 0.8;
    const Picture picture(random, 0.7 * canvas.dpi);
    // Contrast is stretched about the middle: 0.5 stays 0.5, while values below about 0.115 become
    // 0 and above about 0.885 become 1. The clamp also matters because a negative value would mark
    // the pixel as having no picture.
    for (int y = static_cast<int>(below.y0); y < static_cast<int>(bottom); ++y)
        for (int x = static_cast<int>(sheet.x0); x < static_cast<int>(sheet.x1); ++x)
            canvas.picture[static_cast<std::size_t>(y) * canvas.width + x] =
                static_cast<float>(std::clamp(picture.At(x, y) * 1.3 - 0.15, 0.0, 1.0));
    Latin{canvas, random, 9}.Text({sheet.x0, bottom + 0.15 * canvas.dpi, sheet.x1, sheet.y1}, 3);
}

void RightToLeft(Canvas& canvas, Random& random) {
    const Area sheet = Sheet(canvas);
    const double unit = 11 / 72.0 * canvas.dpi * 0.5, pen = std::max(0.5, 0.07 * unit);
    const double leading = unit * 4.2;
    for (double baseline = sheet.y0 + 1.8 * unit; baseline + 0.8 * unit < sheet.y1;
         baseline += leading) {
        // Lines are set from the right margin; a paragraph's last line ends short on the left.
        const double end = random.Chance(0.15) ? random.Between(sheet.x0, sheet.x1) : sheet.x0;
        double right = sheet.x1;
        // A word's width is known only once it is drawn, so the line stops when no more than 6
        // units are left instead of testing whether the next word fits.
        while (right > end + 6 * unit) {
            right -= direction::JoinedWord(canvas, random, right, baseline, unit, pen);
            right -= 0.8 * unit;
        }
    }
}

void SquareScript(Canvas& canvas, Random& random) {
    const Area sheet = Sheet(canvas);
    const double size = 10 / 72.0 * canvas.dpi, pen = std::max(0.5, 0.05 * size);
    for (double top = sheet.y0; top + size < sheet.y1; top += size * 1.6) {
        // A short line has 5 to 34 signs. 1000 means no limit, as a Letter line holds about 48 at
        // this size.
        const int signs = random.Chance(0.12) ? 5 + random.Below(30) : 1000;
        int n = 0;
        for (double x = sheet.x0; x + size < sheet.x1 && n < signs; x += size * 1.08, ++n)
            direction::SquareSign(canvas, random, x, top, size, pen);
    }
}

struct Kind {
    const char* name;
    DirectionDemand demand;
    void (*draw)(Canvas&, Random&);
    double width = 8.5, height = 11;  ///< inches: Letter, or A5, which the feeder takes either way
    // An index into kKinds that replaces the kind's own in the random seed; -1 keeps its own.
    int text = -1;                    ///< the kind whose words it sets, when not its own
};

// The position in this table is the public index and part of the seed. Inserting a kind in the
// middle changes the pages after it, and the 1 in the large-print entry must go on pointing at the
// narrow columns.
const Kind kKinds[] = {
    {"one column", DirectionDemand::Upright, OneColumn},
    {"two narrow columns", DirectionDemand::Upright, TwoColumns, 148 / 25.4, 210 / 25.4},
    {"two columns, large print", DirectionDemand::Upright, LargePrintColumns, 148 / 25.4,
     210 / 25.4, 1},
    {"small print", DirectionDemand::Upright, SmallPrint},
    {"a table", DirectionDemand::Upright, Table},
    {"mostly photo", DirectionDemand::Upright, MostlyPhoto},
    {"right-to-left script", DirectionDemand::Upright, RightToLeft},
    {"square script", DirectionDemand::NotWrong, SquareScript},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);

/// The grey the scanner sees, thresholded as its black-and-white mode does.
BitPage BlackAndWhite(const Canvas& canvas, Random& random) {
    BitPage page;
    page.width = canvas.width;
    page.height = canvas.height;
    page.dpi = canvas.dpi;
    // Rows are padded to whole groups of 4 bytes: 2550 pixels take 320 bytes, whose 10 spare bits
    // stay white from the fill below.
    page.lineBytes = (canvas.width + 31) / 32 * 4;
    page.rows.assign(static_cast<std::size_t>(page.lineBytes) * page.height, 0xFF);
    for (int y = 0; y < canvas.height; ++y) {
        std::uint8_t* row = page.rows.data() + static_cast<std::size_t>(y) * page.lineBytes;
        for (int x = 0; x < canvas.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * canvas.width + x;
            double level = kPaper;
            // Darkness 0 leaves the paper's 0.9 and darkness 1 goes down to 0.05; ink is then
            // mixed over the result.
            if (canvas.picture[i] >= 0) level = kPaper - (kPaper - 0.05) * canvas.picture[i];
            level -= (level - kInk) * canvas.ink[i];
            // On plain paper a pixel turns black at about half coverage, as 0.9 - 0.8 x 0.5 = 0.5
            // lies next to 128 / 255. Blank paper at 229.5 and full ink at 25.5 are too far off
            // for the noise to flip, so on text it roughens just the edges.
            if (level * 255 + kNoise * random.Normal() < kThreshold)
                row[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        }
    }
    return page;
}

}  // namespace

const std::vector<std::string>& DirectionKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Kind& k : kKinds) n.push_back(k.name);
        return n;
    }();
    return names;
}

DirectionPage MakeDirectionPage(int kind, int dpi) {
    // An index or resolution out of range is moved to the nearest valid one, not refused.
    kind = std::clamp(kind, 0, kKindCount - 1);
    dpi = std::clamp(dpi, 150, 600);
    const Kind& k = kKinds[kind];
    // The resolution is at most 600, well below 7919, so different kinds cannot share a seed by
    // accident. Large print takes index 1 and at 300 dpi gets 7919 + 300 = 8219, the same as the
    // narrow columns.
    Random random(static_cast<std::uint32_t>((k.text >= 0 ? k.text : kind) * 7919 + dpi));
    Canvas canvas(static_cast<int>(k.width * dpi), static_cast<int>(k.height * dpi), dpi);
    kKinds[kind].draw(canvas, random);
    return {kKinds[kind].name, kKinds[kind].demand, BlackAndWhite(canvas, random)};
}

BitPage Turned(const BitPage& page, int quarters) {
    // Brings any count into 0..3, negative ones too: -1 becomes 3 and 5 becomes 1.
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0) return page;
    const bool across = quarters % 2 == 1;
    BitPage out;
    out.width = across ? page.height : page.width;
    out.height = across ? page.width : page.height;
    out.dpi = page.dpi;
    out.lineBytes = (out.width + 31) / 32 * 4;
    // Starts all white, so the loop moves black pixels alone and the padding bits stay white.
    out.rows.assign(static_cast<std::size_t>(out.lineBytes) * out.height, 0xFF);
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!page.Black(x, y)) continue;
            int tx = x, ty = y;
            switch (quarters) {
            case 1:  // the top line goes to the rightmost column
                // On a page 100 wide and 200 high, the pixel at (10, 0) goes to (199, 10).
                tx = page.height - 1 - y, ty = x;
                break;
            case 2:
                tx = page.width - 1 - x, ty = page.height - 1 - y;
                break;
            default:
                // Three quarters: the same pixel goes to (0, 89), so the top line becomes the
                // leftmost column, read from the bottom up.
                tx = y, ty = page.width - 1 - x;
            }
            out.rows[static_cast<std::size_t>(ty) * out.lineBytes + tx / 8] &=
                static_cast<std::uint8_t>(~(0x80 >> (tx % 8)));
        }
    }
    return out;
}

}  // namespace qx::quality
