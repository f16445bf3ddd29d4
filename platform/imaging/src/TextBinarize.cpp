#include "imaging/TextBinarize.h"

#include "TextKernels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging {

namespace {

// Darkness is counted in 1/1024 of the local paper level. The shares and reaches were chosen on
// the first half of the degraded test sheets as the scanner delivers them (its tone lifts black
// and brightens the paper, its edge emphasis leaves a rim around strokes); the second half is held
// out.
constexpr int kShare = 1024;
// A run of pixels this much below their paper may be ink ...
constexpr int kWeakShare = 62;  // 6 %
// ... when some pixel of it is this much below ...
constexpr int kStrongShare = 86;  // 8.4 %
// ... and one of its edges falls by at least this share of the run's deepest darkness within the
// edge reach: print has steep edges, a fold's shadow and a soft stain have gentle ones.
constexpr int kEdgeShare = 512;  // 50 %
// Where a fold's shadow deepens up to a sharp step back to the lit paper, the closing takes the
// shade before the step for a dip to fill, and there the shade is as dark as faint print: a
// stroke on it lies in one run with the shade, whose ends are the shade's soft end and the step,
// shallow beside the stroke. Such a run is ink all the same where the stretch around its deepest
// pixel that is at least half as dark as it, no wider than print (half the closing), falls by
// the edge share on both sides: the stroke's own edges. A soft stain falls gently there too, a
// blotch is wider. Its pixels are judged as those of any run of ink, so the shade stays white.
// The smoothing across the row and the optics' blur are a pixel or so wide at any scale: in print
// below the scale `kSmallSteepFromScale`, whose edge reach comes to a single pixel, an edge falls
// within `kSmallSteepReach` pixels (the bar of a t or an f, blurred at both ends, beside the far
// darker stem that crosses it).
constexpr int kSmallSteepReach = 2;
constexpr int kSmallSteepFromScale = 150;
// Within a run of ink a pixel is black when its own darkness is more than this share of the
// darkest pixel near it (the stroke's edge, where it covers the pixel by half, blurred; the
// scanner's edge emphasis darkens the core, so a little less than half) ...
constexpr int kHalfShare = 500;  // 49 %
// The darkest pixel near a pixel is the darkest of many: on real paper the ink is uneven, with
// blots and the cores of the next strokes darker than the stroke the pixel lies on, and half of
// that trims the stroke's own rim. A pixel is black also at `kUnevenHalfShare` of the half need,
// where it is at least `kOwnCoreShare` of the darkest pixel of its own stroke, within
// `kOwnCoreReach` of it along the run: print of even ink has its edge there already, and the rows
// that graze a stroke's top or bottom, pale all along, still ask the share of the ink near.
constexpr int kUnevenHalfShare = 400;  // of kHalfShare's need: 80 %, 39 % of the ink near
constexpr int kOwnCoreShare = 430;     // 42 %
constexpr int kOwnCoreReach = 2;
// A page made at a lower resolution than the sensor's has softer edges and no such dark core:
// at 200 dpi and below the share is this one, between them it goes from one to the other.
constexpr int kSoftHalfShare = 604;  // 59 %
// ... and at least this share of the darkest pixel farther along the row: the rows that only
// graze the top or bottom of a stroke see no darker ink near them, but they see other letters.
constexpr int kFarShare = 300;  // 29 %
// ... and at least this share of the ink of the rows above, which fades out over a line's
// height or so: ink from the back of the sheet lies between the lines of the front, in rows that
// hold no front ink of their own, and is far paler than the ink just above it.
constexpr int kAboveShare = 500;  // 49 %
// These three shares hold for dark ink. Faded print is pale all over and paler still in places:
// where the ink near a pixel, along its row or above it is at most `kPaleInk` dark, a pixel
// needs only the lower share of it, and between `kPaleInk` and `kDarkInk` the share goes from
// one to the other. Ink from the back lies under dark front ink, which keeps the full share.
constexpr int kPaleInk = 400;         // 39 %
constexpr int kDarkInk = 600;         // 59 %
constexpr int kPaleHalfShare = 300;   // 29 %
constexpr int kPaleFarShare = 150;    // 15 %
constexpr int kPaleAboveShare = 200;  // 20 %
// In print of the larger scale (that of 300 dpi and above) strokes are wider and their rows
// below the top of a line see its darkest ink above them, which the full share would trim from
// their rims: there the shares of the ink above are these; between the scales they go from one
// to the other. The show-through between lines is far paler than either, and where it comes
// near them, its soft edges keep it white (kPrintEdge).
constexpr int kLargeAboveShare = 300;      // 29 %
constexpr int kLargePaleAboveShare = 150;  // 15 %
// Paper brighter than the scanner's white comes out flat at the top level, its grain and the palest
// part of the rims of strokes on it cut off: its true level lies above what the page shows, so the
// edge of a stroke, half way between that paper and the ink, lies nearer the paper than half the
// ink's darkness. Print of the larger scale shows it plainly (its strokes are wide enough to have
// a rim), and there the half shares go down towards `kWhiteHalfShare` where most of the paper
// near a pixel is flat white: no change where `kSomeWhite` of the paper groups within
// `kWhiteReach` are flat white, the whole change from `kMostWhite` (a group is paper when its
// level is at least `kPaperLevel`, flat white when its darkest pixel is at the top level too).
// Tinted, grey and shaded paper keep their grain and their half shares. Below the scale
// `kWhiteFromScale` nothing changes, from `kWhiteFullScale` everything, linearly between. Below
// the scale `kStemFromScale` a faint or middling upright line keeps its half share: it is a stroke
// about a pixel wide, whose core is as pale as its rims.
constexpr int kTopLevel = 4 * 255;  // of a group: four times the grey level
constexpr int kPaperLevel = 1000;
constexpr int kWhiteHalfShare = 410;               // 40 %
constexpr int kSomeWhite = 500, kMostWhite = 800;  // in 1/1024 of the paper groups near
// On such paper, in print of the larger scale, the ink near a pixel and the ink above it count
// for no more than `kWhiteInkAtMost` (where all of the paper near it is flat white; between, in
// proportion): the darkest pixel of a stretch is the darkest of many and lies below the print's
// own level by their noise, and the rims of round strokes, paler than a straight edge for the
// little ink around them, were asked a share of that.
constexpr int kWhiteInkAtMost = 900;  // 88 %
constexpr int kWhiteFromScale = 230, kWhiteFullScale = 280;
// Where the paper is cut off at the top level, the edge of a dark stroke lies at much the same
// darkness whatever the stroke: the scanner's tone puts the half way point between the paper's
// true level and the ink at a fixed grey, and a share of the darkest ink near a pixel only
// follows it as far as that ink is a steady measure (on the diagonal rims of round strokes, at
// the ends of stems and under the bars of letters it is not). So at the full larger scale (that
// of the resolution assumed too, before the spacing of the lines is found), beside dark ink, on
// paper at the top level, a pixel's half need is that darkness itself: `kEdgeAtSomeWhite` of the
// paper where `kEdgeSomeWhite` of the paper groups near it are flat white, down to
// `kEdgeAtMostWhite` from `kEdgeMostWhite` (the more of it is cut off, the farther its true level
// lies above the top and the paler the edge). The ink above asks no more than `kEdgeAboveMargin`
// less than that, and in a row without ink of its own no more than as much more: ink from the
// back is paler still. Paper shaded below the top (light falling off, a fold) keeps its shares,
// and so does a stretch where fewer than `kEdgePaperShare` of the groups near are paper: at the
// edge of such shading the paper at the top is only just there.
// There a run as dark as dark ink and no longer than the closing is ink also where its ends
// are soft: the row that grazes the bottom of a round letter runs along it. A stain's edge there
// is wider, or paler.
constexpr int kEdgeSomeWhite = 330, kEdgeMostWhite = 820;      // in 1/1024 of the paper groups
constexpr int kEdgeAtSomeWhite = 384, kEdgeAtMostWhite = 344;  // in 1/1024 of the paper
constexpr int kEdgeAboveMargin = 16;
constexpr int kEdgePaperShare = 250;  // in 1/1024 of the groups near
// A run whose core is narrower than an edge needs this many quarters of the strong share when
// it stands alone, and the second when the ink farther along the row is half as dark again as
// the run: a speck of dirt lies on paper, a faded stroke among others.
constexpr int kLoneQuarters = 9;
constexpr int kAmongQuarters = 6;
// Print of a smaller scale (that of 200 dpi and below) is narrower and, through the optics' blur,
// paler: its strokes are mostly narrower than an edge, and the faded ones fall apart into specks.
// There the weak share and the quarters a narrow run among darker ink needs are these; between
// the two scales they go from one to the other.
constexpr int kSmallWeakShare = 38;  // 3.7 %
constexpr int kSmallAmongQuarters = 4;
// An upright line of middling darkness in small print is mostly a stroke thinner than a pixel,
// blurred over its neighbours, which come to half its darkness and more: there its edge lies at
// this share of its core. A fainter line is faded print, whose edge is as faint as the rest of
// it, and a darker one is a stroke of its own width; both keep the half share.
constexpr int kSmallLineHalfShare = 700;  // 68 %
constexpr int kFaintLine = 300;           // 29 %
constexpr int kDarkLine = 768;            // 75 %
// Print of the larger scale has no lines that thin. There a narrow run held from above is the stem
// of a letter or a slanting stroke some pixels wide, blurred at both sides like any stroke, or the
// blurred end of such a stroke just below it: half its own core would take the paler half of its
// rims for ink. From the scale `kStemFromScale` such a run is still ink, but its pixels ask what
// those of a wide run held from above ask. A faint line on light paper (its level at least
// `kLightPaper`) that goes on from a line about as faint (the row above holds at most
// `kOverFaintLine` of its core at it) is the frame of a box in a pale colour or faded print: its
// pixels ask only the half share of the ink near them, pale ink's share, however dark the print
// beside it. On a dark ground, a blotch, such a line is the ground's grain.
constexpr int kStemFromScale = 250;
constexpr int kOverFaintLine = 1300;  // 127 %
constexpr int kLightPaper = 4 * 200;  // of a group: four times the grey level
// In the smallest print strokes are mostly thinner than a pixel, and the optics' blur leaves
// them paler than the darkest ink of their line, most of all the thinnest strokes, the dots of i
// and the strokes of a coloured stamp: the share of the ink above would trim them like the rims
// of darker strokes. A pixel that is the darkest of its stretch of the row (within
// `kCoreReach` pixels, by `kCoreShare`) and lies under no ink much darker than itself in the row
// above (at most `kUnderDarker` of its own) is the core of such a stroke: it needs only
// `kSmallCoreAboveShare` of that share. A rim lies beside a darker core, the row below a stroke
// under it. The rule sets in below the scale `kCoreFromScale` and holds in full from that of
// 200 dpi down.
constexpr int kCoreReach = 2;
constexpr int kCoreShare = 819;            // 80 %
constexpr int kUnderDarker = 1843;         // 180 %
constexpr int kSmallCoreAboveShare = 819;  // 80 %
constexpr int kCoreFromScale = 250;
// In the smallest print the lower row of a stroke blurred over two rows (the bottom of a bowl or
// a bar, the lower half of a full stop) lies under the darker row above it, and even the share
// of the ink above that a core needs there cuts it; the rims beside strokes that thin come near
// their cores' darkness. So below the scale `kSmallestCoreFromScale`, where the scale is found,
// a core needs only `kSmallestCoreAboveShare` of that share, but must be the darkest of its
// stretch by `kSmallestCoreShare`.
constexpr int kSmallestCoreAboveShare = 600;  // 59 %
constexpr int kSmallestCoreShare = 880;       // 86 %
constexpr int kSmallestCoreFromScale = 150;
// Ink from the back of the sheet shows through in the rows between the lines of the front, and
// above the first line of a page or below a heading, out of reach of the ink above, it is all that
// such a row holds: marks far paler than the print of the page. A row none of whose groups lies
// `kPaleRow` below its level (the darkest pixel of the group against the group's level), within
// `LineSpacing::kRows` rows of one with a group `kDarkPrint` below its level, holds no print of
// its own: there the strong share is at least `kShowThroughStrongShare`. Faded print, pale all
// over, and pencil notes, darker than that, keep their shares. From the scale
// `kShowThroughFromScale`, where the scale is found.
constexpr int kPaleRow = 120;                 // 11.7 %
constexpr int kDarkPrint = 717;               // 70 %
constexpr int kShowThroughStrongShare = 170;  // 16.6 %
constexpr int kShowThroughFromScale = 250;
// Between the lines the share of the ink above stays that of a row without ink of its own, so
// that ink from the back stays white there; but a wide stroke of a pale colour drawn across the
// lines (the ring of a stamp) goes on into those rows and would be cut there. A run whose core is
// wider than an edge and no wider than the closing, steep at both ends and held from above (each
// of the rows above has what may be ink at it or beside it), asks the share of a row with ink.
// Show-through, paler than that, stays white all the same; a speck of dirt is narrower, the rim
// of a blotch wider or soft. From the scale `kLargePrintFromScale`; where the scale is found, only
// once the spacing of the lines is (the same for `kWhiteInkAtMost`).
constexpr int kLargePrintFromScale = 250;
// A stroke of a pale colour wide enough to have a level of its own (the ring of a stamp, its
// letters) has its edge half way between the paper and that level, wherever it lies: its rims
// are no paler than half of it, whatever dark print is near. Such a run (larger print, held
// from above as a wide run is, its core wider than `kFlatCore` edge reaches, its deepest from
// `kPaleInk` up to `kDarkInk`) is flat: between its first and last pixel at `kFlatTop` of its
// darkest, every pixel is at least `kFlatLow` of it, and the row above holds at least
// `kFlatAbove` of it at or beside each of those pixels, nowhere more than `kFlatOver`. There a
// pixel is black from `kFlatHalf` of the run's darkest. A row that grazes the bottom of a bowl
// or of a bar lies under ink with a gap in it or far darker, and the rim under a thin bar
// under ink far darker; blurred print is round, not flat; ink from the back is paler.
constexpr int kFlatCore = 3;
constexpr int kFlatTop = 920;    // 90 %
constexpr int kFlatLow = 666;    // 65 %
constexpr int kFlatAbove = 768;  // 75 %
constexpr int kFlatOver = 1130;  // 110 %
constexpr int kFlatHalf = 512;   // 50 %
// Faint print of the smaller scale, pencil most of all, is hardly darker than the weak share: a
// stroke that runs upright or slanted is a narrow pale run in row after row, which the rules for
// specks would drop. A speck of dirt ends within a row or two, a stroke goes on: a narrow run
// below the speck's need is a stroke when each of the `kTrailRows` rows above holds a pixel at
// least `kTrailQuarters` quarters of the weak share dark touching it (or touching what was
// found so in the row below), and the row holds ink at least `kTrailFarQuarters` quarters of
// the strong share dark farther along it: the grain of paper without print has trails too. Such
// a stroke is paler still at its rims, below the weak share. Near a stroke carried on so, a
// narrow stretch below the weak share, but as dark as a trail asks, that is on a trail itself
// and touches a pixel that a run of ink of the row above made black goes on a stroke kept there
// (a speck whose core stayed white leaves none), and its pixels are judged as those of a run of
// ink. The rules hold from the scale `kTrailFromScale` down.
constexpr int kTrailRows = 2;
constexpr int kTrailQuarters = 2;
constexpr int kTrailFarQuarters = 7;
constexpr int kTrailFromScale = 250;
// Notes written below the print, in pencil most of all, lie in rows without ink of their own as
// dark as the print above them, as ink from the back does, and the share of the ink above would
// drop them. But ink from the back shows between the lines, within a line's height or so of the
// print, where notes begin a line or more below it; and a row of notes holds mark after mark,
// where a speck of dirt below the print stands alone. So in print of the smaller scale (from
// `kTrailFromScale` down) a row counts as holding ink of its own also where its ink is as dark
// as that of the rows above taken to fade out over the rows `kAboveRows` makes of the scale
// found, and at least `kNotesMarks` groups within `kNotesReach` pixels hold marks; there the
// shares of the ink above are taken of the ink faded so.
constexpr int kNotesMarks = 3;
constexpr int kNotesReach = 64;  // pixels at 300 dpi
// A run longer than the closing is a rule when it is this much darker than the row's lightest
// paper and steep at both ends.
constexpr int kRuleShare = 225;  // 22 %
// A wide stroke of a pale colour that runs along the rows for a while (the bottom of a stamp's
// ring) is longer there than the closing, which takes it for paper, and too soft at its ends for
// a rule: the rows cross it at a slant. A round blotch is as long, and as steep where the rows
// cross it square on. Their shapes tell them apart: where a stroke bends round, it went on
// beyond the ends of such a stretch in the rows above, and it is no thicker than the closing is
// wide, while a blotch grows from its top, and print is narrower than half the closing. A
// stretch of groups `kWideStrokeShare` below the row's lightest paper, as the closing leaves it,
// that the closing took for paper, is such a stroke when each end rises from a tenth to nine
// tenths of its depth within `kWideStrokeRamp` edge reaches, beside each end (within the
// closing) groups lay in a dark stretch wider than print in one of the rows above (as far up as
// the closing is wide), and each of its own groups was out of any such stretch in one of them.
// Its pixels are black from half way between that paper and its own level. A stroke on paper
// shaded that far below the row's lightest is left to the rules above.
// Where such a stroke begins (the top of a stamp's ring) nothing lay beyond its ends above it, and
// it grows from its top as a blotch does; but the top edge of a stroke is as steep as that of
// print, a blotch's edge is soft. So the stretch is a stroke also when at least
// `kSteepTopShare` of its groups came down from a tenth to nine tenths of its depth, within as
// many rows above as the closing is wide, in fewer rows than an edge reach.
constexpr int kWideStrokeShare = 225;  // 22 %
constexpr int kWideStrokeRamp = 4;
constexpr int kSteepTopShare = 768;  // 75 %
// On grainy paper the weak and strong shares rise to these many times the noise of the row's
// paper (the median spread within a group, a share of the paper) ...
constexpr int kWeakNoise = 4;
constexpr int kStrongNoise = 6;
// In small print they rise to only these many quarters of it: there faded strokes are hardly
// darker than the grain, and shares that far above it would leave them dotted. The strong share
// only tells whether a run holds ink at all: a speck of dirt is narrow and asks more of its core
// (`kLoneQuarters`), so it may lie nearer the grain than the weak share, which sets where the
// runs of every stroke begin and end.
constexpr int kSmallWeakNoiseQuarters = 8;
constexpr int kSmallStrongNoiseQuarters = 12;
// ... but no higher than these: they keep even the noisiest paper white.
constexpr int kNoisyWeakShare = 102;    // 10 %
constexpr int kNoisyStrongShare = 176;  // 17 %
constexpr int kNoiseBins = 256;         // a spread above the last bin counts in it
// The paper's noise is the median spread of a row's groups only where most of them are paper. In
// the smallest print, the rows of a line hold ink in many of their groups, and the median is that
// of the ink and the rims its blur lays around: it would raise the strong share to its cap and drop
// the pale full stops and dots of i there, blurred into two rows and two columns, none of their
// pixels as dark as a stroke. Below the scale `kQuietFromScale`, where the scale is found, in a row
// with ink in at least `kDenseShare` percent of its groups (as the spacing of lines counts them),
// the noise that the strong share rises over is at most the lowest median of the last `kQuietRows`
// rows, which hold the gaps between lines. The weak share keeps the row's own: it sets how far a
// run reaches, and there it keeps the pale rims off the strokes.
constexpr int kQuietFromScale = 150;
constexpr int kDenseShare = 30;
constexpr int kQuietRows = 40;
// In small print the small letters of a line begin in one row, and the optics' blur lays a pale
// rim over their tops in the row above it, paper in truth. For one pixel only the row below would
// tell which of the two its row is; the row as a whole tells it by its own pixels: the tops of
// letters are about as dark as the stems that cross the row from the rows above, their rims far
// paler. The pixels of a row's runs of ink with nothing that may be ink at them or beside them in
// the row above begin there, the others go on. Where at least `kRimPixels` begin and
// `kRimStems` go on, of the first at least half as many as of the second (inside a line a bar or
// a bowl begins among many stems), and the darkest of those that begin (their `kRimPercentile`
// percentile) is paler than `kRimShare` of the stems (the median, over the runs, of the darkest
// pixel that goes on), the row is the rim over the tops of a line: what begins there stays
// white. Below the scale `kRimFromScale`, where the scale is found. The share is the least that
// clears the rims of every line of the tuning half.
constexpr int kRimPixels = 60;
constexpr int kRimStems = 20;
constexpr int kRimPercentile = 90;
constexpr int kRimShare = 62;  // percent
constexpr int kRimFromScale = 150;
// A run of ink of at most `kThinRun` pixels in the smallest print is a stroke thinner than a
// pixel crossed by the row, which the blur spreads over its neighbours at well over half its own
// darkness: they are paper, and the darker ink near them (the half share's measure) may lie in
// another stroke. There a pixel also needs `kThinRunShare` of the darkest of its own run. A
// stroke some pixels wide, where print of a larger scale is taken for the smallest (beside a
// halftone), crosses the row in a longer run. Below the scale `kThinRunFromScale`, where the
// scale is found.
constexpr int kThinRun = 4;
constexpr int kThinRunShare = 686;  // 67 %
constexpr int kThinRunFromScale = 150;
// Under the end of a stroke in the smallest print (the bottom of a bowl, the foot of a stem) the
// blur leaves a pale rim, paper in truth, that the rows above hold like an upright line going
// on. A line's next row is about as dark as the row above it; the rim is far paler. A narrow run
// under ink more than `kUnderStrokeEnd` of its own core (in the row above, at it or beside it)
// is judged as any other run there. Below the scale `kStrokeEndFromScale`, where the scale is
// found.
constexpr int kUnderStrokeEnd = 3072;  // 300 %
constexpr int kStrokeEndFromScale = 150;
// Ink from the back of the sheet and the grain of real paper lie between lines far apart, below
// headings and above the first line of a page, out of reach of the ink above, and are far paler
// than the print of the page; seen through the sheet or grown into it, their edges are soft.
// Drawn marks as pale (faded print, pencil notes, the frame of a pale box) have sharp edges:
// nearly the whole of their darkness within the optics' blur of their paper, `kSharpReach`
// pixels at 300 dpi, where ink from the back on real pages takes some 5 pixels to rise. So a run
// paler than `kPrintShare` of the print in view, or than `kSoftShare` where no print is in view
// yet, is ink only where one of its edges rises by `kSharpEdge` of its deepest within that
// reach. The blur is one of the scan, not of the print: the reach follows the resolution given
// (or assumed), not the scale of the print found. A wider run (its core wider
// than `kFlatCore` edge reaches) that goes on from the rows above is spared where print is in
// view: the ring of a stamp beside the print, crossed at a slant. The print in view is the largest,
// over the rows that the ink above fades over, of each row's `kPrintGroups`-th deepest group below
// its own level (a few specks of dirt in a row are not its print). From the scale
// `kLargePrintFromScale`, also before the spacing of the lines is found: the strokes of small print
// are blurred to soft edges.
constexpr int kPrintGroups = 16;
constexpr int kPrintShare = 600;  // 59 %
constexpr int kSoftShare = 250;   // 24 %
constexpr int kSharpEdge = 900;   // 88 %
constexpr int kSharpReach = 2;
// Where such a run does not go on from the rows above, its other edge must rise by
// `kSharpOtherEdge` of its deepest within the reach too. The first row of a stroke of ink from the
// back, the row along its top, rises as steeply as print at one end only, where the grain of the
// paper happens to meet it, and is soft at the other: such rows came out as short dashes, a row
// here and a row there. Faded print crossed at the top of a round letter is nearly as steep at
// both ends. Where the run goes on from the rows above, its other edge must still rise by
// `kHeldOtherEdge`: the stroke from the back keeps a soft side as it goes down the rows, a faded
// stem crossed is steep on both.
constexpr int kSharpOtherEdge = 700;  // 68 %
constexpr int kHeldOtherEdge = 560;   // 55 %
// Nearer the print's own depth the shares of the ink above let the back's print through where it
// lies under a line, and the sharp-edge test stops at the share of the print above: the steep
// edge test alone, half of the run's depth within the edge reach, lets a soft stroke pass. There
// the print itself is the measure, as the methods that confirm ink by its edges take it: a run
// paler than the print in view (the depth that `kPrintShare` is a share of), but not paler than
// `kFarBelowPrint` of it, is ink only where its darkness rises within the steep reach by
// `kPrintEdge` of the print's depth, as print rises from its paper (at one of its ends, or from
// its deepest pixel where the run took in the shade beside a stroke), or where both of its edges
// rise by `kBothEdges` of its own depth within `kSharpReach`: faded print and a pale stroke of
// the front, sharp on both sides. Marks paler still are left to the sharp-edge test: pencil
// notes written under the print are that pale, and the grain of the pencil leaves one of their
// edges ragged. A wide stroke of a pale colour (the ring of a stamp), crossed at a slant, has
// soft ends; such a run, held from above, its core at least `kRingCore` edge reaches wide and
// flat across (between its first and last pixel at `kAcrossTop` of its darkest, none below
// `kAcrossLow` of it), is spared. The back's strokes are as narrow as print.
constexpr int kPrintEdge = 553;      // 54 %
constexpr int kFarBelowPrint = 300;  // 29 %
constexpr int kBothEdges = 870;      // 85 %
constexpr int kRingCore = 5;
constexpr int kAcrossTop = 850;  // 83 %
constexpr int kAcrossLow = 760;  // 74 %
// Darker than this is ink wherever it lies: the inside of strokes wider than the closing.
constexpr int kDarkFloor = 48;

// Light print on a dark ground (a coloured band with its title in white): where this share of
// the pixels near one is at the ground's level ...
constexpr int kGroundShare = 640;  // 62.5 %
// ... or, below a ground found so within the last rows, in a stretch of the row where the
// ground holds at least this share ...
constexpr int kGroundKeepShare = 256;  // 25 %
// ... and the print is at least this much lighter than the ground, the print is what is black.
constexpr int kReverseContrast = 307;  // 30 %

// Without a resolution the page is taken for this one, and the reaches that follow the size of
// the print scale with the spacing of its lines: this many rows apart at that resolution (lines
// of 10 to 12 point type), within these scales.
constexpr int kAssumedDpi = 300;
constexpr int kSpacingAtAssumed = 62;
constexpr int kSmallestScale = 100, kLargestScale = 600;
// The core of such lines (the height of their small letters, blurred) is this many rows high;
// the height of a core tells scales up to `kCoreScaleAtMost`.
constexpr int kCoreAtAssumed = 23;
constexpr int kCoreScaleAtMost = 240;
// The rise of their tall letters above the core is this many half rows high; while a line is read,
// before it is whole, the rise tells scales up to `kRiseScaleAtMost`. It is a few rows only, and
// faded print at the resolution assumed shows a rise of 7 rows (a scale of 221).
constexpr int kRiseAtAssumed2 = 19;
constexpr int kRiseScaleAtMost = 200;

// Reaches at 300 dpi, in pixels; they scale with the page's resolution.
constexpr int kEdgeReach = 3;
constexpr int kAboveRows = 150;     // rows over which the ink above fades out
constexpr int kRuleThickness = 12;  // the thickest rule of a form, 1 mm
constexpr int kInkReach = 12;
constexpr int kFarReach = 300;
constexpr int kGroundReach = 150;
constexpr int kWhiteReach = 150;

// The paper and the ink levels change slowly along a row: they are estimated on groups of this
// many pixels and spread back over the pixels.
constexpr int kPool = 4;
// The ink far along the row, on blocks of this many groups.
constexpr int kBlock = 4;

// The ink of a row for the spacing of its lines leaves out the stretches of at least
// `kPictureRun` groups that are inked nearly all over, with never `kPictureGap` groups on end
// without ink: a halftone picture beside the text is such a stretch in every row, and the rows of
// its screen, a few pixels apart, would make the spacing theirs. Text breaks up into words: its
// longest stretch so, in small print at 200 dpi, is some 95 groups.
constexpr int kPictureRun = 120;
constexpr int kPictureGap = 2;
// Such a stretch holds whole chunks of `kChunk` groups (aligned in the row), at least half of each
// inked: rows without two of them on end hold none.
constexpr int kChunk = 32;
constexpr int kChunksInPicture = (kPictureRun - (kChunk - 1)) / kChunk;
static_assert(kPictureGap == 2, "a chunk of a picture's stretch is at least half inked");

/// `level` times the share that ink of that level asks of a pixel: `pale` up to `kPaleInk`,
/// `dark` from `kDarkInk`, in between linearly.
std::int64_t ShareOfInk(int level, int pale, int dark) {
    const int share = level >= kDarkInk ? dark
                      : level <= kPaleInk
                          ? pale
                          : pale + (dark - pale) * (level - kPaleInk) / (kDarkInk - kPaleInk);
    return static_cast<std::int64_t>(level) * share;
}

/// Running maximum (or minimum) over [x - reach, x + reach], clipped to the row.
template <bool kMaximum>
void RunningExtreme(const int* in, int* out, int* forward, int* backward, int n, int reach) {
    if constexpr (kMaximum)
        kernels::RunningMax(in, out, n, reach, forward, backward);
    else
        kernels::RunningMin(in, out, n, reach, forward, backward);
}

template <bool kMaximum>
void RunningExtreme(const std::vector<int>& in, std::vector<int>& out, std::vector<int>& forward,
                    std::vector<int>& backward, int reach) {
    RunningExtreme<kMaximum>(in.data(), out.data(), forward.data(), backward.data(),
                             static_cast<int>(in.size()), reach);
}

/// How deep the deepest of `groups` groups lies below its level: 0 less than `kPaleRow`, 1 less
/// than `kDarkPrint`, else 2.
int DepthOfRow(const int* level, const int* dark, int groups) {
    // (level - dark) x kShare against a share of the level, both at most 2^20 for levels of at
    // most 1020; a row of print mostly ends early.
    static_assert(kShare == 1 << 10, "the depth is a shift");
    bool print = false;
    int i = 0;
#if defined(__SSE2__)
    // Sixteen groups at a time; the shares times the level by a multiply-add of the level's low
    // half with the share's, their high halves being 0.
    const __m128i darkShare = _mm_set1_epi32(kDarkPrint), paleShare = _mm_set1_epi32(kPaleRow);
    __m128i pale = _mm_set1_epi32(-1);  // -1 in each lane while no group there is print
    for (; i + 16 <= groups; i += 16) {
        __m128i shallow = _mm_set1_epi32(-1);
        for (int k = i; k < i + 16; k += 4) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + k));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + k));
            const __m128i depth = _mm_slli_epi32(_mm_sub_epi32(l, d), 10);
            shallow = _mm_and_si128(shallow, _mm_cmpgt_epi32(_mm_madd_epi16(l, darkShare), depth));
            pale = _mm_and_si128(pale, _mm_cmpgt_epi32(_mm_madd_epi16(l, paleShare), depth));
        }
        if (_mm_movemask_epi8(shallow) != 0xFFFF) return 2;
    }
    print = _mm_movemask_epi8(pale) != 0xFFFF;
