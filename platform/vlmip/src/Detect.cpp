// The library's questions about a page: where the sheet lies, whether it holds colour, whether
// it is blank, where its outline runs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "Levels.h"
#include "Records.h"
#include "imaging/SheetDetector.h"

namespace vlmip {
namespace {

using qx::imaging::ImageRef;

// --- slant and size ---

struct SlantState : HandleState {
    // The detector's width is fixed here for the whole page, so later pieces are fitted to it and
    // not the other way round.
    SlantState(int width, int xRes, int yRes) : detector(width, xRes, yRes) {}
    qx::imaging::SheetDetector detector;
    bool wide = false;
    // Scratch for one line, kept in the state so that pieces and lines can reuse its storage.
    std::vector<std::uint16_t> levels;
};

// An answer of no sheet is zero corners and bounds with the vector (65536, 0), a level top edge in
// the scale WriteSheet uses. A caller that applies the vector without checking for a sheet
// therefore turns nothing.
void WriteNoSheet(SlantSizeParam& p) {
    p.leftTopX = p.leftTopY = p.rightTopX = p.rightTopY = 0;
    p.leftBottomX = p.leftBottomY = p.rightBottomX = p.rightBottomY = 0;
    p.left = p.top = p.right = p.bottom = 0;
    p.slantVectorX = 65536;
    p.slantVectorY = 0;
}

// The bounds are the extremes of the four corners, taken before rounding, because on a tilted
// sheet the leftmost point may be the top or the bottom corner. The slant is a direction of length
// 65536: a top edge with dx 400 and dy 300 has length 500 and gives (52429, 39322).
void WriteSheet(SlantSizeParam& p, const qx::imaging::SheetGeometry& g) {
    auto r = [](double v) { return static_cast<std::int32_t>(std::lround(v)); };
    p.leftTopX = r(g.leftTop.x);
    p.leftTopY = r(g.leftTop.y);
    p.rightTopX = r(g.rightTop.x);
    p.rightTopY = r(g.rightTop.y);
    p.leftBottomX = r(g.leftBottom.x);
    p.leftBottomY = r(g.leftBottom.y);
    p.rightBottomX = r(g.rightBottom.x);
    p.rightBottomY = r(g.rightBottom.y);
    const double xs[] = {g.leftTop.x, g.rightTop.x, g.leftBottom.x, g.rightBottom.x};
    const double ys[] = {g.leftTop.y, g.rightTop.y, g.leftBottom.y, g.rightBottom.y};
    p.left = r(*std::min_element(xs, xs + 4));
    p.right = r(*std::max_element(xs, xs + 4));
    p.top = r(*std::min_element(ys, ys + 4));
    p.bottom = r(*std::max_element(ys, ys + 4));
    // The slant runs along the top edge in pixels and lines, as the corners do: the caller scales
    // both by its units per pixel and per line.
    const double dx = g.rightTop.x - g.leftTop.x, dy = g.rightTop.y - g.leftTop.y;
    const double length = std::hypot(dx, dy);
    // If both top corners coincide there is no edge to divide by, so the direction comes from the
    // detector's angle.
    p.slantVectorX = r(length > 0 ? 65536 * dx / length : 65536 * std::cos(g.angle));
    p.slantVectorY = r(length > 0 ? 65536 * dy / length : 65536 * std::sin(g.angle));
}

// One page is a session behind param->started: Init opens it, First, Next and Last feed lines from
// top to bottom, Whole reads the result, Release ends it. The three feeding modes act alike, so
// First does not start the page afresh; Init does. Whole leaves the session open.
int SlantAndSize(const IMGINFO* piece, SlantSizeParam* param) {
    if (!HasRecord(param, sizeof(SlantSizeParam))) return Fail(-1);
    auto& handles = Handles::Instance();
    switch (param->mode) {
    case kModeRelease:
        ReleaseHandle(param->started);
        return 0;
    case kModeInit: {
        // The old session goes before the new piece is checked, so a refused Init ends the
        // previous page too.
        ReleaseHandle(param->started);
        // The size field is tested before the fields behind it are read. Only the width and
        // resolutions matter at Init, so the piece needs no lines yet. The upper limit of 1048576
        // pixels keeps the cast to int in range.
        if (piece == nullptr || piece->lSize < sizeof(IMGINFO) || piece->lWidth == 0 ||
            piece->lWidth > 0x100000) {
            return Fail(-1, kErrorBadImage);
        }
        param->started = handles.Add(std::make_unique<SlantState>(
            static_cast<int>(piece->lWidth), static_cast<int>(piece->lXResolution),
            static_cast<int>(piece->lYResolution)));
        return 0;
    }
    case kModeFirst:
    case kModeNext:
    case kModeLast: {
        const auto image = ReadImage(piece);
        if (!image) return -1;
        // An empty piece succeeds before the depth test and before a session could be created.
        if (image->height == 0) return 0;
        if (image->bps == 1) return Fail(-1, kErrorBadImage);
        auto* state = handles.Find<SlantState>(param->started);
        if (state == nullptr) {  // Init was skipped: the first piece describes the page
            param->started = handles.Add(
                std::make_unique<SlantState>(image->width, image->xResolution, image->yResolution));
            state = handles.Find<SlantState>(param->started);
        }
        // Set only while no line has been read, so the flag given to LevelRow cannot change
        // partway down a page when a later piece differs.
        if (state->detector.Lines() == 0 && UsesSixteenBits(*image)) state->wide = true;
        // AddLine8 is given row pointers but no width, so a piece of another width has to take the
        // copying path below.
        if (image->bps == 8 && image->width == state->detector.Width()) {
            // The detector reads 8-bit samples itself, and only where it needs their levels.
            for (int y = 0; y < image->height; ++y)
                state->detector.AddLine8(image->Row(y), image->Channels(), image->Planes(),
                                         image->sync);
            return 0;
        }
        // The row has the detector's width and starts at zero. With a detector 1000 wide, 990
        // levels leave the last ten columns at 0, and 1010 levels lose their last ten.
        std::vector<std::uint16_t> row(state->detector.Width(), 0);
        for (int y = 0; y < image->height; ++y) {
            LevelRow(*image, y, state->wide, state->levels);
            const int n = std::min<int>(row.size(), state->levels.size());
            std::copy(state->levels.begin(), state->levels.begin() + n, row.begin());
            state->detector.AddLine(row.data());
        }
        return 0;
    }
    case kModeWhole: {
        // The piece is not looked at here. A missing session counts as no sheet, and both outcomes
        // return 0, so the caller tells them apart by the record's fields.
        auto* state = handles.Find<SlantState>(param->started);
        const auto sheet = state ? state->detector.Result() : std::nullopt;
        if (sheet) {
            WriteSheet(*param, *sheet);
        } else {
            WriteNoSheet(*param);
        }
        return 0;
    }
    default:
        return Fail(-1);
    }
}

// --- colour or grey ---

struct ColourState : HandleState {
    // Stays at -1 until the first piece with lines arrives, which then sets the width for the
    // page.
    int width = -1;
    int block = 3;               // side of the coloured square that counts, pixels
    std::vector<int> rowsAbove;  // per column: lines in a row where it lay in a long coloured run
    std::vector<std::uint8_t> coloured;
    // Running total over all pieces of the page; the verdict rests on it alone.
    int colourLines = 0;
};

// The table is indexed by a pixel's brightest channel and gives the spread between channels that
// it must exceed to be coloured. Bright pixels need more: at level 4 the limit is 30 for
// brightness 0 and 10 + 20 + 40 = 70 for 240. Mode 3 takes the caller's own table instead.
std::array<std::uint8_t, 256> ColourThresholds(const ColorOrGrayParam& p) {
    std::array<std::uint8_t, 256> table{};
    if (p.thresholdMode == 3) {
        std::memcpy(table.data(), p.table, 256);
        return table;
    }
    // With the level held to 1 to 7, the formula runs from 15 to 10 + 35 + 74 = 119 and fits a
    // byte.
    const int level = std::clamp(p.level1, 1, 7);
    for (int i = 0; i < 256; ++i)
        table[i] = qx::imaging::ClampByte(10 + 5 * level + i * level / 24);
    return table;
}

// Lines must come in page order, since rowsAbove carries each column's count from the line before,
// across pieces as well. With a block of 3, a coloured 3 by 3 patch brings its three columns to 1,
// 2 and then 3, so only its third line counts as a colour line.
void ColourLine(ColourState& s, const ImageRef& image, int y,
                const std::array<std::uint8_t, 256>& table) {
    const int w = image.width;
    const bool planar = image.order == qx::imaging::SampleOrder::Line;
    const std::uint8_t* r = image.Row(y, 0);
    const std::uint8_t* g = planar ? image.Row(y, 1) : r + 1;
    const std::uint8_t* b = planar ? image.Row(y, 2) : r + 2;
    // In line order each channel has a row of its own and samples are adjacent; otherwise the
    // three channels alternate and a pixel is three bytes on.
    const int step = planar ? 1 : 3;
    s.coloured.assign(w, 0);
    for (int x = 0; x < w; ++x) {
        const int rv = r[x * step], gv = g[x * step], bv = b[x * step];
        const int hi = std::max({rv, gv, bv}), lo = std::min({rv, gv, bv});
        // The comparison is strict: with a limit of 36 at brightness 200, a lowest channel of 164
        // is still grey and 163 is coloured.
        s.coloured[x] = hi - lo > table[hi];
    }
    // A pixel counts inside a coloured square of `block` pixels: fringes along black text are
    // narrower and drop out. Runs across the line, then lines in a row down each column.
    int blocks = 0;
    // The loop has no step of its own: a grey pixel advances x by one, and a coloured run carries
    // it to the run's end.
    for (int x = 0; x < w;) {
        if (!s.coloured[x]) {
            s.rowsAbove[x++] = 0;
            continue;
        }
        int end = x;
        while (end < w && s.coloured[end]) ++end;
        const bool wide = end - x >= s.block;
        // A run narrower than the block resets its columns just as grey does, so a thin coloured
        // line down the page never builds up a count.
        for (; x < end; ++x) {
            s.rowsAbove[x] = wide ? s.rowsAbove[x] + 1 : 0;
            blocks += s.rowsAbove[x] >= s.block;
        }
    }
    // A single qualifying pixel is not enough to count the line.
    if (blocks >= 2) ++s.colourLines;
}

// Init opens a page, pieces add to it, and Last or Whole decides. Whole with handle 0 does it all
// in one call; with an open handle it adds its piece to the counts already there, so Release or
// Init belongs between pages. The handle stays open after the verdict.
int ColourOrGrey(const IMGINFO* piece, ColorOrGrayParam* param) {
    if (!HasRecord(param, sizeof(ColorOrGrayParam))) return Fail(-1);
    auto& handles = Handles::Instance();
    const int mode = param->mode;
    if (mode == kModeRelease) {
        ReleaseHandle(param->handle);
        return 0;
    }
    if (mode == kModeInit || (mode == kModeWhole && param->handle == 0)) {
        ReleaseHandle(param->handle);
        param->handle = handles.Add(std::make_unique<ColourState>());
        param->isColor = 0;
        param->colorLines = 0;
        if (mode == kModeInit) return 0;
    }
    // Unknown modes are turned away before a session is created, which leaves the record as it
    // was.
    if (mode != kModeFirst && mode != kModeNext && mode != kModeLast && mode != kModeWhole)
        return Fail(-1);
    auto* state = handles.Find<ColourState>(param->handle);
    if (state == nullptr) {
        param->handle = handles.Add(std::make_unique<ColourState>());
        state = handles.Find<ColourState>(param->handle);
    }
    // The piece may be null: Last or Whole then just gives the verdict on the lines already
    // counted.
    if (piece != nullptr) {
        const auto image = ReadImage(piece);
        if (!image) return -1;
        if (image->height > 0) {
            // All pieces with lines must share one width, because rowsAbove is indexed by column.
            if (!image->IsColour8() || (state->width >= 0 && state->width != image->width)) {
                return Fail(-1, kErrorBadImage);
            }
            if (state->width < 0) {
                state->width = image->width;
                state->rowsAbove.assign(image->width, 0);
                const int res = image->xResolution > 0 ? image->xResolution : 300;
                // The block grows with resolution so that it covers a similar size on paper: 600
                // gives 6 pixels, while 300 and anything lower give 3.
                state->block = std::max(3, res / 100);
            }
            const auto table = ColourThresholds(*param);
            for (int y = 0; y < image->height; ++y) ColourLine(*state, *image, y, table);
        }
    }
    param->colorLines = state->colourLines;
    if (mode == kModeLast || mode == kModeWhole) {
        const int amount = param->level2 >= 1 && param->level2 <= 7 ? param->level2 : 2;
        const int yRes = param->yResolution > 0 ? param->yResolution : 300;
        // The number of lines needed grows with resolution: amount 2 at 300 needs 4. The floor of
        // 1 matters for small products, as 1 * 100 / 150 is 0 and would call a page without any
        // colour line coloured.
        param->isColor = state->colourLines >= std::max(1, amount * yRes / 150);
    }
    return 0;
}

// --- blank page ---

int BlankTest(const IMGINFO* info, BlankPageParam* param) {
    if (!HasRecord(param, sizeof(BlankPageParam))) return Fail(-1);
    const auto image = ReadImage(info);
    if (!image) return -1;
    if (image->bps == 12 || image->bps == 16) return Fail(-1, kErrorBadImage);
    const int darkLevel = param->darkLevel >= 1 && param->darkLevel <= 255 ? param->darkLevel : 128;
    // A nonzero polarity means that set bits and low grey levels are dark; zero reverses both.
    const bool usual = param->polarity != 0;
    const int w = image->width, h = image->height;
    // The margin left out on all four sides, a tenth of the horizontal resolution: 20 pixels at
    // 200.
    const int border = std::max(1, (image->xResolution > 0 ? image->xResolution : 200) / 10);

    // Pixel x goes to out[x + 1], with a clear cell at either end, and lines outside the page come
    // out clear. The neighbour sums below can then read x - 1, x + 1 and the lines above and below
    // without edge tests.
    auto darkRow = [&](int y, std::vector<std::uint8_t>& out) {
        out.assign(w + 2, 0);
        if (y < 0 || y >= h) return;
        std::vector<std::uint16_t> levels;
        if (image->bps == 1) {
            const std::uint8_t* row = image->Row(y);
            for (int x = 0; x < w; ++x) out[x + 1] = qx::imaging::GetBit(row, x) == usual;
            return;
        }
        for (int x = 0; x < w; ++x) {
            int v;
            if (image->spp == 1) {
                v = image->Row(y)[x];
            } else if (image->order == qx::imaging::SampleOrder::Line) {
                v = qx::imaging::Luma(image->Row(y, 0)[x], image->Row(y, 1)[x],
                                      image->Row(y, 2)[x]);
            } else {
                const std::uint8_t* p = image->Row(y) + 3 * x;
                v = qx::imaging::Luma(p[0], p[1], p[2]);
            }
            if (!usual) v = 255 - v;
            out[x + 1] = v < darkLevel;
        }
    };
    std::vector<std::uint8_t> above, line, below;
    darkRow(-1, above);
    darkRow(0, line);
    std::int64_t count = 0;
    for (int y = 0; y < h; ++y) {
        darkRow(y + 1, below);
        if (y >= border && y < h - border) {
            // Dark runs from the page's side are the scanner's background, not marks.
            int from = 1, to = w;
            while (from <= w && line[from]) ++from;
            while (to >= 1 && line[to]) --to;
            // Indexes are shifted by one: with a width of 1000 and a border of 20 this visits 21
            // to 980, pixels 20 to 979. On a line dark from side to side, from ends at w + 1 and
            // to at 0, so nothing is visited.
            for (int x = std::max(from, border + 1); x <= std::min(to, w - border); ++x) {
                if (!line[x]) continue;
                // Grain is a lone dark pixel or a pair; marks have dark neighbours.
                const int around = above[x - 1] + above[x] + above[x + 1] + line[x - 1] +
                                   line[x + 1] + below[x - 1] + below[x] + below[x + 1];
                // Each pixel of a lone pair has one dark neighbour and is dropped. Of three in a
                // row the middle one counts, and in a 2 by 2 dot all four do.
                count += around >= 2;
            }
        }
        // Moves the three-line window down by swapping buffers; the oldest one ends up in below
        // and is overwritten on the next pass.
        above.swap(line);
        line.swap(below);
    }
    param->darkPixels = static_cast<std::int32_t>(std::min<std::int64_t>(count, 0x7FFFFFFF));
    // One counted pixel is enough to make the page not blank. A page with nothing inside the
    // margins counts as blank.
    return count == 0 ? 1 : 0;
}

// --- width and outline ---

/// Paper (not background) at x of line y: grey at or above the threshold, a 1-bit 0.
bool Paper(const ImageRef& image, int y, int x, int threshold, std::vector<std::uint16_t>& levels,
           int& cachedY) {
    // The line is converted once and reused while y stays the same, so the cache must be reset to
    // -1 before another image is read through it.
    if (cachedY != y) {
        LevelRow(image, y, false, levels);
        cachedY = y;
    }
    // The levels have 16 steps per grey value, so a threshold of 30 compares against 480.
    return levels[x] >= threshold * 16;
}

// Counts paper pixels per line and per column, then spans from the first to the last that has
// enough, so dark gaps inside the sheet do not split it. Success returns a pointer into the
// caller's own record, even when no paper was found; null means failure.
std::int32_t* FindWidth(const IMGINFO* info, DetectWidthParam* param) {
    if (!HasRecord(param, sizeof(DetectWidthParam))) return Fail<std::int32_t*>(nullptr);
    const auto image = ReadImage(info);
    if (!image) return nullptr;
    // Cleared first, so that an empty image or one without paper reports a box of zeros.
    param->x = param->y = param->width = param->height = 0;
    if (image->width == 0 || image->height == 0) return &param->x;
    const int threshold = param->threshold > 0 ? std::min(param->threshold, 255) : 30;
    const int w = image->width, h = image->height;
    const int res = image->xResolution > 0 ? image->xResolution : 200;
    // Stray bright specks should not widen the box, so a column needs res / 25 paper pixels, 12 at
    // 300. Half the height caps this for short strips: 10 lines need only 5.
    const int needColumn = std::max(2, std::min(h / 2, res / 25));
    const int needRow = std::max(2, std::min(w / 2, res / 25));
    std::vector<int> columns(w, 0);
    int firstRow = -1, lastRow = -1;
    std::vector<std::uint16_t> levels;
    int cached = -1;
    for (int y = 0; y < h; ++y) {
        int inRow = 0;
        for (int x = 0; x < w; ++x) {
            if (Paper(*image, y, x, threshold, levels, cached)) {
                ++columns[x];
                ++inRow;
            }
        }
        if (inRow >= needRow) {
            if (firstRow < 0) firstRow = y;
            lastRow = y;
        }
    }
    int firstColumn = -1, lastColumn = -1;
    for (int x = 0; x < w; ++x) {
        if (columns[x] >= needColumn) {
            if (firstColumn < 0) firstColumn = x;
            lastColumn = x;
        }
    }
    // Both directions must have been found, otherwise the zeros stay. The ends are inclusive:
    // columns 10 to 109 give a width of 100.
    if (firstRow >= 0 && firstColumn >= 0) {
        param->x = firstColumn;
        param->width = lastColumn - firstColumn + 1;
        param->y = firstRow;
        param->height = lastRow - firstRow + 1;
    }
    return &param->x;
}

struct OutlineState : HandleState {
    std::vector<std::int32_t> left, right;  // per line; left > right: no paper
};

// Each line is scanned inward from both sides for the first unbroken run of paper, 0 bits, so
// single paper-coloured specks in the background do not pass for the edge.
int FindOutline(const IMGINFO* info, OutlineParam* param) {
    if (!HasRecord(param, sizeof(OutlineParam))) return Fail(-1);
    const auto image = ReadImage(info);
    if (!image) return -1;
    if (!image->IsBinary()) return Fail(-1, kErrorBadImage);
    auto state = std::make_unique<OutlineState>();
    const int run = std::max(3, param->maskThreshold);
    for (int y = 0; y < image->height; ++y) {
        const std::uint8_t* row = image->Row(y);
        // These starting values give left > right if no run is long enough.
        int left = image->width, right = -1;
        for (int x = 0, n = 0; x < image->width; ++x) {
            n = qx::imaging::GetBit(row, x) ? 0 : n + 1;
            if (n == run) {
                // The run is noticed at its inner end, so the edge is stepped back: with run 3 and
                // zeros at 5, 6 and 7, it completes at x = 7 and left is 5.
                left = x - run + 1;
                break;
            }
        }
        for (int x = image->width - 1, n = 0; x >= 0; --x) {
            n = qx::imaging::GetBit(row, x) ? 0 : n + 1;
            if (n == run) {
                right = x + run - 1;
                break;
            }
        }
        state->left.push_back(left);
        state->right.push_back(right);
    }
    // The old outline is given up only once the new one is complete, so a rejected image leaves
    // the earlier one in place.
    ReleaseHandle(param->handle);
    param->handle = Handles::Instance().Add(std::move(state));
    return 0;
}

// Works in place on the caller's pixels with the edges FindOutline stored, so DetectOutline must
// have run on an image with the same number of lines.
int MaskOutside(IMGINFO* info, OutlineParam* param) {
    if (!HasRecord(param, sizeof(OutlineParam))) return Fail(-1);
    const auto image = ReadImage(info);
    if (!image) return -1;
    auto* state = Handles::Instance().Find<OutlineState>(param->handle);
    if (state == nullptr || !image->IsBinary() ||
        static_cast<int>(state->left.size()) != image->height) {
        return Fail(-1, kErrorBadImage);
    }
    // A margin kept beyond the edge on both sides; a negative offset counts as 0 and cannot cut
    // into the sheet.
    const int keep = std::max(0, param->maskOffset);
    for (int y = 0; y < image->height; ++y) {
        std::uint8_t* row = image->Row(y);
        const int from = state->left[y] - keep, to = state->right[y] + keep;
        for (int x = 0; x < image->width; ++x) {
            // Clearing writes 0, the value FindOutline takes for paper, so the background turns
            // into the sheet's colour.
            if (x < from || x > to) qx::imaging::SetBit(row, x, false);
        }
    }
    return 0;
}

}  // namespace
}  // namespace vlmip

