#pragma once
// Text against its paper, grey to 1 bit, a row at a time. A row is judged against its own paper
// and against what the rows just above it held (`ContextRows` of them): a band that starts with
// those rows handed to `Prime` gives the same bits as the whole page, whatever row it starts at.
// What is kept from row to row forgets a row after `ContextRows` rows, so memory does not grow
// with the page.
//
// The method follows background estimation and normalisation (Gatos, Pratikakis and
// Perantonis; Lu, Su and Tan): the paper under each pixel is estimated along its row by a grey
// closing wider than the widest stroke, smoothed, on groups of four pixels; a pixel's darkness is
// its distance below that paper as a share of it, which takes out light fall-off, tinted, grey
// and stained paper alike. Pixels are then kept in runs, with hysteresis: a run of moderately
// dark pixels is ink only when it holds a clearly dark core and at least one steep edge (its own,
// or its core's on both sides where the run took in the shade that the paper estimate fills
// beside a sharp step of the paper's brightness), so that faint strokes come out whole while the
// soft dips of a fold's shadow and paper grain stay white;
// within a run the edge of a stroke lies half way between its paper and the ink near it (the
// local contrast of Su, Lu and Tan), and a pixel is ink only when it is not far paler than the
// ink along its row and in the rows above it: ink from the back of the sheet shows between the
// front's lines, in rows without front ink of their own, and is far paler than that ink, while
// faded print is pale all over, so pale ink asks a smaller share of a pixel than dark ink does.
// Where lines are far apart the ink above has faded out, and above the first line there is none;
// there a run far paler than the print in view over those rows, or pale where none is in view,
// is ink only with a sharp edge: ink from the back and the grain of real paper have soft ones,
// faded print and pencil do not. A run nearly as dark as that print needs an edge that rises as
// the print's own edges do, or sharp edges on both sides.
// Within one row a faint line one pixel wide looks like a speck of dirt; the rows above tell them
// apart, since a line goes on where a speck ends. Light print on a dark ground that fills the row
// (a white title on a coloured band) is set black on white. A row cannot tell the blurred rim above
// a horizontal stroke from a faint stroke. Show-through above the first line of a page, out of
// reach of the ink above, is told from faint print only where the scale is found: by the dark print
// of the rows seen for it.
// A stroke of a pale colour that runs along the rows for longer than the closing (the bottom of a
// stamp's ring) looks like paper to it; it is told from a round blotch by the rows above, where it
// went on beyond both its ends, or where it begins, by its top edge: as steep as that of print,
// where a blotch's edge is soft.
//
// Where the page's resolution is not given, the reaches that follow the size of the print (the
// closing, the edge reach, how many rows an upright line must go on for) come from the spacing
// of the text lines in the rows just above (`LineSpacing`), as the methods that size their
// windows by the height of the text do; before two lines and a half are in view, from the height
// of the small letters of the last whole line where it shows print clearly smaller than that of
// 300 dpi, or, in the first line of such print, from the rise of its tall letters above its small
// ones once these are under way; print too faint for all that tells its scale by the lines of its
// faint ink; else 300 dpi is assumed.
//
// Rows of bits have 1 for black; the bits beyond the width in the last byte are 0.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "imaging/LineSpacing.h"