#endif
    for (; i < groups; ++i) {
        const int depth = (level[i] - dark[i]) * kShare;
        if (depth >= kDarkPrint * level[i]) return 2;
        print = print || depth >= kPaleRow * level[i];
    }
    return print ? 1 : 0;
}

/// How far the `kPrintGroups`-th deepest of `groups` groups lies below its level, in 1/1024 of
/// the level; 0 when fewer groups lie below it.
int DeepGroupsOfRow(const int* level, const int* dark, int groups) {
    // The deepest `kPrintGroups` so far, in rising order.
    std::array<int, kPrintGroups> deepest{};
    for (int i = 0; i < groups; ++i) {
        // Most groups are paper, shallower than the deepest so far: no division for them.
        const int spread = (level[i] - dark[i]) * kShare;
        if (level[i] <= 0 || spread <= deepest[0] * level[i]) continue;
        const int depth = spread / level[i];
        if (depth <= deepest[0]) continue;
        int k = 0;
        for (; k + 1 < kPrintGroups && deepest[k + 1] < depth; ++k) deepest[k] = deepest[k + 1];
        deepest[k] = depth;
    }
    return deepest[0];
}

/// Whether the groups hold `kChunksInPicture` whole chunks on end that are half inked or more.
bool MayHoldPicture(const int* level, const int* dark, int groups) {
    int chunks = 0;
    for (int first = 0; first + kChunk <= groups; first += kChunk) {
        const bool half = 2 * CountInkedGroups(level + first, dark + first, kChunk) >= kChunk;
        chunks = half ? chunks + 1 : 0;
        if (chunks >= kChunksInPicture) return true;
    }
    return false;
}