using namespace vlmip;

extern "C" {

int QX_CDECL DetectSlantAndSize(const IMGINFO* piece, SlantSizeParam* param) {
    return Entry(-1, [&] { return SlantAndSize(piece, param); });
}

int QX_CDECL IsColorImage(const IMGINFO* piece, ColorOrGrayParam* param) {
    return Entry(-1, [&] { return ColourOrGrey(piece, param); });
}

int QX_CDECL IsBlankPageEx2(const IMGINFO* image, BlankPageParam* param) {
    return Entry(-1, [&] { return BlankTest(image, param); });
}

std::int32_t* QX_CDECL DetectWidth(const IMGINFO* image, DetectWidthParam* param) {
    return Entry<std::int32_t*>(nullptr, [&] { return FindWidth(image, param); });
}

// Runs the same search as DetectWidth and gives the same result for the same input.
std::int32_t* QX_CDECL DetectWaku(const IMGINFO* image, DetectWidthParam* param) {
    return Entry<std::int32_t*>(nullptr, [&] { return FindWidth(image, param); });
}

int QX_CDECL DetectOutline(const IMGINFO* image, OutlineParam* param) {
    return Entry(-1, [&] { return FindOutline(image, param); });
}

int QX_CDECL ImageMask(IMGINFO* image, OutlineParam* param) {
    return Entry(-1, [&] { return MaskOutside(image, param); });
}

// A null record is accepted and also returns 0, so cleanup code may call this without a check.
int QX_CDECL ReleaseOutline(OutlineParam* param) {
    return Entry(-1, [&] {
        if (param != nullptr) ReleaseHandle(param->handle);
        return 0;
    });
}

}  // extern "C"
