/*
 * Draws a synthetic damaged page together with its truth. The recipe chosen by `kind` sets the
 * damage; writers lay random words into coverage layers, and a loop over the pixels multiplies the
 * paper's reflectance by a factor for each stain, ink and shadow. The result is blurred, given
 * noise and rounded to bytes. One generator feeds the random choices, directly or through the
 * seeds of the noise fields, so the order of draws is part of the result: an added or moved draw
 * changes what is drawn after it. The layers must be complete before specks are placed.
 */
#include "degraded/Sheets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>

#include "Grain.h"
#include "StrokeFont.h"

namespace qx::quality {
namespace {

constexpr double kWidthInches = 5.0, kHeightInches = 6.5;

// A small xorshift generator whose sequence depends on nothing but the seed, so a sheet does not
// hinge on the library's own random distributions.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 0x9E3779B9u) {}
    double Uniform() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        // The low 24 bits over 2^24 give a value from 0 up to, but not including, 1.
        return (m_state & 0xFFFFFF) / double(0x1000000);
    }
    double Between(double a, double b) { return a + (b - a) * Uniform(); }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Uniform() * n)); }
    // The sum of four uniform values has mean 2 and standard deviation 0.577; the factor 1.732
    // brings that to 1. The result is roughly normal but bounded, never beyond about 3.46 either
    // way.
    double Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.732; }

private:
    std::uint32_t m_state;
};