/// How many of `groups` groups of a row are inked (as CountInkedGroups counts them) outside the
/// stretches of a picture (above).
int InkedGroupsOfText(const int* level, const int* dark, int groups) {
    const int all = CountInkedGroups(level, dark, groups);
    if (2 * all < kPictureRun || !MayHoldPicture(level, dark, groups)) return all;
    int text = 0, inked = 0, first = -1, last = -1;
    for (int i = 0; i <= groups; ++i) {
        const bool in = i < groups && (level[i] - dark[i]) * 32 >= level[i] * 5;
        if (in) {
            if (first < 0) first = i;
            last = i;
            ++inked;
        } else if (first >= 0 && (i - last >= kPictureGap || i == groups)) {
            if (last - first + 1 < kPictureRun) text += inked;
            first = -1;
            inked = 0;
        }
    }
    return text;
}

}  // namespace

TextOptions TableBinaOptions(int level) { return {0, std::clamp(level, -50, 50)}; }

TextOptions AdvancedOptions() { return {0, 0}; }

TextOptions BinalizeTextOptions(int slice, int dpi) {
    slice = std::clamp(slice, 1, 255);
    return {dpi > 0 ? dpi : 300, std::clamp((slice - 128) * 50 / 127, -50, 50)};
}

TextBinarizer::TextBinarizer(int width, const TextOptions& options)
    : m_width(std::max(0, width)), m_findScale(options.dpi <= 0) {
    // Without a resolution the reaches across the page are those of the resolution assumed, and
    // those that follow the size of the print change with the scale found (SetScale); the rows
    // kept above are enough for the largest scale.
    const int dpi = m_findScale ? kAssumedDpi : std::clamp(options.dpi, 50, 1200);
    m_contextSlots = std::max(1, (m_findScale ? kLargestScale : dpi) / 100);
    m_reverseRows = std::max(2, dpi / 5);
    m_sharpReach = std::max(1, kSharpReach * dpi / 300);
    m_groundRows = std::max(2, dpi / 60);
    const std::size_t n = m_width, groups = (n + kPool - 1) / kPool;
    for (auto* row : {&m_smooth, &m_max, &m_paper, &m_forward, &m_backward, &m_darkness, &m_own,
                      &m_low, &m_high, &m_open})
        row->assign(n, 0);
    for (auto* row : {&m_groupLevel, &m_groupDark, &m_groupGrey, &m_pooled, &m_groupPaper,
                      &m_groupCore, &m_blockInk, &m_blockFar, &m_inkAbove})
        row->assign(groups, 0);
    m_groupActive.assign(groups, 0);
    m_groupWorked.assign(groups, 0);
    m_groupNeed.assign(groups, 0);
    m_groupUnevenNeed.assign(groups, 0);
    m_groupCoreNeed.assign(groups, 0);
    m_groupHeldNeed.assign(groups, 0);
    m_ownAbove.assign(n, 0);
    m_workedAbove.assign(groups, 0);
    const std::size_t blocks = (groups + kBlock - 1) / kBlock;
    m_blockHalf.assign(blocks, 0);
    m_blockAbove.assign(blocks, 0);
    m_blockInkAtMost.assign(blocks, kShare);
    m_blockEdge.assign(blocks, 0);
    m_countsBefore.assign(blocks + 1, 0);
    m_dark.assign(n + 1, 0);
    m_above.assign((m_contextSlots + 1) * n, 0);
    m_scratch.assign((n + 7) / 8, 0);
    m_lastDark.assign(n, std::numeric_limits<std::int64_t>::min() / 2);
    m_paperRow.assign(n, std::numeric_limits<std::int64_t>::min() / 2);
    m_ruleRows.assign(groups, 0);
    m_strokeSlots = std::max(4, (m_findScale ? kLargestScale : dpi) / 8);
    m_strokeLevels.assign(static_cast<std::size_t>(m_strokeSlots) * groups, 0);
    m_strokeBounds.assign(m_strokeSlots, 0);
    m_strokeScratch.assign(2 * groups, 0);
    m_strokeOldAt.assign(groups, std::numeric_limits<std::int64_t>::min() / 2);
    m_quietMedians.assign(kQuietRows, std::numeric_limits<int>::max());
    for (auto* row : {&m_rimTops, &m_rimBlack, &m_rimStems}) row->assign(n, 0);
    m_rimRuns.assign(n + 1, 0);  // a run and the gap after it take two pixels or more
    m_trailDarkness.assign(kTrailRows, std::vector<int>(n, 0));
    m_trailWorked.assign(static_cast<std::size_t>(kTrailRows) * groups, 0);
    m_trailMark.assign(kTrailRows, 0);
    m_trailKept.assign((n + 7) / 8, 0);
    m_trailHere.assign((n + 7) / 8, 0);
    // Darker settings lower the shares a stroke must reach, lighter ones raise them.
    m_darkScale = 100 - std::clamp(options.darkness, -50, 50);  // 50 .. 150, 100 usual
    m_strong = kStrongShare * m_darkScale / 100;
    m_showStrong = kShowThroughStrongShare * m_darkScale / 100;
    m_aboveRows = std::max(2, dpi * kAboveRows / 300);
    m_aboveStep = (kShare + m_aboveRows - 1) / m_aboveRows;
    m_printDepths.assign(m_aboveRows, 0);
    m_notesReach = std::max(1, dpi * kNotesReach / (300 * kPool));
    m_inkRecent.assign(groups, 0);
    m_marksBefore.assign(groups + 1, 0);
    SetScale(dpi);
    m_mean = std::max(2, dpi / 16);
    m_inkReach = std::max(3, dpi * kInkReach / 300);
    m_farReach = std::max(4, dpi * kFarReach / 300);
    m_groundReach = std::max(4, dpi * kGroundReach / 300);
    m_whiteReach = std::max(1, dpi * kWhiteReach / (300 * kPool * kBlock));
    // Shares of the paper groups in a window by a table of reciprocals: none, one ... all of them.
    m_perPaper.assign((2 * m_whiteReach + 1) * kBlock + 1, 0);
    for (std::size_t count = 1; count < m_perPaper.size(); ++count)
        m_perPaper[count] = static_cast<int>((kShare << 16) / count);
    const int scale = m_darkScale;
    m_noisyWeak = kNoisyWeakShare * scale / 100;
    m_noisyStrong = kNoisyStrongShare * scale / 100;
    m_floor = kDarkFloor + std::clamp(options.darkness, -50, 50) / 2;
    m_half = std::clamp(kHalfShare + (300 - dpi) * (kSoftHalfShare - kHalfShare) / 100, kHalfShare,
                        kSoftHalfShare);
    m_ruleThickness = std::max(2, dpi * kRuleThickness / 300);
}