namespace qx::imaging {

struct TextOptions {
    int dpi = 300;     ///< of the page; the windows scale with it. 0: not known (above)
    int darkness = 0;  ///< -50 (fewer black pixels) .. 50 (more)
};

/// The options of each library that binarises text: ToneMap's table output at `level` and the
/// advanced engine (their records carry no resolution: the binariser finds the scale of the
/// print), and the image library's text mode at `slice` 1..255 (128 usual) and `dpi`.
TextOptions TableBinaOptions(int level);
TextOptions AdvancedOptions();
TextOptions BinalizeTextOptions(int slice, int dpi);

class TextBinarizer {
public:
    TextBinarizer(int width, const TextOptions& options);
    int Width() const { return m_width; }
    /// How many rows above a row count in its judgement.
    int ContextRows() const {
        return std::max(
            {m_contextSlots, m_reverseRows + m_groundRows, m_aboveRows, m_ruleThickness + 1});
    }
    /// How many rows above those tell the scale of the print: `LineSpacing::kRows` when the
    /// resolution is not given, else 0.
    int ScaleRows() const { return m_findScale ? LineSpacing::kRows : 0; }
    /// `grey`: `Width()` samples, 0 black; `bits`: (Width() + 7) / 8 bytes. Rows come in page
    /// order.
    void Row(const std::uint8_t* grey, std::uint8_t* bits);
    /// A row above the first one to binarise, seen for its context only; up to `ContextRows()` of
    /// them, in page order, before the first call of `Row`. `later`: how many of them follow this
    /// one (0 for the row just above the first). Only what a row leaves to the rows below is
    /// worked out, the more of it the nearer the row is to the first: about half a row's cost.
    void Prime(const std::uint8_t* grey, int later);
    /// A row above those handed to `Prime`, seen for the scale of the print only (it costs a
    /// small part of a row); up to `ScaleRows()` of them, in page order, before the first call of
    /// `Prime`. A band that starts with them and then its context rows gives the same bits as
    /// the whole page.
    void PrimeScale(const std::uint8_t* grey);

private:
    void SetScale(int dpi);
    void FollowScale();
    int ScaleInView(int spacing) const;
    void MeasureScale();
    void Smooth(const std::uint8_t* grey);
    /// `judged`: the row is judged (Decide) after it, and needs the ink near each pixel.
    void EstimatePaper(const std::uint8_t* grey, bool judged);
    void EstimateNoise(const int* reciprocal);
    int QuietNoise(int median);
    void FillPaper();
    int Rise(int boundary, int step, int reach) const;
    bool SteepAtBothEnds(int start, int end, int deepest) const;
    bool SteepInside(int start, int end, int deepest) const;
    std::int64_t FlatStrokeNeed(int start, int end) const;
    bool SteepCore(int start, int end, int deepest) const;
    /// Whether the run [start, end), paler than the print in view, has an edge of print
    /// (kPrintEdge).
    bool EdgeOfPrint(int start, int end, int deepest) const;
    /// Whether the run [start, end) is flat across its core: from its first to its last pixel at
    /// `topShare` of its darkest, none below `lowShare` of it (a flat stroke, kFlatCore; a wide
    /// pale stroke, kRingCore). That span goes to `first` and `last` when they are given.
    bool FlatAcross(int start, int end, int topShare, int lowShare, int* first = nullptr,
                    int* last = nullptr) const;
    void Decide(const std::uint8_t* grey, std::uint8_t* bits);
    void EstimateGround();
    void DecideLong(std::uint8_t* bits);
    void MarkWideStrokeRow();
    void KeepWideStrokeRow();
    void DecideWideStrokes(std::uint8_t* bits);
    void WideInRowAbove(int r, int from, int to, std::uint8_t* wide) const;
    bool WideAt(int r, int group) const;
    bool WideBeside(int from, int to);
    bool WideStrokeOld(int group);
    bool WideStrokeYoung(int first, int last);
    int WideStrokeEnd(int from, int step, int group) const;
    int WideStrokeLevel(int first, int last) const;
    bool SteepStrokeEnd(int end, int step, int level) const;
    bool SteepTop(int first, int last, int level) const;
    void DecideReverse(const std::uint8_t* grey, std::uint8_t* bits);
    bool FarBelowPrint(int x) const;
    void HalfShares();
    int EdgeOfStrokes(int block, int near, int share) const;
    bool AtEdgeOfStrokes(int group) const;
    bool SoftEdgedStroke(int start, int end, int deepest) const;
    bool HeldFromAbove(int start, int end) const;
    bool HoldsNotes(int group, bool& marksCounted);
    std::int64_t HalfNeed(int group, bool edges) const;
    /// Whether `mine` (a pixel's darkness times kShare) is a large enough share of the darkest
    /// pixel of its own stroke, near `x` within the run [start, end).
    bool NearOwnCore(int x, int start, int end, std::int64_t mine) const;
    /// Whether the row above, at [start, end) or beside it, holds ink more than `share` (of
    /// kShare) of `own`.
    bool UnderDarker(int start, int end, int own, int share) const;
    bool PaleCore(int x) const;
    struct TopsOfRow {
        int tops = 0, black = 0;           // pixels of runs of ink that begin in the row; black
        int stemPixels = 0, stemRuns = 0;  // those that go on from the row above; their runs
    };
    TopsOfRow NoteTops(const std::uint8_t* bits);
    void ClearTopRims(std::uint8_t* bits);
    bool OnTrail(int start, int end) const;
    bool CarriedOn(int start, int end);
    void FaintRims(const std::uint8_t* grey, std::uint8_t* bits) const;
    void FollowTrail(const std::uint8_t* grey, std::uint8_t* bits);
    void KeepTrail();
    void KeepRowAbove();
    std::uint8_t* Candidates();
    void Remember();