/// Smooth noise 0..1: random values on a grid `cell` pixels apart, interpolated.
class Field {
public:
    // The two extra columns and rows hold the right and lower neighbours of the last cell, so a
    // lookup inside the given width and height does not wrap round.
    Field(std::uint32_t seed, double cell, int width, int height)
        : m_cell(cell), m_columns(static_cast<int>(width / cell) + 2) {
        Random r(seed);
        m_rows = static_cast<int>(height / cell) + 2;
        m_values.resize(static_cast<std::size_t>(m_columns) * m_rows);
        for (auto& v : m_values) v = r.Uniform();
    }
    double At(double x, double y) const {
        const double gx = std::max(0.0, x / m_cell), gy = std::max(0.0, y / m_cell);
        const int ix = static_cast<int>(gx), iy = static_cast<int>(gy);
        // The eased fraction has zero slope at both ends, which hides the grid lines that plain
        // linear interpolation would show; a quarter of the way across a cell weighs 0.156.
        const double fx = Smooth(gx - ix), fy = Smooth(gy - iy);
        // Beyond its grid the field repeats.
        auto v = [&](int cx, int cy) {
            return m_values[static_cast<std::size_t>(cy % m_rows) * m_columns + cx % m_columns];
        };
        const double top = v(ix, iy) + (v(ix + 1, iy) - v(ix, iy)) * fx;
        const double bottom = v(ix, iy + 1) + (v(ix + 1, iy + 1) - v(ix, iy + 1)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double m_cell;
    int m_columns, m_rows = 0;
    std::vector<double> m_values;
};

struct Colour {
    double r, g, b;
};

/// What one kind of sheet holds; levels are reflectances 0..1.
struct Recipe {
    const char* name;
    Colour paper{0.93, 0.92, 0.9};
    Colour ink{0.08, 0.08, 0.1};
    double points = 10;      ///< body text
    double weight = 0.13;    ///< pen width, share of the x-height
    double leading = 3.0;    ///< from one baseline to the next, x-heights
    double heading = 20;     ///< points of the heading, 0 for none
    double falloff = 0;      ///< light lost at the right edge, share
    double fold = 0;         ///< depth of a fold's shadow across the page, share
    int rings = 0;           ///< coffee rings
    int tides = 0;           ///< water stains
    int blotches = 0;        ///< blotches darker than faint ink
    double fade = 0;         ///< ink density varies down to 1 - fade
    double breaks = 0;       ///< share of strokes broken
    double showThrough = 0;  ///< darkening by the back's ink
    int foxing = 0;          ///< brown spots of aged paper
    double grain = 0.015;    ///< paper texture, share
    bool stamp = false;
    bool photo = false;
    bool pencil = false;
    int specks = 40;
    double noise = 2.5;  ///< sensor noise, levels
    /// The paper is that of real pages: crops `NAME-0.ppm` (variant 0) and `NAME-1.ppm` of their
    /// blank paper, which bring their own grain, tint and scan noise.
    const char* realPaper = nullptr;
};

// The index in this table is the `kind` that callers pass and also goes into the seed, so a recipe
// inserted in the middle renumbers and redraws those after it. Designated initialisers must follow
// the order in which Recipe declares its fields; what is not named keeps the default given there.
const Recipe kRecipes[] = {
    {.name = "light falling off and a fold", .falloff = 0.45, .fold = 0.4},
    {.name = "coffee and water stains", .paper = {0.94, 0.92, 0.88}, .rings = 3, .tides = 2},
    {.name = "blotches darker than the ink", .blotches = 4},
    {.name = "faded and broken strokes", .ink = {0.5, 0.48, 0.45}, .fade = 0.6, .breaks = 0.25},
    {.name = "very thin strokes", .points = 9, .weight = 0.07},
    {.name = "ink from the back", .showThrough = 0.3},
    {.name = "yellowed paper", .paper = {0.9, 0.82, 0.6}, .ink = {0.2, 0.15, 0.1}, .foxing = 12},
    {.name = "grey paper", .paper = {0.66, 0.66, 0.64}, .grain = 0.04},
    {.name = "coloured paper", .paper = {0.72, 0.84, 0.95}, .ink = {0.1, 0.12, 0.3}},
    {.name = "small print and headings", .points = 6, .heading = 30},
    {.name = "a stamp over text", .stamp = true},
    {.name = "a photo beside text", .photo = true},
    {.name = "pencil notes", .pencil = true},
    {.name = "fibres in real paper", .leading = 6, .noise = 1, .realPaper = "fibres"},
    {.name = "pale print on spotted real paper",
     .ink = {0.35, 0.33, 0.32},
     .noise = 1,
     .realPaper = "spotted"},
    {.name = "real paper with print from the back",
     .leading = 6,
     .noise = 1,
     .realPaper = "show-through"},
    {.name = "thin strokes on mottled real paper",
     .weight = 0.09,
     .noise = 1,
     .realPaper = "mottled"},
};
constexpr int kKinds = static_cast<int>(sizeof kRecipes / sizeof kRecipes[0]);

// Letters are repeated to make common ones more likely: Word picks an index evenly, so a letter's
// share is its number of copies.
const char* const kLetters =
    "eeeeeeeeeeeetttttttttaaaaaaaaooooooooiiiiiiinnnnnnnsssssshhhhhhrrrrrr"
    "ddddllllcccuuummwwffggyyppbbvkjxqz";

// The layers of one page, each holding a coverage per pixel in row order. Text and pencil have a
// second layer for the truth; the stamp and the back do not.
class Drawing {
public:
    // The layers are sized by Size(), which reads the width and height, so those two must stay
    // declared ahead of the layers: members are initialised in the order of their declaration.
    Drawing(int width, int height, int dpi)
        : m_width(width),
          m_height(height),
          m_dpi(dpi),
          text(Size()),
          textTruth(Size()),
          pencil(Size()),
          pencilTruth(Size()),
          stamp(Size()),
          back(Size()) {}

    std::size_t Size() const { return static_cast<std::size_t>(m_width) * m_height; }

    /// A round pen of radius `r` pixels along a polyline; coverage by distance to the pixel centre.
    /// A reader marks a stroke thinner than a pixel as one pixel wide: the truth of text and
    /// pencil is drawn with a pen of at least that width.
    std::vector<float>* TruthOf(const std::vector<float>& layer) {
        // The layer is recognised by its address, not its content. A copy of `text`, or a buffer
        // of the caller's own such as the one for specks, has no truth layer and is drawn once
        // only.
        if (&layer == &text) return &textTruth;
        if (&layer == &pencil) return &pencilTruth;
        return nullptr;
    }
    void Stroke(std::vector<float>& layer, const std::vector<FontPoint>& line, double r) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) Segment(layer, line[i], line[i + 1], r);
        // A line of one point has no segment to draw and would vanish; a segment of zero length
        // leaves a round dot instead.
        if (line.size() == 1) Segment(layer, line[0], line[0], r);
    }
    void Segment(std::vector<float>& layer, FontPoint a, FontPoint b, double r) {
        Cover(layer, a, b, r);
        // A pen of radius 0.35 is drawn as such in the visible layer but with 0.5 in the truth, so
        // thin strokes look pale yet are still expected to be found.
        if (std::vector<float>* truth = TruthOf(layer)) Cover(*truth, a, b, std::max(r, 0.5));
    }
    void Cover(std::vector<float>& layer, FontPoint a, FontPoint b, double r) {
        CoverSegment(layer, m_width, m_height, a, b, r);
    }