void TextBinarizer::SetScale(int dpi) {
    // A scale found is only near the true one: its reaches are rounded to the nearest pixel
    // and row, where those of a resolution given are rounded down.
    const int round = m_findScale ? kAssumedDpi / 2 : 0;
    m_closing = std::max(4, dpi / 8);  // wider than the bars of large headings
    m_edgeReach = std::max(1, (dpi * kEdgeReach + round) / 300);
    m_steepReach =
        dpi < kSmallSteepFromScale ? std::max(m_edgeReach, kSmallSteepReach) : m_edgeReach;
    m_context = std::min(m_contextSlots, std::max(1, (dpi + round / 3) / 100));
    // How far the scale lies towards the small one, in percent.
    const int small = std::clamp(300 - dpi, 0, 100);
    m_weak = (kWeakShare + (kSmallWeakShare - kWeakShare) * small / 100) * m_darkScale / 100;
    const int amongQuarters16 =
        4 * kAmongQuarters + 4 * (kSmallAmongQuarters - kAmongQuarters) * small / 100;
    m_amongNeed = m_strong * amongQuarters16 / 16;
    m_weakNoise = 4 * kWeakNoise + (kSmallWeakNoiseQuarters - 4 * kWeakNoise) * small / 100;
    m_strongNoise = 4 * kStrongNoise + (kSmallStrongNoiseQuarters - 4 * kStrongNoise) * small / 100;
    m_lineHalf = kHalfShare + (kSmallLineHalfShare - kHalfShare) * small / 100;
    m_stemsAsRuns = dpi >= kStemFromScale;
    const int core = std::clamp((kCoreFromScale - dpi) * 100 / (kCoreFromScale - 200), 0, 100);
    m_coreAboveShare = kShare - (kShare - kSmallCoreAboveShare) * core / 100;
    const bool smallest = m_findScale && dpi < kSmallestCoreFromScale;
    if (smallest) m_coreAboveShare = kSmallestCoreAboveShare;
    m_coreShare = smallest ? kSmallestCoreShare : kCoreShare;
    m_aboveShare = kLargeAboveShare + (kAboveShare - kLargeAboveShare) * small / 100;
    m_paleAboveShare =
        kLargePaleAboveShare + (kPaleAboveShare - kLargePaleAboveShare) * small / 100;
    m_showThroughRule = dpi >= kShowThroughFromScale;
    m_largePrint = dpi >= kLargePrintFromScale;
    m_sharpRule = dpi >= kLargePrintFromScale;
    m_whiteWeight =
        std::clamp((dpi - kWhiteFromScale) * 100 / (kWhiteFullScale - kWhiteFromScale), 0, 100);
    m_trailRule = dpi <= kTrailFromScale;
    m_quietRule = m_findScale && dpi < kQuietFromScale;
    m_rimRule = m_findScale && dpi < kRimFromScale;
    m_thinRunRule = m_findScale && dpi < kThinRunFromScale;
    m_strokeEndRule = m_findScale && dpi < kStrokeEndFromScale;
    // Never slower than the ink above fades: what a row leaves is gone after `m_aboveRows` rows.
    const int recentRows = std::clamp(dpi * kAboveRows / 300, 2, m_aboveRows);
    m_recentStep = m_trailRule ? (kShare + recentRows - 1) / recentRows : m_aboveStep;
}

void TextBinarizer::MeasureScale() {
    // How much of the row is ink: the groups whose darkest pixel lies clearly below their level.
    // It is measured on the row alone, so that the scale of a row depends on the rows in view
    // only and not on what was made of them.
    const int groups = static_cast<int>(m_groupLevel.size());
    const int inked = InkedGroupsOfText(m_groupLevel.data(), m_groupDark.data(), groups);
    m_spacing.Add(inked);
    m_faintSpacing.Add(CountFaintGroups(m_groupLevel.data(), m_groupDark.data(), groups));
    m_denseRow = 100 * static_cast<std::int64_t>(inked) >= kDenseShare * std::int64_t{groups};
    const int depth = DepthOfRow(m_groupLevel.data(), m_groupDark.data(), groups);
    ++m_scaleRow;
    if (depth == 2) m_lastDarkPrint = m_scaleRow;
    m_paleOnDarkPage = depth == 0 && m_scaleRow - m_lastDarkPrint < LineSpacing::kRows;
}

void TextBinarizer::FollowScale() {
    MeasureScale();
    const int spacing = m_spacing.Spacing();
    SetScale(ScaleInView(spacing));
    // A heading at the top of a page of small print is judged at the assumed scale: the rules
    // of the larger print wait for the spacing of the lines.
    m_largePrint = m_largePrint && spacing > 0;
}

int TextBinarizer::ScaleInView(int spacing) const {
    if (spacing > 0)
        return std::clamp(kAssumedDpi * spacing / kSpacingAtAssumed, kSmallestScale, kLargestScale);
    // Before two lines and a half are in view, a whole line tells the scale by the height of its
    // core, but only of print clearly smaller than that of the resolution assumed: a heading
    // looks like large print, and the assumed scale holds for print near it.
    const int core = m_spacing.CoreHeight();
    const int scale = kAssumedDpi * core / kCoreAtAssumed;
    if (core > 0 && scale <= kCoreScaleAtMost) return std::max(scale, kSmallestScale);
    // The first line below a heading or a margin has no whole line of its size above it: once its
    // core is under way, the rise of its tall letters tells how small it is.
    const int rise = m_spacing.RiseHeight();
    const int risen = 2 * kAssumedDpi * rise / kRiseAtAssumed2;
    if (rise > 0 && risen <= kRiseScaleAtMost) return std::max(risen, kSmallestScale);
    // Faded print is too pale for those counts to tell its lines; the counts of its faint ink do,
    // by their spacing or the core of a whole line, where they show print clearly smaller.
    if (!m_spacing.FaintOnly()) return kAssumedDpi;
    if (const int faintLines = m_faintSpacing.Spacing(); faintLines > 0) {
        const int faint = kAssumedDpi * faintLines / kSpacingAtAssumed;
        return faint <= kCoreScaleAtMost ? std::max(faint, kSmallestScale) : kAssumedDpi;
    }
    const int faintCore = m_faintSpacing.CoreHeight();
    const int faint = kAssumedDpi * faintCore / kCoreAtAssumed;
    return faintCore > 0 && faint <= kCoreScaleAtMost ? std::max(faint, kSmallestScale)
                                                      : kAssumedDpi;
}

void TextBinarizer::Smooth(const std::uint8_t* grey) {
    // [1 2 1] across the row, four times the grey level: it halves the noise of single pixels
    // and keeps a stroke of two pixels whole. Beside it the level and the darkest of each group:
    // the paper of a group lies half way between its lightest pixel, lighter than the paper by
    // the noise, and its mean, darker by whatever ink it holds.
    const int n = m_width;
    if (n == 1) {
        m_smooth[0] = m_groupLevel[0] = m_groupDark[0] = 4 * grey[0];
        m_groupGrey[0] = grey[0];
        return;
    }
    kernels::SmoothRow(grey, n, m_smooth.data(), m_groupLevel.data(), m_groupDark.data(),
                       m_groupGrey.data());
}

void TextBinarizer::EstimatePaper(const std::uint8_t* grey, bool judged) {
    // A closing (maximum, then minimum) fills every dark feature narrower than its window, print
    // among them, and keeps wider ones, stains and shading; the mean then irons out the steps.
    // Both on the level of each group.
    const int n = m_width, groups = (n + kPool - 1) / kPool;
    int* const pooled = m_pooled.data();
    int* const forward = m_forward.data();
    int* const backward = m_backward.data();
    RunningExtreme<true>(m_groupLevel.data(), m_max.data(), forward, backward, groups,
                         m_closing / kPool);
    RunningExtreme<false>(m_max.data(), m_groupPaper.data(), forward, backward, groups,
                          m_closing / kPool);
    // A sliding mean of the window's groups. At the edge of a wide dark blotch the mean reaches
    // out onto the paper beside it; the closing alone keeps the blotch's own level there.
    kernels::MeanBelow(m_groupPaper.data(), m_max.data(), groups, m_mean / kPool);
    // Shares of the paper level by a table of reciprocals: the paper is at most 4 x 255.
    static const std::array<int, 4 * 256> kReciprocal = [] {
        std::array<int, 4 * 256> t{};
        for (int p = 0; p < 4 * 256; ++p) t[p] = (kShare << 16) / std::max(p, 4 * 16);
        return t;
    }();
    EstimateNoise(kReciprocal.data());
    std::uint8_t* const candidates = Candidates();
    // Most groups are plain paper: none of their pixels is below its paper by the weak share or
    // under the floor. Their pixels are left as they are (Decide passes them by) and only the
    // groups near one that is not are worked out pixel by pixel; what the others give the ink
    // levels is nothing: they lie below the weak share, and the levels are the darkest nearby.
    const int* const level = m_max.data();
    std::memset(candidates, 0, n);
    // The pixels of a run and the edge reach beside it.
    std::uint8_t* const worked = m_groupWorked.data();
    kernels::GroupMarks marks;
    marks.groups = groups;
    marks.level = level;
    marks.dark = m_groupDark.data();
    marks.lowest = m_groupGrey.data();
    marks.weakShare = m_rowWeak;
    marks.floor = m_floor;
    marks.halo = (m_edgeReach + kPool - 1) / kPool;
    marks.active = m_groupActive.data();
    marks.worked = worked;
    kernels::MarkWorkedGroups(marks);
    std::fill(pooled, pooled + groups, 0);
    // Back to every pixel, linearly between the groups' centres; there each pixel's darkness,
    // the darkest of each group, and what may be ink for the rows below.
    kernels::PaperRow row;
    row.n = n;
    row.level = level;
    row.smooth = m_smooth.data();
    row.grey = grey;
    row.worked = worked;
    row.reciprocal = kReciprocal.data();
    row.strong = m_rowStrong;
    row.paper = m_paper.data();
    row.darkness = m_darkness.data();
    row.own = m_own.data();
    row.candidates = candidates;
    row.darkest = pooled;
    kernels::DarknessOfWorkedGroups(row);
    // The ink level near each pixel (for the row's own judgement only) and farther along its
    // row, over the groups' darkest pixels.
    if (judged)
        RunningExtreme<true>(pooled, m_groupCore.data(), forward, backward, groups,
                             std::max(1, m_inkReach / kPool));
    // The far ink over blocks of groups: its window is wide.
    const int blocks = (groups + kBlock - 1) / kBlock;
    static_assert(kBlock == 4, "the blocks' kernel takes groups by fours");
    kernels::MaxOfFours(pooled, groups, m_blockInk.data());
    RunningExtreme<true>(m_blockInk.data(), m_blockFar.data(), forward, backward, blocks,
                         m_farReach / (kPool * kBlock));
    // The ink of the rows above, fading by a fixed step a row: after `m_aboveRows` rows nothing
    // of a row is left, so a band primed with that many rows gives the same bits.
    kernels::FadeInto(m_blockFar.data(), blocks, kShare, m_aboveStep, m_inkAbove.data());
    kernels::FadeInto(m_blockFar.data(), blocks, kShare, m_recentStep, m_inkRecent.data());
}

void TextBinarizer::EstimateNoise(const int* reciprocal) {
    // The paper's grain within a group: how far its darkest pixel lies below its level. Most
    // groups of a row are paper, so the median of that spread, as a share of the paper, is the
    // row's noise; the shares a stroke must reach stay clear of it.
    // The running extremes' scratch is free here; its n ints hold a byte per group. The median
    // is looked for first near that of the row above.
    const int median = kernels::MedianSpreadShare(
        m_max.data(), m_groupLevel.data(), m_groupDark.data(),
        static_cast<int>(m_groupLevel.size()), reciprocal, kNoiseBins,
        reinterpret_cast<std::uint8_t*>(m_forward.data()), m_quietMedians[m_quietNewest]);
    m_rowWeak = std::clamp(median * m_weakNoise / 4, m_weak, std::max(m_weak, m_noisyWeak));
    m_rowStrong = std::clamp(QuietNoise(median) * m_strongNoise / 4, m_strong,
                             std::max(m_strong, m_noisyStrong));
    if (m_showThroughRule && m_paleOnDarkPage) m_rowStrong = std::max(m_rowStrong, m_showStrong);
    // The print in view (kPrintShare): each row worked out leaves its depth, also those handed
    // to Prime, and only the last `m_aboveRows` count.
    m_printNewest = (m_printNewest + 1) % static_cast<int>(m_printDepths.size());
    m_printDepths[m_printNewest] = DeepGroupsOfRow(m_groupLevel.data(), m_groupDark.data(),
                                                   static_cast<int>(m_groupLevel.size()));
    const int print = *std::max_element(m_printDepths.begin(), m_printDepths.end());
    m_printDepth = print;
    m_printNeed = std::max(print * kPrintShare / kShare, kSoftShare);
}