    int m_width;
    // Without a resolution given, the reaches that follow the size of the print (the closing,
    // the edge reach and the rows a thin upright line must go on for) and the shares that follow
    // it (the weak share, what a narrow run among darker ink needs, the half share of upright
    // lines, how far the shares rise over the paper's noise, the shares of the ink above, what the
    // core of a pale stroke needs of them) come from the spacing of the lines in the rows just
    // above (FollowScale), row by row.
    bool m_findScale;
    LineSpacing m_spacing;
    // The same over the groups that hold faint ink, for print too pale for `m_spacing`.
    LineSpacing m_faintSpacing;
    int m_closing;  // half width of the grey closing, pixels
    int m_mean;     // half width of the smoothing of the paper estimate
    int m_edgeReach;
    int m_steepReach = 1;        // within which the edge of a run of ink must fall
    int m_inkReach, m_farReach;  // half widths of the windows that find the ink near a pixel
    int m_groundReach;           // half width of the stretch that tells a dark ground
    int m_whiteReach;            // blocks either side that tell whether the paper is flat white
    int m_whiteWeight = 0;       // percent of the change that flat white paper makes at the scale
    int m_weak, m_strong, m_floor, m_half;  // in 1/1024 of the paper; m_floor a grey level
    int m_darkScale;                        // percent the darkness setting puts on the shares
    int m_amongNeed;  // what the deepest pixel of a narrow run among darker ink must reach
    int m_lineHalf;   // the half share of an upright line of middling darkness
    bool m_stemsAsRuns = false;          // upright runs have rims of their own (larger print)
    int m_aboveShare, m_paleAboveShare;  // the shares of the ink of the rows above
    int m_coreAboveShare;                // what of them the core of a pale stroke needs
    int m_coreShare = 0;                 // how near the darkest of its stretch such a core lies
    int m_weakNoise, m_strongNoise;      // quarters of the paper's noise that the shares rise to
    int m_noisyWeak = 0, m_noisyStrong = 0;  // the most that the noise may raise them to
    int m_rowWeak = 0, m_rowStrong = 0;      // the same for the row being judged, over its noise
    // Rows that hold nothing but marks far paler than the print near them (MeasureScale): rows
    // count from the first seen for the scale, the last one with dark print among them.
    std::int64_t m_scaleRow = 0, m_lastDarkPrint = std::numeric_limits<std::int64_t>::min() / 2;
    bool m_paleOnDarkPage = false, m_showThroughRule = false;
    // The noise of the paper in the smallest print (QuietNoise): the median spread of each of the
    // last rows, the newest at `m_quietNewest`, and whether the row being judged is mostly ink.
    bool m_quietRule = false, m_denseRow = false;
    int m_quietNewest = 0;
    std::vector<int> m_quietMedians;
    // Print of the larger scale, given or found from the spacing of its lines: a wide stroke held
    // from above asks less of the ink above, and on flat white paper the ink counts for less.
    bool m_largePrint = false;
    int m_showStrong = 0;  // the strong share there
    // The rims over the tops of small letters (ClearTopRims): this row's runs of ink, the
    // darkness of their pixels that begin in the row and where they are black, the darkest pixel
    // of each run that goes on from the row above.
    bool m_rimRule = false;
    std::vector<int> m_rimRuns, m_rimTops, m_rimBlack, m_rimStems;
    int m_rimRunCount = 0;
    bool m_thinRunRule = false;    // runs of a few pixels held to their own core too
    bool m_strokeEndRule = false;  // the rim under a stroke's end is no upright line
    // Scratch of one row; nothing in them outlives a call of Row.
    std::vector<int> m_smooth, m_max, m_paper, m_forward, m_backward, m_darkness, m_own;
    // The same for groups of pixels.
    std::vector<int> m_groupLevel, m_groupDark, m_groupGrey, m_pooled, m_groupPaper, m_groupCore,
        m_blockInk, m_blockFar;
    std::vector<std::uint8_t> m_groupActive, m_groupWorked;
    // What a pixel of each group must reach to be black within a run of ink: its own darkness
    // times `kShare` (Decide).
    std::vector<std::int64_t> m_groupNeed;
    // The lower need of a pixel near the core of its own stroke (NearOwnCore), where the ink
    // near it is uneven.
    std::vector<std::int64_t> m_groupUnevenNeed;
    // The same for the core of a pale stroke, where the scale asks for it (PaleCore).
    std::vector<std::int64_t> m_groupCoreNeed;
    // The same for a wide run held from above in a row without ink of its own, and for a stem of
    // larger print.
    std::vector<std::int64_t> m_groupHeldNeed;
    // The half share and the share of the ink above of each block of groups, lower where most
    // of the paper near it is flat white (HalfShares); beside them, how many groups before each
    // block are paper and flat white paper, and 2^26 over each count of paper groups.
    std::vector<int> m_blockHalf, m_blockAbove, m_countsBefore, m_perPaper;
    // The most that the ink near a pixel and above it count for in each block (kWhiteInkAtMost).
    std::vector<int> m_blockInkAtMost;
    // The darkness of a stroke's edge beside dark ink in each block, in 1/1024 of the paper, on
    // paper cut off at the top (EdgeOfStrokes); 0 where the shares hold.
    std::vector<int> m_blockEdge;
    bool m_anyEdge = false;  // some block of the row has one (`edges` of HalfNeed)
    // What may be ink in each of the last `m_contextSlots` rows (1 a pixel), the newest at
    // `m_newest`, and a slot more for the row being judged; `m_seen` of them hold rows, and the
    // last `m_context` of them count.
    int m_context = 1, m_contextSlots = 1;
    int m_seen = 0, m_newest = 0;
    std::vector<std::uint8_t> m_above, m_scratch;
    // Light print on a dark ground: scratch of one row, and for each pixel the row in which its
    // ground was last clearly dark (rows count from `m_row`, the row being judged; only the last
    // `m_reverseRows` count).
    int m_reverseRows = 2;
    std::vector<int> m_low, m_high, m_open, m_dark;
    std::int64_t m_row = 0;
    std::vector<std::int64_t> m_lastDark;
    // The last row that was print on paper (too little of it dark for a ground), as a whole and
    // at each pixel: a ground holds light print from `m_groundRows` rows below it.
    int m_groundRows = 2;
    std::int64_t m_lastPrintRow = std::numeric_limits<std::int64_t>::min() / 2;
    std::vector<std::int64_t> m_paperRow;
    // The darkest ink of the rows above each pixel, fading by `m_aboveStep` a row.
    int m_aboveRows = 0, m_aboveStep = 0;
    std::vector<int> m_inkAbove;
    // The same fading over the rows that the scale found makes of `m_aboveRows`, faster at the
    // smaller scale, and for each group how many groups before it hold marks, for the notes
    // written below the print (HoldsNotes): counted in a row only where asked.
    int m_recentStep = 0, m_notesReach = 1;
    std::vector<int> m_inkRecent, m_marksBefore;
    // The own darkness of the pixels of the row above and which of its groups were worked out;
    // the darkness of the others is older (KeepRowAbove).
    std::vector<int> m_ownAbove;
    std::vector<std::uint8_t> m_workedAbove;
    // How many rows on end each pixel has been as dark as a rule.
    int m_ruleThickness = 0;
    std::vector<std::uint8_t> m_ruleRows;
    // Wide strokes along the row (DecideWideStrokes): the row's lightest paper as the closing
    // leaves it and the level `kWideStrokeShare` below it, whether the closing left a group that
    // dark; the levels of the groups and that bound of each of the last `m_strokeSlots` rows, the
    // newest at `m_strokeNewest`, `m_strokeSeen` of them holding rows; scratch of two rows.
    int m_strokeHigh = 0, m_strokeBound = 0;
    bool m_strokeTaken = false;
    int m_strokeSlots = 4, m_strokeNewest = 0, m_strokeSeen = 0;
    std::vector<int> m_strokeLevels, m_strokeBounds;
    std::vector<std::uint8_t> m_strokeScratch;
    // The row in which each group was last found old in a stretch, and the closing then.
    std::vector<std::int64_t> m_strokeOldAt;
    int m_strokeOldReach = 0;
    // At the smaller scale, for faint strokes that go on from row to row (OnTrail): the darkness
    // of each of the last rows, which of its groups were worked out (the darkness of the others
    // is older) and how dark a pixel of it must be to carry a stroke on; the newest at
    // `m_trailNewest`, and `m_trailSeen` of them hold rows of that scale. Beside them what the
    // runs of ink of the row above and of this row made black, before rims, rules and light
    // print (FaintRims).
    bool m_trailRule = false;
    int m_trailNewest = 0, m_trailSeen = 0;
    std::vector<std::vector<int>> m_trailDarkness;
    std::vector<std::uint8_t> m_trailWorked;
    std::vector<int> m_trailMark;
    std::vector<std::uint8_t> m_trailKept, m_trailHere;
    // How deep the print of each of the last `m_aboveRows` rows lies, the newest at
    // `m_printNewest`; the deepest of them, the print in view (kPrintEdge), and its share that
    // a pale run is measured by (kPrintShare).
    int m_printNewest = 0, m_printDepth = 0, m_printNeed = 0;
    bool m_sharpRule = false;  // pale runs need a sharp edge (kSharpEdge)
    int m_sharpReach = 2;      // within which it rises
    std::vector<int> m_printDepths;
    // How many faint strokes this row and the row above carried on.
    int m_carried = 0, m_carriedAbove = 0;
};

}  // namespace qx::imaging