    int m_width, m_height, m_dpi;
    std::vector<float> text, textTruth, pencil, pencilTruth, stamp, back;
};

/// Lays out text into `area` of `layer`; `sheet` collects words and dots when given.
struct Writer {
    Drawing& d;
    Random& random;
    double points;
    double weight;
    double slant = 0;   ///< x shift per unit of height (handwriting)
    double jitter = 0;  ///< pixels of wobble per point (handwriting)
    DegradedSheet* sheet = nullptr;
    bool mirror = false;   ///< the back seen through the paper
    double leading = 3.0;  ///< from one baseline to the next, x-heights

    // The x-height is taken as half the type size: 10 points at 300 dpi are 41.7 pixels, which
    // makes it 20.8.
    double XHeight() const { return points / 72.0 * d.m_dpi * 0.5; }

    std::string Word() {
        std::string w;
        // Words have 2 to 8 letters. The letters are drawn before it is decided whether a number
        // takes their place, so a number uses up those draws as well.
        const int n = 2 + random.Below(7);
        for (int i = 0; i < n; ++i)
            w += kLetters[random.Below(static_cast<int>(std::char_traits<char>::length(kLetters)))];
        const double u = random.Uniform();
        if (u < 0.08)
            w = std::to_string(random.Below(90) + 10) + "." + std::to_string(random.Below(10));
        else if (u < 0.16)
            w += '.';
        else if (u < 0.22)
            w += ',';
        return w;
    }

    /// Answers the pen advance of `word` in pixels.
    double Measure(const std::string& word) const {
        // This sum must match how DrawWord moves its pen, including the gap after the last letter,
        // since Paragraph breaks its lines by it. Slant and jitter are not part of it.
        double a = 0;
        for (char c : word) a += GlyphOf(c).advance + 0.25;
        return a * XHeight();
    }

    void DrawWord(std::vector<float>& layer, const std::string& word, double x, double baseline) {
        // The floor on the radius matters for thin type at low resolution: 9 points with weight
        // 0.07 at 150 dpi would give 0.328 and is raised to 0.35.
        const double xh = XHeight(), r = std::max(0.35, weight * xh / 2);
        // Dots are at least 1.4 times as thick as the strokes and never under 9 percent of the
        // x-height in radius, so a full stop does not shrink away along with a thin pen.
        const double dotR = std::max(r * 1.4, xh * 0.09);
        Box box{static_cast<int>(x), static_cast<int>(baseline - 1.5 * xh), 0,
                static_cast<int>(baseline + 0.5 * xh) + 1};
        double pen = x;
        for (char c : word) {
            const Glyph& g = GlyphOf(c);
            auto place = [&](FontPoint p) {
                // Both jitters are drawn even when `jitter` is 0, so printed text uses up random
                // numbers for each point too; skipping them would change the rest of the page.
                FontPoint q{pen + (p.x + slant * p.y) * xh + jitter * random.Normal(),
                            baseline - p.y * xh + jitter * random.Normal()};
                // Only the drawn points are mirrored. The word's box is not, which has no effect
                // here because the mirrored writer for the back is given no sheet.
                if (mirror) q.x = d.m_width - q.x;
                return q;
            };
            for (const auto& stroke : g.strokes) {
                std::vector<FontPoint> line;
                for (FontPoint p : stroke) line.push_back(place(p));
                d.Stroke(layer, line, r);
            }
            for (FontPoint p : g.dots) {
                const FontPoint c2 = place(p);
                d.Segment(layer, c2, c2, dotR);
                if (sheet) {
                    // The box has an exclusive end, hence the larger margin on the right and at
                    // the bottom after the cast has cut off the fraction.
                    sheet->dots.push_back(
                        {static_cast<int>(c2.x - dotR - 1), static_cast<int>(c2.y - dotR - 1),
                         static_cast<int>(c2.x + dotR + 2), static_cast<int>(c2.y + dotR + 2)});
                }
            }
            pen += (g.advance + 0.25) * xh;
        }
        box.x1 = static_cast<int>(pen) + 1;
        if (sheet) sheet->words.push_back(box);
    }