int TextBinarizer::QuietNoise(int median) {
    // Every row that is worked out leaves its median, also those handed to Prime: the last
    // `kQuietRows` of them lie within the context rows of a band.
    static_assert(kQuietRows <= kAboveRows, "the rows that tell the noise are context rows");
    m_quietNewest = (m_quietNewest + 1) % kQuietRows;
    m_quietMedians[m_quietNewest] = median;
    if (!m_quietRule || !m_denseRow) return median;
    return std::min(median, *std::min_element(m_quietMedians.begin(), m_quietMedians.end()));
}

void TextBinarizer::FillPaper() {
    // The paper of every pixel, as EstimatePaper spreads it over the pixels it works out.
    const int n = m_width;
    kernels::PaperOfPixels(m_max.data(), n, m_paper.data());
}

int TextBinarizer::Rise(int boundary, int step, int reach) const {
    // How much darker a run gets within `reach` from the paper just outside it, at its
    // start (`step` 1) or its end (`step` -1).
    const int n = m_width;
    const int outside = m_darkness[std::clamp(boundary - step * reach, 0, n - 1)];
    int inside = 0;
    for (int k = 0; k <= reach; ++k)
        inside = std::max(inside, m_darkness[std::clamp(boundary + step * k, 0, n - 1)]);
    return inside - outside;
}

bool TextBinarizer::SteepAtBothEnds(int start, int end, int deepest) const {
    auto steep = [&](int boundary, int step) {
        return static_cast<long long>(Rise(boundary, step, m_edgeReach)) * kShare >=
               static_cast<long long>(deepest) * kEdgeShare;
    };
    return steep(start, 1) && steep(end - 1, -1);
}

bool TextBinarizer::SteepInside(int start, int end, int deepest) const {
    // Dark print on a wide pale mark (a stamp's ring) makes one run with it, whose ends are the
    // mark's, soft where the row crosses it at a slant. The print stands out of the mark with
    // edges of its own: from the run's darkest pixel the darkness falls steeply on one side and
    // by at least half as much on the other. The step at a fold's crease falls on one side only.
    const int at = static_cast<int>(std::max_element(&m_darkness[start], &m_darkness[end]) -
                                    m_darkness.data());
    const int left = Rise(at, 1, m_steepReach), right = Rise(at, -1, m_steepReach);
    const long long need = static_cast<long long>(deepest) * kEdgeShare;
    return static_cast<long long>(std::max(left, right)) * kShare >= need &&
           2 * static_cast<long long>(std::min(left, right)) * kShare >= need;
}

std::int64_t TextBinarizer::FlatStrokeNeed(int start, int end) const {
    // What a pixel of the run [start, end) must reach when the run is a flat stroke
    // (kFlatCore); the most there is when it is not.
    constexpr std::int64_t kNot = std::numeric_limits<std::int64_t>::max();
    int first = 0, last = -1;
    if (!FlatAcross(start, end, kFlatTop, kFlatLow, &first, &last)) return kNot;
    const std::int64_t top = *std::max_element(&m_own[start], &m_own[end]);
    for (int k = first; k <= last; ++k) {
        // The row above is paper where it was not worked out: its darkness there is older.
        int over = 0;
        for (int j = std::max(0, k - 1); j <= std::min(m_width - 1, k + 1); ++j)
            if (m_workedAbove[j / kPool]) over = std::max(over, m_ownAbove[j]);
        if (static_cast<std::int64_t>(over) * kShare < top * kFlatAbove) return kNot;
    }
    if (UnderDarker(start, end, static_cast<int>(top), kFlatOver)) return kNot;
    return top * kFlatHalf;
}

bool TextBinarizer::EdgeOfPrint(int start, int end, int deepest) const {
    const long long first = Rise(start, 1, m_sharpReach), last = Rise(end - 1, -1, m_sharpReach);
    if (std::min(first, last) * kShare >= static_cast<long long>(deepest) * kBothEdges) return true;
    const int at = static_cast<int>(std::max_element(&m_darkness[start], &m_darkness[end]) -
                                    m_darkness.data());
    const long long steep = std::max({Rise(start, 1, m_steepReach), Rise(end - 1, -1, m_steepReach),
                                      Rise(at, 1, m_steepReach), Rise(at, -1, m_steepReach)});
    return steep * kShare >= static_cast<long long>(m_printDepth) * kPrintEdge;
}

bool TextBinarizer::FlatAcross(int start, int end, int topShare, int lowShare, int* first,
                               int* last) const {
    const std::int64_t top = *std::max_element(&m_own[start], &m_own[end]);
    auto atLeast = [top](int darkness, int share) {
        return static_cast<std::int64_t>(darkness) * kShare >= top * share;
    };
    int from = start, to = end - 1;
    while (!atLeast(m_own[from], topShare)) ++from;
    while (!atLeast(m_own[to], topShare)) --to;
    for (int k = from; k <= to; ++k)
        if (!atLeast(m_own[k], lowShare)) return false;
    if (first) *first = from;
    if (last) *last = to;
    return true;
}

bool TextBinarizer::SteepCore(int start, int end, int deepest) const {
    // The stretch around the run's deepest pixel that is at least half as dark as it, [first,
    // last], and whether it is a stroke's core within the run (above).
    int first = static_cast<int>(std::max_element(&m_darkness[start], &m_darkness[end]) -
                                 m_darkness.data());
    int last = first;
    while (first > start && 2 * m_darkness[first - 1] >= deepest) --first;
    while (last + 1 < end && 2 * m_darkness[last + 1] >= deepest) ++last;
    if (2 * (last - first + 1) > m_closing) return false;
    auto steep = [&](int boundary, int step) {
        return static_cast<long long>(Rise(boundary, step, m_steepReach)) * kShare >=
               static_cast<long long>(deepest) * kEdgeShare;
    };
    return steep(first, 1) && steep(last, -1);
}

inline bool TextBinarizer::AtEdgeOfStrokes(int group) const {
    return m_blockEdge[group / kBlock] > 0 && m_max[group] >= kTopLevel;
}

inline bool TextBinarizer::SoftEdgedStroke(int start, int end, int deepest) const {
    return deepest >= kDarkInk && end - start <= m_closing &&
           AtEdgeOfStrokes((start + end) / 2 / kPool);
}

inline bool TextBinarizer::NearOwnCore(int x, int start, int end, std::int64_t mine) const {
    const int core = *std::max_element(&m_own[std::max(start, x - kOwnCoreReach)],
                                       &m_own[std::min(end, x + kOwnCoreReach + 1)]);
    return mine >= static_cast<std::int64_t>(core) * kOwnCoreShare;
}

inline std::int64_t TextBinarizer::HalfNeed(int group, bool edges) const {
    // Half the ink near the group, the lower share for pale ink, counted for at most what flat
    // white paper lets it count for; beside dark ink on paper cut off at the top, the darkness
    // of a stroke's edge there.
    const int block = group / kBlock;
    if (edges && AtEdgeOfStrokes(group) && m_groupCore[group] >= kDarkInk)
        return static_cast<std::int64_t>(m_blockEdge[block]) * kShare;
    return ShareOfInk(std::min(m_groupCore[group], m_blockInkAtMost[block]), kPaleHalfShare,
                      m_blockHalf[block]) +
           1;
}

void TextBinarizer::Decide(const std::uint8_t* grey, std::uint8_t* bits) {
    const int n = m_width;
    auto set = [bits](int x) { bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7)); };
    // Within a run of ink a pixel is black when its own darkness is more than the half share of
    // the ink near it, and at least the far share of the ink along the row and the above share
    // of the ink of the rows above; all three per group.
    const int groups = (n + kPool - 1) / kPool;
    const bool coreRule = m_coreAboveShare < kShare;
    HalfShares();
    const bool anyEdge = m_anyEdge;
    bool marksCounted = false;
    const std::uint8_t* const worked = m_groupWorked.data();
    for (int i = kernels::FirstNonZero(worked, 0, groups); i < groups;
         i = kernels::FirstNonZero(worked, i + 1, groups)) {
        const int block = i / kBlock;
        // Pale ink above lowers the share only in a row that holds ink of its own nearly as
        // dark: the rows below a soft blotch hold less.
        // Notes below the print are judged against the print above as it fades for them.
        const bool own = 3 * m_blockFar[block] >= 2 * m_inkAbove[block];
        const bool notes = !own && HoldsNotes(i, marksCounted);
        const bool inked = own || notes;
        const int inkAbove = notes ? m_inkRecent[block] : m_inkAbove[block];
        const int atMost = m_blockInkAtMost[block];
        std::int64_t inkedAbove =
            ShareOfInk(std::min(inkAbove, atMost), m_paleAboveShare, m_blockAbove[block]);
        std::int64_t above = inked ? inkedAbove : static_cast<std::int64_t>(inkAbove) * kAboveShare;
        if (anyEdge && AtEdgeOfStrokes(i)) {
            const std::int64_t edge = m_blockEdge[block];
            inkedAbove = std::min(inkedAbove, (edge - kEdgeAboveMargin) * kShare);
            above =
                std::min(above, (edge + (inked ? -kEdgeAboveMargin : kEdgeAboveMargin)) * kShare);
        }
        const std::int64_t half = HalfNeed(i, anyEdge);
        const std::int64_t far = ShareOfInk(m_blockFar[block], kPaleFarShare, kFarShare);
        m_groupNeed[i] = std::max({half, far, above});
        m_groupUnevenNeed[i] = std::max({half * kUnevenHalfShare / kHalfShare, far, above});
        // A wide stroke that goes on from the rows above into a row without ink of its own
        // (HeldFromAbove) asks of the ink above what a row with ink asks.
        if (m_largePrint || m_stemsAsRuns) m_groupHeldNeed[i] = std::max({half, far, inkedAbove});
        // The core of a pale stroke (PaleCore) asks less of the ink above, but only in a row with
        // ink of its own: ink from the back of the sheet keeps the full share.
        if (coreRule)
            m_groupCoreNeed[i] = inked ? std::max({half, far, above * m_coreAboveShare / kShare})
                                       : std::numeric_limits<std::int64_t>::max();
    }
    // The runs of ink, by their start and end, for the rims over the tops of small letters.
    const bool rimRule = m_rimRule;
    int* const rimRuns = m_rimRuns.data();
    int runCount = 0;
    int x = 0;
    while (x < n) {
        if (!worked[x / kPool]) {
            x = kernels::FirstNonZero(worked, x / kPool + 1, groups) * kPool;
            continue;
        }
        if (m_darkness[x] < m_rowWeak) {
            if (grey[x] < m_floor) set(x);
            ++x;
            continue;
        }
        const int start = x;
        int deepest = 0;
        while (x < n && (m_darkness[x] >= m_rowWeak || grey[x] < m_floor)) {
            deepest = std::max(deepest, m_darkness[x]);
            ++x;
        }
        const int end = x;  // the run is [start, end)
        // A run whose core (its pixels at least half as dark as its deepest) is narrower than
        // an edge is a speck or a thin stroke: alone it needs a core about twice as dark as a
        // wider run (specks of dirt are narrow and pale, the dots of i and of full stops narrow
        // and as dark as the print), among darker ink somewhat less; carried on from the rows
        // above it is an upright line, however faint.
        int core = 0;
        for (int k = start; k < end; ++k) core += 2 * m_darkness[k] >= deepest;
        const bool narrow = core <= m_edgeReach;
        const bool upright = narrow && HeldFromAbove(start, end) &&
                             *std::max_element(&m_own[start], &m_own[end]) >= m_rowStrong;
        const bool among = 2 * m_blockFar[(start + end) / 2 / (kPool * kBlock)] >= 3 * deepest;
        const int need =
            narrow ? std::max(among ? m_amongNeed : m_strong * kLoneQuarters / 4, m_rowStrong)
                   : m_rowStrong;
        bool ink = upright || deepest >= need || (narrow && CarriedOn(start, end));
        if (ink && !(anyEdge && SoftEdgedStroke(start, end, deepest))) {
            const int steep =
                std::max(Rise(start, 1, m_steepReach), Rise(end - 1, -1, m_steepReach));
            ink = static_cast<long long>(steep) * kShare >=
                      static_cast<long long>(deepest) * kEdgeShare ||
                  (!narrow && deepest >= kDarkInk && SteepInside(start, end, deepest)) ||
                  SteepCore(start, end, deepest);
        }
        // Paler than the print in view, a run is ink only with a sharp edge (kSharpEdge).
        if (m_sharpRule && ink && deepest < m_printNeed &&
            (core <= kFlatCore * m_edgeReach || m_printNeed <= kSoftShare ||
             !HeldFromAbove(start, end))) {
            const int first = Rise(start, 1, m_sharpReach), last = Rise(end - 1, -1, m_sharpReach);
            auto rises = [deepest](int rise, int share) {
                return static_cast<long long>(rise) * kShare >=
                       static_cast<long long>(deepest) * share;
            };
            ink = rises(std::max(first, last), kSharpEdge) &&
                  (rises(std::min(first, last), kSharpOtherEdge) ||
                   (rises(std::min(first, last), kHeldOtherEdge) && HeldFromAbove(start, end)));
        }
        // Paler than the print in view, but not far paler, a run needs an edge of print.
        if (m_sharpRule && ink && deepest < m_printDepth &&
            static_cast<long long>(deepest) * kShare >=
                static_cast<long long>(m_printDepth) * kFarBelowPrint &&
            !(core >= kRingCore * m_edgeReach && HeldFromAbove(start, end) &&
              FlatAcross(start, end, kAcrossTop, kAcrossLow)))
            ink = EdgeOfPrint(start, end, deepest);
        // An upright line has no rim to trim: its edge lies half way to its own core, however
        // dark the print beside it; in larger print only a faint one (above). A thin run in the
        // smallest print is held to its own core too.
        const bool thinRun = m_thinRunRule && end - start <= kThinRun;
        int own = 0;
        if (upright || thinRun)
            for (int k = start; k < end; ++k) own = std::max(own, m_own[k]);
        const std::int64_t thinNeed = thinRun ? static_cast<std::int64_t>(own) * kThinRunShare : 0;
        const bool line = upright && !m_stemsAsRuns &&
                          !(m_strokeEndRule && UnderDarker(start, end, own, kUnderStrokeEnd));
        const bool faintLine = upright && m_stemsAsRuns && own < kFaintLine &&
                               m_max[(start + end) / 2 / kPool] >= kLightPaper &&
                               !UnderDarker(start, end, own, kOverFaintLine);
        const bool stem = upright && m_stemsAsRuns && !faintLine;
        const int lineHalf = own < kFaintLine  ? m_half
                             : own < kDarkLine ? m_lineHalf
                                               : m_blockHalf[(start + end) / 2 / (kPool * kBlock)];
        // Below the share of the ink above, the core of a pale stroke may still be ink.
        const bool pale = coreRule && ink && !upright;
        // A wide run that goes on from the rows above may ask less of the ink above; whether it
        // does is looked at only for a pixel that needs it.
        const bool mayBeHeld = m_largePrint && ink && !upright && !narrow && core <= m_closing;
        int held = -1;  // not looked at yet
        // A wide flat stroke of a pale colour asks half of its own level (kFlatCore).
        const std::int64_t flatNeed =
            mayBeHeld && core > kFlatCore * m_edgeReach && deepest >= kPaleInk && deepest < kDarkInk
                ? FlatStrokeNeed(start, end)
                : std::numeric_limits<std::int64_t>::max();
        auto heldFromAbove = [&] {
            if (held < 0) held = SteepAtBothEnds(start, end, deepest) && HeldFromAbove(start, end);
            return held == 1;
        };
        // The pixels of the run; the compiler makes the loop twice, so that a run that is not
        // thin pays nothing for the share of its own core.
        auto decidePixels = [&](auto thin) {
            for (int k = start; k < end; ++k) {
                const std::int64_t mine = static_cast<std::int64_t>(m_own[k]) * kShare;
                const int group = k / kPool;
                const bool stroke =
                    ink &&
                    (line        ? mine > static_cast<std::int64_t>(own) * lineHalf
                     : faintLine ? mine >= HalfNeed(group, anyEdge)
                     : stem
                         ? mine >= m_groupHeldNeed[group]
                         : ((mine >= m_groupNeed[group] || (mine >= m_groupUnevenNeed[group] &&
                                                            NearOwnCore(k, start, end, mine))) &&
                            (!thin || mine >= thinNeed)) ||
                               (mayBeHeld && mine >= m_groupHeldNeed[group] && heldFromAbove()) ||
                               (mine >= flatNeed && heldFromAbove()));
                if (stroke || grey[k] < m_floor)
                    set(k);
                else if (pale && mine >= m_groupCoreNeed[k / kPool] && PaleCore(k))
                    set(k);
            }
        };
        if (thinRun)
            decidePixels(std::true_type{});
        else
            decidePixels(std::false_type{});
        if (rimRule && ink) {
            rimRuns[runCount++] = start;
            rimRuns[runCount++] = end;
        }
    }
    if (rimRule) {
        m_rimRunCount = runCount;
        ClearTopRims(bits);
    }
}