    /// Fills `area` with lines of words; answers the y below the last line.
    double Paragraph(std::vector<float>& layer, Box area, int maxLines = 1000) {
        const double xh = XHeight(), line = xh * leading;
        double baseline = area.y0 + 1.5 * xh;
        // A line is started only if its descenders, half an x-height below the baseline, still fit
        // into the area.
        for (int n = 0; n < maxLines && baseline + 0.5 * xh < area.y1; ++n, baseline += line) {
            double x = area.x0;
            for (;;) {
                const std::string w = Word();
                const double a = Measure(w);
                // The word that does not fit is dropped rather than carried to the next line. An
                // area narrower than a word just leaves that line empty, and the loop still ends.
                if (x + a > area.x1) break;
                DrawWord(layer, w, x, baseline);
                x += a + 0.6 * xh;
            }
        }
        // This is the baseline the next line would have had, not the bottom of the last one. The
        // caller for the heading builds on that to place the body text.
        return baseline;
    }
};

/// A disc of reflectance factor: 1 outside, `inside` at the centre, edge width `soft`.
double Blob(double x, double y, double cx, double cy, double radius, double soft) {
    // The value is a coverage: 1 well inside, 0.5 at the radius, 0 outside. With radius 10 and
    // soft 4 it is 1 up to a distance of 8 and reaches 0 at 12. Callers turn it into a reflectance
    // factor by subtracting a share of it from 1.
    const double d = std::hypot(x - cx, y - cy);
    return std::clamp((radius - d) / soft + 0.5, 0.0, 1.0);
}

// Also used for brown spots and specks, which need just a centre and a radius; their `kind` is set
// to 0 and not read.
struct Stain {
    double cx, cy, radius;
    int kind;  // 0 coffee ring, 1 water tide, 2 dark blotch
};

}  // namespace

// The names are in the order of the recipes, so a position in this list is the `kind` for
// MakeDegradedSheet. The list is built on the first call and the reference stays valid afterwards.
const std::vector<std::string>& DegradedKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Recipe& r : kRecipes) n.push_back(r.name);
        return n;
    }();
    return names;
}

DegradedSheet MakeDegradedSheet(int kind, int variant, int dpi) {
    // Out-of-range arguments are moved to the nearest allowed value, not refused, and the sheet
    // records the dpi actually used. At 300 dpi it is 1500 by 1950 pixels.
    kind = std::clamp(kind, 0, kKinds - 1);
    dpi = std::clamp(dpi, 150, 600);
    const Recipe& recipe = kRecipes[kind];
    // The seed leaves out the dpi, but pages at two resolutions need not match in detail, since
    // rounding can change where lines break and with it the number of draws.
    Random random(static_cast<std::uint32_t>(kind * 977 + variant * 131 + 7));
    DegradedSheet sheet;
    sheet.name = recipe.name;
    sheet.variant = variant;
    sheet.dpi = dpi;
    sheet.width = static_cast<int>(kWidthInches * dpi);
    sheet.height = static_cast<int>(kHeightInches * dpi);
    const int w = sheet.width, h = sheet.height;
    Drawing d(w, h, dpi);
    // The held-out variant moves every level a little, so that it is not the tuned page again.
    const double shift = variant == 0 ? 1.0 : random.Between(0.85, 1.15);
    const int margin = dpi * 4 / 10;

    Writer body{
        d, random, recipe.points * (variant ? random.Between(0.9, 1.1) : 1.0), recipe.weight, 0,
        0, &sheet};
    body.leading = recipe.leading;
    Box text{margin, margin, w - margin, h - margin};
    // At 300 dpi the text begins at 810 and the photo ends at 690, which leaves one margin of 120
    // pixels between them.
    if (recipe.photo) text.x0 = w / 2 + margin / 2;
    if (recipe.pencil) text.y1 = h * 7 / 10;
    if (recipe.heading > 0) {
        Writer title{d, random, recipe.heading, recipe.weight * 1.3, 0, 0, &sheet};
        // For a 20 point heading at 300 dpi the x-height is 41.7 and the baseline 182.5. Paragraph
        // answers 307.5, and one more x-height puts the top of the body at 349.
        text.y0 = static_cast<int>(title.Paragraph(d.text, text, 1) + title.XHeight());
    }
    body.Paragraph(d.text, text);

    Box photo{margin, margin * 2, w / 2 - margin / 2, h * 6 / 10};
    if (recipe.pencil) {
        // The wobble grows with the dpi so that the handwriting looks the same at each resolution.
        Writer hand{d, random, 11, 0.09, 0.25, 0.25 * dpi / 300.0, &sheet};
        hand.Paragraph(d.pencil, {margin, h * 7 / 10 + margin / 2, w - margin, h - margin}, 3);
    }
    if (recipe.stamp) {
        const double cx = w * random.Between(0.4, 0.6), cy = h * random.Between(0.35, 0.6);
        const double radius = dpi * 0.7, r = dpi * 0.025;
        std::vector<FontPoint> ring;
        // Steps of 5 degrees; the last point falls on the first again and closes the ring.
        for (int a = 0; a <= 72; ++a)
            ring.push_back({cx + radius * std::cos(a * std::numbers::pi / 36),
                            cy + radius * std::sin(a * std::numbers::pi / 36)});
        d.Stroke(d.stamp, ring, r);
        // This writer has no sheet, so the stamped word is missing from the list of words. Its
        // pixels still become ink in the truth further down.
        Writer mark{d, random, 16, 0.16};
        const std::string word = "ENTERED";
        mark.DrawWord(d.stamp, word, cx - mark.Measure(word) / 2, cy + mark.XHeight() * 0.7);
    }
    if (recipe.showThrough > 0) {
        Writer reverse{d, random, recipe.points * 1.1, recipe.weight * 1.2};
        reverse.mirror = true;
        // The back's print goes only into its own layer, which the truth never reads: where it
        // shines through, the truth remains paper.
        reverse.Paragraph(d.back, {margin / 2, margin + dpi / 10, w - margin, h - margin});
    }

    if (recipe.showThrough > 0) {
        // Light spreads in the paper: the back's ink shows through blurred.
        const int reach = std::max(1, dpi / 150);
        std::vector<float> line(d.Size());
        for (int pass = 0; pass < 2; ++pass) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    int n = 0;
                    for (int k = std::max(0, x - reach); k <= std::min(w - 1, x + reach); ++k, ++n)
                        sum += d.back[static_cast<std::size_t>(y) * w + k];
                    line[static_cast<std::size_t>(y) * w + x] = sum / n;
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0;
                    int n = 0;
                    for (int k = std::max(0, y - reach); k <= std::min(h - 1, y + reach); ++k, ++n)
                        sum += line[static_cast<std::size_t>(k) * w + x];
                    d.back[static_cast<std::size_t>(y) * w + x] = sum / n;
                }
        }
    }

    std::vector<Stain> stains;
    for (int i = 0; i < recipe.rings; ++i)
        stains.push_back({w * random.Between(0.15, 0.85), h * random.Between(0.15, 0.85),
                          dpi * random.Between(0.4, 0.8), 0});
    for (int i = 0; i < recipe.tides; ++i)
        stains.push_back({w * random.Between(0.1, 0.9), h * random.Between(0.1, 0.9),
                          dpi * random.Between(0.6, 1.1), 1});
    for (int i = 0; i < recipe.blotches; ++i)
        stains.push_back({w * random.Between(0.15, 0.85), h * random.Between(0.15, 0.85),
                          dpi * random.Between(0.15, 0.4), 2});
    for (const Stain& s : stains) {
        sheet.stains.push_back({std::max(0, static_cast<int>(s.cx - s.radius)),
                                std::max(0, static_cast<int>(s.cy - s.radius)),
                                std::min(w, static_cast<int>(s.cx + s.radius)),
                                std::min(h, static_cast<int>(s.cy + s.radius))});
    }
    // Brown spots change the colour but are not entered in the sheet's stains, so they count only
    // in the measures over the whole page.
    std::vector<Stain> fox;
    for (int i = 0; i < recipe.foxing; ++i)
        fox.push_back(
            {w * random.Uniform(), h * random.Uniform(), dpi * random.Between(0.03, 0.12), 0});

    // Specks of dirt where the paper is clear, smaller than the smallest full stop.
    std::vector<Stain> specks;
    // Three numbers are drawn per try, used or not. The limit on tries ends the search on a
    // crowded page, which then has fewer specks than the recipe asks for.
    for (int tries = 0; static_cast<int>(specks.size()) < recipe.specks && tries < 5000; ++tries) {
        const double x = w * random.Uniform(), y = h * random.Uniform();
        const double r = dpi / 300.0 * random.Between(0.5, 0.8);
        bool clear = true;
        // The window reaches 8 pixels each way and the recorded box 3, so no drawn front ink can
        // fall into a speck's box. Rejecting windows that cross the border also keeps each box
        // inside the sheet.
        for (int yy = static_cast<int>(y) - 8; yy <= static_cast<int>(y) + 8 && clear; ++yy)
            for (int xx = static_cast<int>(x) - 8; xx <= static_cast<int>(x) + 8 && clear; ++xx)
                if (xx < 0 || yy < 0 || xx >= w || yy >= h ||
                    d.text[static_cast<std::size_t>(yy) * w + xx] > 0 ||
                    d.pencil[static_cast<std::size_t>(yy) * w + xx] > 0 ||
                    d.stamp[static_cast<std::size_t>(yy) * w + xx] > 0)
                    clear = false;
        if (recipe.photo && x >= photo.x0 - 8 && x < photo.x1 + 8 && y >= photo.y0 - 8 &&
            y < photo.y1 + 8)
            clear = false;
        if (!clear) continue;
        specks.push_back({x, y, r, 0});
        sheet.specks.push_back({static_cast<int>(x) - 3, static_cast<int>(y) - 3,
                                static_cast<int>(x) + 4, static_cast<int>(y) + 4});
    }
    // Specks get a layer of their own, since ink drawn into the text layer would become truth;
    // here they darken the page but stay paper.
    std::vector<float> speck(d.Size());
    for (const Stain& s : specks) d.Segment(speck, {s.cx, s.cy}, {s.cx, s.cy}, s.radius);

    // Cell sizes follow the dpi to keep the patterns' size on paper; at 300 dpi they are 5, 240,
    // 12, 7.5 and 2 pixels. All five seeds are drawn for every recipe, whether its fields are used
    // or not.
    const Field grain(random.Below(1 << 20) + 1, dpi / 60.0, w, h);
    const Field tone(random.Below(1 << 20) + 1, dpi * 0.8, w, h);
    const Field density(random.Below(1 << 20) + 1, dpi / 25.0, w, h);
    const Field gaps(random.Below(1 << 20) + 1, dpi / 40.0, w, h);
    const Field texture(random.Below(1 << 20) + 1, dpi / 150.0, w, h);
    const double foldX = w * random.Between(0.3, 0.7), foldAngle = random.Between(-0.15, 0.15);
    const Colour stampInk = variant ? Colour{0.2, 0.3, 0.8} : Colour{0.85, 0.2, 0.25};
    std::optional<Grain> realPaper;
    if (recipe.realPaper)
        realPaper.emplace(std::string(recipe.realPaper) + "-" + std::to_string(variant) + ".ppm");

    sheet.truth.assign(d.Size(), kPaper);
    std::vector<float> planes[3];
    for (auto& p : planes) p.resize(d.Size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            double c[3] = {recipe.paper.r, recipe.paper.g, recipe.paper.b};
            // A real crop replaces the recipe's paper colour as well as the synthetic grain and
            // tone, so `paper` and `grain` have no effect for such a recipe.
            if (realPaper) {
                for (int p = 0; p < 3; ++p) c[p] = realPaper->At(x, y, dpi, p);
            } else {
                const double paperFactor =
                    1 + recipe.grain * (2 * grain.At(x, y) - 1) + 0.02 * (tone.At(x, y) - 0.5);
                for (double& v : c) v *= paperFactor;
            }
            for (const Stain& s : stains) {
                if (s.kind == 2) {
                    // The slow noise field moves the radius between 0.8 and 1.2 of its nominal
                    // value, which makes the outline uneven. Full coverage leaves about 0.3 of the
                    // light in green, a little more in red and less in blue.
                    const double b =
                        Blob(x, y, s.cx, s.cy, s.radius * (0.8 + 0.4 * tone.At(x * 3.0, y * 3.0)),
                             dpi * 0.02);
                    const double level = 0.3 * shift;
                    c[0] *= 1 - b * (1 - level * 1.1);
                    c[1] *= 1 - b * (1 - level);
                    c[2] *= 1 - b * (1 - level * 0.85);
                } else {
                    const double dist = std::hypot(x - s.cx, y - s.cy) / s.radius;
                    if (dist > 1.08) continue;
                    // The inner tint is full up to 0.95 of the radius and gone at the edge, where
                    // the dark rim peaks. For coffee with shift 1 the amount is 0.25 on the rim,
                    // so blue drops to 1 - 0.25 * 0.5 * 1.6 = 0.8, against 0.93 at the centre; red
                    // is untouched.
                    const double inside = std::clamp((1 - dist) * 20, 0.0, 1.0);
                    const double ring = std::exp(-std::pow((dist - 1) * 18, 2));
                    const double depth = (s.kind == 0 ? 0.25 : 0.12) * shift;
                    const Colour tint = s.kind == 0 ? Colour{1.0, 0.78, 0.5}
                                                    : Colour{0.9, 0.9, 0.85};  // coffee is brown
                    const double amount = depth * (0.35 * inside + ring);
                    c[0] *= 1 - amount * (1 - tint.r) * 1.6;
                    c[1] *= 1 - amount * (1 - tint.g) * 1.6;
                    c[2] *= 1 - amount * (1 - tint.b) * 1.6;
                }
            }
            for (const Stain& s : fox) {
                const double b = Blob(x, y, s.cx, s.cy, s.radius, s.radius * 0.6);
                c[0] *= 1 - 0.12 * b;
                c[1] *= 1 - 0.2 * b;
                c[2] *= 1 - 0.3 * b;
            }
            if (recipe.showThrough > 0) {
                const double b = d.back[i] * recipe.showThrough * shift;
                for (double& v : c) v *= 1 - b;
            }
            // Front ink: text, whose density may fade and break, then stamp and pencil over it.
            double t = d.text[i];
            // Whether a pixel is ink is settled from the truth layer before fading, so faded text
            // is still expected to be found.
            bool textInk = d.textTruth[i] >= 0.5;
            if (recipe.fade > 0) {
                const double k = 1 - recipe.fade * density.At(x, y);
                // A gap removes the ink from picture and truth alike. This is how a dot can end up
                // with no ink in its box, a case ScorePage leaves out. With `breaks` at 0.25 the
                // field must lie below 0.125.
                const bool broken = gaps.At(x, y) < recipe.breaks * 0.5;
                if (broken) {
                    t = 0;
                    textInk = false;
                }
                t *= k;
            }
            if (t > 0) {
                c[0] *= 1 - t * (1 - recipe.ink.r);
                c[1] *= 1 - t * (1 - recipe.ink.g);
                c[2] *= 1 - t * (1 - recipe.ink.b);
            }
            if (d.stamp[i] > 0) {
                // The texture lets between 75 and 100 percent of the stamp's coverage through.
                // Multiplying onto what is there keeps text under the stamp darker than the stamp
                // alone.
                const double s = d.stamp[i] * (0.75 + 0.25 * texture.At(x, y));
                c[0] *= 1 - s * (1 - stampInk.r);
                c[1] *= 1 - s * (1 - stampInk.g);
                c[2] *= 1 - s * (1 - stampInk.b);
            }
            if (d.pencil[i] > 0) {
                const double p = d.pencil[i] * (0.55 + 0.45 * texture.At(x, y));
                // With shift 1 a fully covered pixel loses between 25 and 45 percent of its light,
                // so pencil stays much paler than print.
                for (double& v : c) v *= 1 - p * 0.45 * shift;
            }
            if (speck[i] > 0) {
                for (double& v : c) v *= 1 - speck[i] * 0.6;
            }
            if (recipe.photo && x >= photo.x0 && x < photo.x1 && y >= photo.y0 && y < photo.y1) {
                // A halftone picture: a screen of dots sized by a smooth image.
                const double cell = dpi / 85.0;
                const double u = x / cell, v = y / cell;
                const double fx = u - std::floor(u) - 0.5, fy = v - std::floor(v) - 0.5;
                const double darkness = 0.15 + 0.8 * tone.At(x * 4.0, y * 4.0);
                // A dot of radius sqrt(darkness / pi) cells covers `darkness` of its cell, 0.4
                // cells for a darkness of 0.5, until dots grow large enough to touch. Multiplying
                // by the cell turns the distance to the rim into pixels, and adding 0.5 gives an
                // edge one pixel wide.
                const double dot = std::clamp(
                    (std::sqrt(darkness / std::numbers::pi) - std::hypot(fx, fy)) * cell + 0.5, 0.0,
                    1.0);
                for (double& v2 : c) v2 *= 1 - dot * 0.9;
                // This has to come before the test for ink below, which leaves such pixels as they
                // are.
                sheet.truth[i] = kDontCare;
            }
            // The loss grows with the square of x: at 0.45 the middle of the page keeps 0.89 of
            // the light and the right edge 0.55.
            const double falloff = 1 - recipe.falloff * std::pow(static_cast<double>(x) / w, 2);
            double light = falloff;
            if (recipe.fold > 0) {
                // The signed distance from the slightly tilted crease, in units of 0.15 inch. The
                // side to its right gets 0.6 of the depth, so the light jumps at the crease: with
                // a fold of 0.4 it is 0.6 on one side and 0.76 on the other.
                const double dx = (x - foldX - foldAngle * (y - h / 2.0)) / (dpi * 0.15);
                light *= 1 - recipe.fold * std::exp(-dx * dx) * (dx > 0 ? 0.6 : 1.0);
            }
            light = std::min(light, 1.0);
            for (int p = 0; p < 3; ++p) planes[p][i] = static_cast<float>(c[p] * light * 255.0);
            // Stamp and pencil count from half coverage on, and thin pencil also through its wider
            // truth pen. Light and stains play no part, so ink in deep shadow is still ink.
            if (sheet.truth[i] != kDontCare &&
                (textInk || d.stamp[i] >= 0.5 || d.pencil[i] >= 0.5 || d.pencilTruth[i] >= 0.5))
                sheet.truth[i] = kInk;
        }
    }
    // The optics blur a little, the sensor adds its noise.
    sheet.rgb.resize(d.Size() * 3);
    for (int p = 0; p < 3; ++p) {
        const std::vector<float>& s = planes[p];
        for (int y = 0; y < h; ++y) {
            // Neighbours beyond the border are replaced by the border pixel itself, so the weights
            // still add up to 16.
            const int ya = std::max(0, y - 1), yb = std::min(h - 1, y + 1);
            for (int x = 0; x < w; ++x) {
                const int xa = std::max(0, x - 1), xb = std::min(w - 1, x + 1);
                auto at = [&](int xx, int yy) { return s[static_cast<std::size_t>(yy) * w + xx]; };
                const double v =
                    (at(xa, ya) + 2 * at(x, ya) + at(xb, ya) + 2 * at(xa, y) + 4 * at(x, y) +
                     2 * at(xb, y) + at(xa, yb) + 2 * at(x, yb) + at(xb, yb)) /
                    16.0;
                // Noise is drawn separately for each channel and added after the blur, which would
                // otherwise smooth it away. Its standard deviation is the recipe's value in levels
                // of 255.
                const double noisy = v + recipe.noise * random.Normal();
                sheet.rgb[(static_cast<std::size_t>(y) * w + x) * 3 + p] =
                    static_cast<std::uint8_t>(std::clamp(noisy + 0.5, 0.0, 255.0));
            }
        }
    }
    return sheet;
}

std::vector<std::uint8_t> GreyOf(const DegradedSheet& sheet) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(sheet.width) * sheet.height);
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint8_t* p = &sheet.rgb[i * 3];
        // The weights add up to 1000, so white stays 255, and the division cuts off the fraction:
        // 200, 100, 50 gives 124200 / 1000 = 124.
        grey[i] = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
    }
    return grey;
}

}  // namespace qx::quality