TextBinarizer::TopsOfRow TextBinarizer::NoteTops(const std::uint8_t* bits) {
    // The candidates of the row above tell what of it may be ink.
    const int n = m_width;
    const std::uint8_t* const above = &m_above[static_cast<std::size_t>(m_newest) * n];
    const int* const own = m_own.data();
    int* const tops = m_rimTops.data();
    int* const black = m_rimBlack.data();
    int* const stems = m_rimStems.data();
    TopsOfRow row;
    for (int r = 0; r < m_rimRunCount; r += 2) {
        const int start = m_rimRuns[r], end = m_rimRuns[r + 1];
        int stem = std::numeric_limits<int>::min();
        unsigned left = start > 0 ? above[start - 1] : 0;
        for (int k = start; k < end; ++k) {
            const unsigned here = above[k], right = k + 1 < n ? above[k + 1] : 0;
            if ((left | here | right) != 0) {
                stem = std::max(stem, own[k]);
                ++row.stemPixels;
            } else {
                tops[row.tops++] = own[k];
                if ((bits[k >> 3] >> (7 - (k & 7))) & 1) black[row.black++] = k;
            }
            left = here;
        }
        if (stem != std::numeric_limits<int>::min()) stems[row.stemRuns++] = stem;
    }
    return row;
}

void TextBinarizer::ClearTopRims(std::uint8_t* bits) {
    const TopsOfRow row = NoteTops(bits);
    if (row.tops < kRimPixels || row.stemPixels < kRimStems || 2 * row.tops < row.stemPixels)
        return;
    const auto top = m_rimTops.begin() + row.tops * kRimPercentile / 100;
    std::nth_element(m_rimTops.begin(), top, m_rimTops.begin() + row.tops);
    const auto stem = m_rimStems.begin() + row.stemRuns / 2;
    std::nth_element(m_rimStems.begin(), stem, m_rimStems.begin() + row.stemRuns);
    if (100 * static_cast<std::int64_t>(*top) >= static_cast<std::int64_t>(kRimShare) * *stem)
        return;
    for (int i = 0; i < row.black; ++i) {
        const int x = m_rimBlack[i];
        bits[x >> 3] &= static_cast<std::uint8_t>(~(0x80u >> (x & 7)));
    }
}

void TextBinarizer::HalfShares() {
    m_anyEdge = false;
    const int blocks = static_cast<int>(m_blockHalf.size());
    const int whiteHalf = m_half + (kWhiteHalfShare - m_half) * m_whiteWeight / 100;
    if (whiteHalf >= m_half) {
        std::fill(m_blockHalf.begin(), m_blockHalf.end(), m_half);
        std::fill(m_blockAbove.begin(), m_blockAbove.end(), m_aboveShare);
        std::fill(m_blockInkAtMost.begin(), m_blockInkAtMost.end(), kShare);
        return;
    }
    const int groups = static_cast<int>(m_groupLevel.size());
    const std::uint8_t* const worked = m_groupWorked.data();
    if (std::find(worked, worked + groups, 1) == worked + groups) return;
    // How many groups before each block are paper (the low half of a count) and how many of
    // those are flat white (the high half): a row has fewer than 2^16 groups.
    int* const before = m_countsBefore.data();
    static_assert(kBlock == 4, "the kernel counts blocks of four groups");
    kernels::PaperBeforeBlocks(m_groupLevel.data(), m_groupDark.data(), groups, kPaperLevel,
                               kTopLevel, before);
    // Only the blocks with groups to work out need their shares. Flat white paper asks the share
    // of the ink above of the larger scale too, however near the scale is to the smaller one.
    const int whiteAbove = std::min(m_aboveShare, kLargeAboveShare);
    for (int b = 0; b < blocks; ++b) {
        const int first = b * kBlock;
        std::uint32_t four = 0;
        if (first + kBlock <= groups)
            std::memcpy(&four, worked + first, sizeof four);
        else
            for (int i = first; i < groups; ++i) four |= worked[i];
        if (four == 0) continue;
        const int near =
            before[std::min(blocks, b + m_whiteReach + 1)] - before[std::max(0, b - m_whiteReach)];
        const int share = static_cast<int>(
            (static_cast<std::int64_t>(near >> 16) * m_perPaper[near & 0xFFFF]) >> 16);
        const int weight =
            std::clamp((share - kSomeWhite) * kShare / (kMostWhite - kSomeWhite), 0, kShare);
        m_blockHalf[b] = m_half - (m_half - whiteHalf) * weight / kShare;
        m_blockAbove[b] =
            m_aboveShare - (m_aboveShare - whiteAbove) * weight / kShare * m_whiteWeight / 100;
        m_blockEdge[b] = EdgeOfStrokes(b, near, share);
        m_anyEdge = m_anyEdge || m_blockEdge[b] > 0;
        m_blockInkAtMost[b] = m_largePrint ? kShare - (kShare - kWhiteInkAtMost) * weight / kShare *
                                                          m_whiteWeight / 100
                                           : kShare;
    }
}

int TextBinarizer::EdgeOfStrokes(int block, int near, int share) const {
    // `near`: the counts of HalfShares over the block's window, `share` its flat white share.
    if (m_whiteWeight < 100 || share < kEdgeSomeWhite) return 0;
    const int blocks = static_cast<int>(m_blockHalf.size());
    const int groups =
        (std::min(blocks, block + m_whiteReach + 1) - std::max(0, block - m_whiteReach)) * kBlock;
    if ((near & 0xFFFF) * kShare < kEdgePaperShare * groups) return 0;
    const int whiter = std::min(share, kEdgeMostWhite) - kEdgeSomeWhite;
    return kEdgeAtSomeWhite -
           (kEdgeAtSomeWhite - kEdgeAtMostWhite) * whiter / (kEdgeMostWhite - kEdgeSomeWhite);
}

bool TextBinarizer::FarBelowPrint(int x) const {
    // More than `m_groundRows` rows below the last row of print on paper, at `x` or as a whole.
    return m_row - std::max(m_paperRow[x], m_lastPrintRow) > m_groundRows;
}

void TextBinarizer::DecideReverse(const std::uint8_t* grey, std::uint8_t* bits) {
    // Within a row of print on paper the ink covers a small share of the pixels near any one;
    // on a dark ground it is the ground that covers most of them. There the light print is taken
    // for the text and set black on white, and nothing of the ground is kept.
    const int n = m_width;
    // A title in white on a band takes up part of a row that the band fills; a bold heading in
    // black stands on a row that is paper for the most part. The row as a whole tells which.
    // The groups' levels tell it well enough.
    const int groups = (n + kPool - 1) / kPool;
    const int* const level = m_groupLevel.data();
    int rowLow = 0, rowHigh = 0;
    kernels::RangeOf(level, groups, &rowLow, &rowHigh);
    // Light print must stand out from its ground by a clear share; a row whose groups do not
    // differ by that much (plain paper, even, or grey) holds none.
    if ((rowHigh - rowLow) * kShare < rowHigh * kReverseContrast) return;
    // Below the middle: twice the level below their sum, that is below half of it rounded up.
    const int below = kernels::CountBelow(level, groups, (rowLow + rowHigh + 1) / 2);
    if (below * 2 < groups) {
        m_lastPrintRow = m_row;  // a row of print on paper
        return;
    }
    // A pixel is at the ground's level only when it lies below its paper by half a clear
    // contrast, a share of the lightest level around, which is no darker than the pixel itself:
    // so by at least half that share of its own level. Where too few pixels near any one come
    // that far below, no stretch of the row can be ground, and the row leaves nothing to keep.
    // A row of wide even areas, light and dark side by side, has its paper at the level of each
    // area and few such pixels, all near the steps between them: the groups that may hold any
    // tell it, before the pixels are looked at. The shortest window is the one at the row's end.
    const int wide = m_groundReach;
    const int may =
        kernels::CountMayBeFarBelow(m_max.data(), m_groupDark.data(), groups, kReverseContrast);
    const int shortest = std::min(n, wide + 1);
    if (static_cast<std::int64_t>(may) * kPool * kShare <
        static_cast<std::int64_t>(kGroundKeepShare) * shortest)
        return;
    FillPaper();
    kernels::CountFarBelow(m_paper.data(), m_smooth.data(), n, kReverseContrast, m_dark.data());
    kernels::WindowShares(m_dark.data(), n, wide, m_forward.data());
    if (!kernels::AnyAtLeast(m_forward.data(), n, kGroundKeepShare)) return;
    EstimateGround();
    // The lightest and darkest over a wide stretch; a pixel is at the ground's level when it is
    // below its paper (what the closing made of the row) by half the contrast there.
    // The opening's minimum already holds the darkest within the closing: the rest of the reach
    // is taken over that.
    if (wide >= m_closing)
        RunningExtreme<false>(m_low, m_low, m_forward, m_backward, wide - m_closing);
    else
        RunningExtreme<false>(m_smooth, m_low, m_forward, m_backward, wide);
    RunningExtreme<true>(m_smooth, m_high, m_forward, m_backward, wide);
    m_dark[0] = 0;
    for (int x = 0; x < n; ++x) {
        const int contrast = m_high[x] - m_low[x];
        const bool clear = contrast * kShare >= m_high[x] * kReverseContrast;
        m_dark[x + 1] = m_dark[x] + (clear && 2 * (m_paper[x] - m_smooth[x]) >= contrast);
    }
    // The ground is what fills the surroundings: shares are taken over a wide stretch. A stretch
    // of the row where the ground holds some of the pixels is dark ground as a whole when the
    // ground holds most of them somewhere in it (or did just above), so that the letters of one
    // title all come out alike.
    kernels::WindowShares(m_dark.data(), n, wide, m_forward.data());
    auto share = [&](int x) { return m_forward[x]; };
    // Light print: lighter than its ground by half the contrast around and by a clear share.
    auto light = [&](int x) {
        const int lighter = 4 * grey[x] - m_open[x];
        return 2 * lighter >= m_high[x] - m_low[x] &&
               lighter * kShare >= m_high[x] * kReverseContrast;
    };
    int x = 0;
    while (x < n) {
        if (share(x) < kGroundKeepShare) {
            m_paperRow[x] = m_row;
            ++x;
            continue;
        }
        const int start = x;
        bool ground = false;
        for (; x < n; ++x) {
            const int s = share(x);
            if (s < kGroundKeepShare) break;
            const bool held = m_row - m_lastDark[x] <= m_reverseRows;
            // A solid bar is dark all over too; a ground holds light print where it is darkest.
            // The letters of a bold line of print, run together along their foot, fill a row or
            // two as a ground would; a band's ground goes on for more rows than that.
            ground = ground || ((s >= kGroundShare || held) && light(x) && FarBelowPrint(x));
            if (s >= kGroundShare) m_lastDark[x] = m_row;
        }
        if (!ground) continue;
        for (int k = start; k < x; ++k) {
            const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (k & 7));
            if (light(k))
                bits[k >> 3] |= bit;
            else
                bits[k >> 3] &= static_cast<std::uint8_t>(~bit);
        }
    }
}

bool TextBinarizer::HoldsNotes(int group, bool& marksCounted) {
    const int block = group / kBlock;
    if (!m_trailRule || 3 * m_blockFar[block] < 2 * m_inkRecent[block]) return false;
    const int groups = static_cast<int>(m_groupActive.size());
    if (!marksCounted) {
        for (int i = 0; i < groups; ++i)
            m_marksBefore[i + 1] = m_marksBefore[i] + (m_groupActive[i] != 0);
        marksCounted = true;
    }
    const int first = std::max(0, group - m_notesReach);
    const int last = std::min(groups, group + m_notesReach + 1);
    return m_marksBefore[last] - m_marksBefore[first] >= kNotesMarks;
}

bool TextBinarizer::UnderDarker(int start, int end, int own, int share) const {
    // The row above is paper where it was not worked out: its darkness there is older.
    int over = 0;
    for (int k = std::max(0, start - 1); k < std::min(m_width, end + 1); ++k)
        if (m_workedAbove[k / kPool]) over = std::max(over, m_ownAbove[k]);
    return static_cast<std::int64_t>(over) * kShare > static_cast<std::int64_t>(own) * share;
}

bool TextBinarizer::PaleCore(int x) const {
    const int n = m_width;
    const std::int64_t own = m_own[x];
    const int nearest = *std::max_element(&m_own[std::max(0, x - kCoreReach)],
                                          &m_own[std::min(n, x + kCoreReach + 1)]);
    if (own * kShare < static_cast<std::int64_t>(nearest) * m_coreShare) return false;
    // The row above is paper where it was not worked out: its darkness there is older.
    auto above = [&](int at) { return m_workedAbove[at / kPool] ? m_ownAbove[at] : 0; };
    const int over = std::max({above(std::max(0, x - 1)), above(x), above(std::min(n - 1, x + 1))});
    return static_cast<std::int64_t>(over) * kShare <= own * kUnderDarker;
}

bool TextBinarizer::OnTrail(int start, int end) const {
    if (!m_trailRule || m_trailSeen < kTrailRows) return false;
    const int far = m_blockFar[(start + end) / 2 / (kPool * kBlock)];
    if (4 * far < kTrailFarQuarters * m_rowStrong) return false;
    const int n = m_width, groups = static_cast<int>(m_groupLevel.size());
    int from = start, to = end;
    for (int r = 0; r < kTrailRows; ++r) {
        const int slot = (m_trailNewest + kTrailRows - r) % kTrailRows;
        const int* const dark = m_trailDarkness[slot].data();
        const std::uint8_t* const worked = &m_trailWorked[static_cast<std::size_t>(slot) * groups];
        const int mark = m_trailMark[slot];
        // Groups that were not worked out in that row were paper; their darkness is older.
        auto marked = [&](int x) { return worked[x / kPool] && dark[x] >= mark; };
        int first = std::max(0, from - 1), last = std::min(n, to + 1) - 1;
        while (first <= last && !marked(first)) ++first;
        if (first > last) return false;
        while (!marked(last)) --last;
        from = first;
        to = last + 1;
    }
    return true;
}

bool TextBinarizer::CarriedOn(int start, int end) {
    if (!OnTrail(start, end)) return false;
    ++m_carried;
    return true;
}

void TextBinarizer::FaintRims(const std::uint8_t* grey, std::uint8_t* bits) const {
    // Stretches of pixels below the weak share but at least the rim's share dark, within groups
    // worked out, that touch a pixel the runs of ink of the row above made black; runs of ink
    // lie between them. Only in a row where this row or the one above carried a faint stroke on
    // (CarriedOn), and there only beside those black pixels.
    if (m_carried == 0 && m_carriedAbove == 0) return;
    const int n = m_width;
    const int rim = (m_rowWeak * kTrailQuarters + 3) / 4, weak = m_rowWeak;
    auto faint = [&](int x) {
        const int d = m_darkness[x];
        return d >= rim && d < weak && m_groupWorked[x / kPool] && grey[x] >= m_floor;
    };
    auto need = [&](int x) {
        return static_cast<std::int64_t>(m_own[x]) * kShare >= m_groupNeed[x / kPool];
    };
    const std::uint8_t* const above = m_trailKept.data();
    auto kept = [&](int x) { return (above[x >> 3] >> (7 - (x & 7))) & 1; };
    const int bytes = static_cast<int>(m_trailKept.size());
    int done = 0;  // the pixels before it are judged
    for (int b = 0; b < bytes; ++b) {
        if (above[b] == 0) continue;
        for (int k = 8 * b; k < std::min(n, 8 * b + 8); ++k) {
            if (!kept(k)) continue;
            for (int x = std::max(done, k - 1); x <= std::min(n - 1, k + 1); ++x) {
                if (!faint(x)) continue;
                int first = x, last = x + 1;  // the stretch of faint pixels, [first, last)
                while (first > done && faint(first - 1)) --first;
                while (last < n && faint(last)) ++last;
                done = last;
                x = last;
                bool any = false;  // some pixel as dark as a run of ink asks
                for (int i = first; i < last && !any; ++i) any = need(i);
                if (!any || last - first > m_edgeReach + 1 || !OnTrail(first, last)) continue;
                for (int i = first; i < last; ++i)
                    if (need(i)) bits[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
            }
            done = std::max(done, std::min(n, k + 2));
        }
    }
}

void TextBinarizer::FollowTrail(const std::uint8_t* grey, std::uint8_t* bits) {
    // The faint rims of this row go on from the runs of ink of the row above, not from its rims:
    // what a row hands on is worked out from its context alone (Prime).
    if (m_trailRule) std::copy(bits, bits + m_trailHere.size(), m_trailHere.begin());
    if (m_trailRule && m_trailSeen >= kTrailRows) FaintRims(grey, bits);
    KeepTrail();
}

void TextBinarizer::KeepTrail() {
    // The darkness of this row, which groups of it were worked out, how dark a pixel must be to
    // carry a faint stroke on and which pixels its runs of ink made black (`m_trailHere`), for the
    // rows below. Rows judged at a larger scale keep nothing, and the rows below start their
    // trails afresh.
    if (!m_trailRule) {
        m_trailSeen = m_carried = m_carriedAbove = 0;
        return;
    }
    const int groups = static_cast<int>(m_groupLevel.size());
    m_trailNewest = (m_trailNewest + 1) % kTrailRows;
    // The next row writes its darkness where it works out a group, over what an older row left.
    std::swap(m_darkness, m_trailDarkness[m_trailNewest]);
    std::copy(m_groupWorked.begin(), m_groupWorked.end(),
              m_trailWorked.begin() + static_cast<std::ptrdiff_t>(m_trailNewest) * groups);
    m_trailMark[m_trailNewest] = m_rowWeak * kTrailQuarters / 4;
    std::swap(m_trailKept, m_trailHere);
    m_carriedAbove = m_carried;
    m_carried = 0;
    m_trailSeen = std::min(kTrailRows, m_trailSeen + 1);
}

void TextBinarizer::KeepRowAbove() {
    // The own darkness of the row just judged, and which of its groups were worked out, become
    // those of the row above; the next row writes its own over what the one before held.
    std::swap(m_own, m_ownAbove);
    std::swap(m_groupWorked, m_workedAbove);
}

bool TextBinarizer::HeldFromAbove(int start, int end) const {
    // Every one of the rows above has something that may be ink at the run or beside it.
    if (m_seen < m_context) return false;
    const int from = std::max(0, start - 1), to = std::min(m_width, end + 1);
    for (int r = 0; r < m_context; ++r) {
        const int slot = (m_newest + m_contextSlots + 1 - r) % (m_contextSlots + 1);
        const std::uint8_t* row = &m_above[static_cast<std::size_t>(slot) * m_width];
        if (std::find(row + from, row + to, 1) == row + to) return false;
    }
    return true;
}

std::uint8_t* TextBinarizer::Candidates() {
    // The slot after the newest row holds the oldest one, which no longer counts.
    const int slot = (m_newest + 1) % (m_contextSlots + 1);
    return &m_above[static_cast<std::size_t>(slot) * m_width];
}

void TextBinarizer::Remember() {
    ++m_row;
    m_newest = (m_newest + 1) % (m_contextSlots + 1);
    m_seen = std::min(m_contextSlots, m_seen + 1);
}

void TextBinarizer::EstimateGround() {
    // An opening (minimum, then maximum) fills every light feature narrower than its window:
    // the ground under light print, and the paper only where it spans more than print does.
    RunningExtreme<false>(m_smooth, m_low, m_forward, m_backward, m_closing);
    RunningExtreme<true>(m_low, m_open, m_forward, m_backward, m_closing);
}

void TextBinarizer::DecideLong(std::uint8_t* bits) {
    // The closing takes a rule longer than its window (the lines of a form or table, a long
    // underline) for paper. Against the lightest paper of the whole row such a rule is dark, and
    // unlike a stain or a shadow it starts and ends steeply.
    const int n = m_width;
    const int groups = (n + kPool - 1) / kPool;
    int lightest = 0, row = 0;
    kernels::RangeOf(m_max.data(), groups, &lightest, &row);
    if (row < 4 * 16) {
        std::fill(m_ruleRows.begin(), m_ruleRows.end(), 0);
        return;
    }
    const std::int64_t perRow = (std::int64_t{kShare} << 32) / row;
    auto darkness = [&](int x) {
        return static_cast<int>((static_cast<std::int64_t>(row - m_smooth[x]) * perRow) >> 32);
    };
    // Pixels from a tenth to nine tenths of the level inside, walking from the run's boundary
    // outwards and inwards; a run that reaches the row's end has no edge there.
    auto ramp = [&](int boundary, int step, int inner) {
        int out = boundary, in = boundary;
        while (out >= 0 && out < n && darkness(out) * 10 > inner) out -= step;
        if (out < 0 || out >= n) return n;
        while (in >= 0 && in < n && darkness(in) * 10 < inner * 9) in += step;
        return std::abs(in - out);
    };
    // Darkness of at least the rule's share is a grey level at most `dark`.
    auto share = [perRow](int d) { return static_cast<int>((d * perRow) >> 32); };
    int below = static_cast<int>(((std::int64_t{kRuleShare} << 32) + perRow - 1) / perRow);
    while (below > 0 && share(below - 1) >= kRuleShare) --below;
    while (share(below) < kRuleShare) ++below;
    const int dark = row - below;
    // A rule is a line: a group that has held a pixel that dark for many rows on end lies in a
    // blotch or a bar, left to the local judgement.
    std::uint8_t* const rows = m_ruleRows.data();
    kernels::CountRowsAtMost(m_groupDark.data(), groups, dark, rows);
    // A run longer than the closing holds this many whole groups that are dark all over, so
    // none of whose levels is lighter than `dark`.
    const int needed = (2 * m_closing + 1 - 2 * (kPool - 1)) / kPool;
    if (needed > 0 && !kernels::HasRunAtMost(m_groupLevel.data(), groups, dark, needed)) return;
    int x = 0;
    while (x < n) {
        if (m_groupDark[x / kPool] > dark) {
            x = kernels::FirstAtMost(m_groupDark.data(), x / kPool + 1, groups, dark) * kPool;
            continue;
        }
        if (m_smooth[x] > dark) {
            ++x;
            continue;
        }
        const int start = x;
        x = kernels::FirstAbove(m_smooth.data(), x, n, dark);
        const int end = x;
        if (end - start <= 2 * m_closing) continue;  // short runs are the local judgement's
        // The level of the rule is that of its middle part, with whatever crosses it left out.
        const int inner = darkness(start + (end - start) / 2);
        if (ramp(start, 1, inner) > 2 * m_edgeReach || ramp(end - 1, -1, inner) > 2 * m_edgeReach)
            continue;
        kernels::SetBitsOfGroupsAtMost(rows, m_ruleThickness, start, end, bits);
    }
}

void TextBinarizer::MarkWideStrokeRow() {
    // What of the row is dark against the row's lightest paper, as the closing leaves it; kept
    // for the rows below, which look back on it only where they find a stretch to judge.
    const int groups = static_cast<int>(m_groupLevel.size());
    int low = 0, high = 0;
    kernels::RangeOf(m_groupPaper.data(), groups, &low, &high);
    m_strokeHigh = high;
    m_strokeBound =
        static_cast<int>(static_cast<std::int64_t>(high) * (kShare - kWideStrokeShare) / kShare);
    m_strokeTaken = low <= m_strokeBound;
}

void TextBinarizer::KeepWideStrokeRow() {
    const int groups = static_cast<int>(m_groupLevel.size());
    m_strokeNewest = (m_strokeNewest + 1) % m_strokeSlots;
    std::memcpy(&m_strokeLevels[static_cast<std::size_t>(m_strokeNewest) * groups],
                m_groupLevel.data(), groups * sizeof(int));
    m_strokeBounds[m_strokeNewest] = m_strokeBound;
    m_strokeSeen = std::min(m_strokeSlots, m_strokeSeen + 1);
}

void TextBinarizer::WideInRowAbove(int r, int from, int to, std::uint8_t* wide) const {
    // `wide[i - from]` for the groups of [from, to): whether group i lay in a stretch of at least
    // the width that print never has of dark groups, `r` rows above this one.
    const int groups = static_cast<int>(m_groupLevel.size());
    const int slot = (m_strokeNewest + m_strokeSlots - r) % m_strokeSlots;
    const int* const level = &m_strokeLevels[static_cast<std::size_t>(slot) * groups];
    const int bound = m_strokeBounds[slot];
    auto dark = [&](int k) { return level[k] <= bound; };
    const int width = 2 * std::max(1, m_closing / (2 * kPool)) + 1;
    std::fill(wide, wide + (to - from), 0);
    int i = std::max(0, from - width);
    const int end = std::min(groups, to + width);
    while (i < end) {
        if (!dark(i)) {
            ++i;
            continue;
        }
        const int first = i;
        while (i < groups && dark(i)) ++i;
        if (i - first < width) continue;
        for (int k = std::max(first, from); k < std::min(i, to); ++k) wide[k - from] = 1;
    }
}

bool TextBinarizer::WideAt(int r, int group) const {
    // Whether `group` lay in such a stretch `r` rows above this one.
    const int groups = static_cast<int>(m_groupLevel.size());
    const int slot = (m_strokeNewest + m_strokeSlots - r) % m_strokeSlots;
    const int* const level = &m_strokeLevels[static_cast<std::size_t>(slot) * groups];
    const int bound = m_strokeBounds[slot];
    const int width = 2 * std::max(1, m_closing / (2 * kPool)) + 1;
    if (level[group] > bound) return false;
    int first = group, last = group + 1;
    while (first > 0 && last - first < width && level[first - 1] <= bound) --first;
    while (last < groups && last - first < width && level[last] <= bound) ++last;
    return last - first >= width;
}

bool TextBinarizer::WideBeside(int from, int to) {
    // Some group of [from, to) lay in a wide dark stretch in one of the rows above.
    const int groups = static_cast<int>(m_groupLevel.size());
    from = std::max(0, from);
    to = std::min(groups, to);
    if (from >= to) return false;
    const int rows = std::min(m_closing, m_strokeSeen);
    std::uint8_t* const wide = m_strokeScratch.data();
    for (int r = 0; r < rows; ++r) {
        WideInRowAbove(r, from, to, wide);
        if (std::find(wide, wide + (to - from), 1) != wide + (to - from)) return true;
    }
    return false;
}

bool TextBinarizer::WideStrokeOld(int group) {
    // All of the rows above, as far up as the closing is wide, had `group` in a wide dark
    // stretch (or were not seen). A group found so in the row above, in a stretch again in this
    // one, is so again: the answer is kept for the row below.
    const std::int64_t row = m_row;
    bool old = m_strokeOldAt[group] == row - 1 && m_strokeOldReach == m_closing;
    if (!old) {
        int r = 0;
        while (r < std::min(m_closing, m_strokeSeen) && WideAt(r, group)) ++r;
        old = r == std::min(m_closing, m_strokeSeen);
    }
    if (old) m_strokeOldAt[group] = row;
    return old;
}

bool TextBinarizer::WideStrokeYoung(int first, int last) {
    // Every group of the stretch was out of any wide dark stretch in one of the rows above, as
    // far up as the closing is wide; where fewer rows were seen, it may be older.
    if (m_strokeSeen < m_closing) return false;
    const int length = last - first;
    std::uint8_t* const wide = m_strokeScratch.data();
    std::uint8_t* const young = wide + length;
    std::fill(young, young + length, 0);
    int left = length;
    for (int r = 0; r < m_closing && left > 0; ++r) {
        WideInRowAbove(r, first, last, wide);
        for (int k = 0; k < length; ++k)
            if (!wide[k] && !young[k]) {
                young[k] = 1;
                --left;
            }
    }
    for (int k = 0; k < length; ++k)
        if (!young[k]) m_strokeOldAt[first + k] = m_row;
    return left == 0;
}

int TextBinarizer::WideStrokeEnd(int from, int step, int group) const {
    // The last pixel on from `from` that lies half way or more from the paper to the stroke.
    const int n = m_width, half = (m_strokeHigh + m_groupPaper[group]) / 2;
    int x = from;
    while (x + step >= 0 && x + step < n && m_smooth[x + step] <= half) x += step;
    return x;
}

int TextBinarizer::WideStrokeLevel(int first, int last) const {
    // The level of the stretch [first, last) without the print on it: the lowest that a closing
    // as wide as print never is leaves of it. The closing of the paper estimate, far wider,
    // would shave the bottom of a soft, round dip and make its sides look steep.
    const int groups = static_cast<int>(m_groupLevel.size());
    const int wide = std::max(1, m_closing / (2 * kPool));
    int level = std::numeric_limits<int>::max();
    for (int i = first; i < last; ++i) {
        const int* const from = &m_groupLevel[std::max(0, i - wide)];
        const int* const to = &m_groupLevel[std::min(groups, i + wide + 1)];
        level = std::min(level, *std::max_element(from, to));
    }
    return level;
}

bool TextBinarizer::SteepStrokeEnd(int end, int step, int level) const {
    // From a tenth to nine tenths of the stroke's depth below its paper (down to `level`, what
    // the closing leaves of it), walking out of the stroke and into it, within
    // `kWideStrokeRamp` edge reaches; an end at the row's end has no edge.
    const int n = m_width, paper = m_strokeHigh, depth = paper - level;
    const int ramp = kWideStrokeRamp * m_edgeReach;
    int out = end, in = end;
    while (out >= 0 && out < n && (paper - m_smooth[out]) * 10 > depth) {
        out -= step;
        if (std::abs(end - out) > ramp) return false;
    }
    if (out < 0 || out >= n) return false;
    while (in >= 0 && in < n && (paper - m_smooth[in]) * 10 < depth * 9) {
        in += step;
        if (std::abs(in - out) > ramp) return false;
    }
    return true;
}

bool TextBinarizer::SteepTop(int first, int last, int level) const {
    // Up each group of the stretch [first, last) through the rows above, as far up as the
    // closing is wide, to the first row less than nine tenths of the stroke's depth dark and on
    // to the first within a tenth of its paper. A group that stays dark all the way up has no
    // top edge there (the shadow of a fold beside the print that a row's stretch takes in): it
    // counts as soft.
    const int groups = static_cast<int>(m_groupLevel.size());
    const int paper = m_strokeHigh, depth = paper - level;
    if (depth <= 0) return false;
    const int rows = std::min(m_closing, m_strokeSeen);
    const std::int64_t softAtMost =
        static_cast<std::int64_t>(kShare - kSteepTopShare) * (last - first) / kShare;
    int soft = 0;
    for (int i = first; i < last; ++i) {
        auto dark = [&](int r) {
            const int slot = (m_strokeNewest + m_strokeSlots - r) % m_strokeSlots;
            return paper - m_strokeLevels[static_cast<std::size_t>(slot) * groups + i];
        };
        int r = 0;
        while (r < rows && dark(r) * 10 >= depth * 9) ++r;
        const int inside = r;
        while (r < rows && dark(r) * 10 > depth) ++r;
        if (r == rows || r - inside >= m_edgeReach) {
            if (++soft > softAtMost) return false;
        }
    }
    return true;
}

void TextBinarizer::DecideWideStrokes(std::uint8_t* bits) {
    if (m_strokeTaken) {
        const int n = m_width, groups = static_cast<int>(m_groupLevel.size());
        const int reach = std::max(1, m_closing / kPool);
        const int bound = m_strokeBound;
        int i = 0;
        while (i < groups) {
            if (m_groupPaper[i] > bound || m_groupLevel[i] > bound) {
                ++i;
                continue;
            }
            // The stretch of dark groups around what the closing took for paper.
            int first = i;
            while (first > 0 && m_groupLevel[first - 1] <= bound) --first;
            while (i < groups && m_groupLevel[i] <= bound) ++i;
            const int last = i;  // [first, last)
            // A stretch that reaches the row's end has no edge there; inside a blotch or a
            // picture the groups are old, and a few of them tell it.
            if (first == 0 || last == groups || WideStrokeOld(first) ||
                WideStrokeOld((first + last) / 2) || WideStrokeOld(last - 1))
                continue;
            const int x0 = first * kPool, x1 = std::min(n, last * kPool);
            const int start = WideStrokeEnd(x0, -1, first);
            const int end = WideStrokeEnd(x1 - 1, 1, last - 1);
            const int level = WideStrokeLevel(first, last);
            if (!SteepStrokeEnd(start, 1, level) || !SteepStrokeEnd(end, -1, level)) continue;
            if ((!WideBeside(first - reach, first) || !WideBeside(last, last + reach)) &&
                !SteepTop(first, last, level))
                continue;
            if (!WideStrokeYoung(first, last)) continue;
            for (int x = start; x <= end; ++x) {
                const int group = std::clamp(x / kPool, first, last - 1);
                if (2 * m_smooth[x] <= m_strokeHigh + m_groupPaper[group])
                    bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
            }
        }
    }
    m_strokeOldReach = m_closing;
}

void TextBinarizer::Row(const std::uint8_t* grey, std::uint8_t* bits) {
    if (m_width <= 0) return;
    std::memset(bits, 0, (m_width + 7) / 8);
    Smooth(grey);
    if (m_findScale) FollowScale();
    EstimatePaper(grey, true);
    Decide(grey, bits);
    FollowTrail(grey, bits);
    KeepRowAbove();
    DecideLong(bits);
    MarkWideStrokeRow();
    DecideWideStrokes(bits);
    KeepWideStrokeRow();
    DecideReverse(grey, bits);
    Remember();
}

void TextBinarizer::Prime(const std::uint8_t* grey, int later) {
    if (m_width <= 0) return;
    // Of a row above, the rows below keep only their context: the scale of the print, the ink it
    // held (for the ink above, the candidates of the rows above and the pale cores under it), how
    // long a rule has run down and where the ground under light print was dark. Its own bits are
    // never needed, so it is not judged (but for the faint rims of the smaller scale, below); a
    // rule needs more than `m_ruleThickness` rows on end to be too thick, and a dark ground holds
    // for `m_reverseRows`, so the rows above those leave nothing of either.
    Smooth(grey);
    if (m_findScale) FollowScale();
    const bool judged = m_trailRule && later == 0;
    EstimatePaper(grey, judged);
    MarkWideStrokeRow();
    KeepWideStrokeRow();
    // The faint rims of the first row go on from the runs of ink of the row just above it, and
    // the row above carries its faint strokes on: that one row is judged.
    if (m_trailRule) {
        std::fill(m_trailHere.begin(), m_trailHere.end(), 0);
        if (judged) Decide(grey, m_trailHere.data());
    }
    KeepTrail();
    KeepRowAbove();
    const bool rules = later < m_ruleThickness, ground = later < m_reverseRows + m_groundRows;
    if (rules || ground) {
        std::uint8_t* const bits = m_scratch.data();
        if (rules) DecideLong(bits);
        if (ground) DecideReverse(grey, bits);
    }
    Remember();
}

void TextBinarizer::PrimeScale(const std::uint8_t* grey) {
    if (m_width <= 0 || !m_findScale) return;
    // The scale is measured on the groups alone.
    if (m_width == 1)
        Smooth(grey);
    else
        kernels::GroupsOfRow(grey, m_width, m_groupLevel.data(), m_groupDark.data());
    MeasureScale();
}

}  // namespace qx::imaging
