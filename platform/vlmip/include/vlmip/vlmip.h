#pragma once
// vlmip.dll: the image-processing library of the driver and the virtual scanner.
//
// Every entry is a plain C function with the caller cleaning the stack (cdecl). Images travel as
// IMGINFO records, destination first, source second; the two may describe one buffer (in-place
// work), each with its own line pitch. Unless an entry says otherwise it returns 0 for success and
// non-zero for failure, and leaves the reason for IpGetLastError.
//
// Conventions of the pixels:
// - grey 0 is black, 255 white; colour samples are red, green, blue;
// - in 1-bit images the leftmost pixel is the top bit of a byte and 1 is black, unless an entry
//   notes otherwise;
// - the scanner's background behind the sheet is dark.
//
// Parameter records begin with their own size in bytes. A record whose size word is smaller than
// the record below, a null record, a null buffer, or a depth the entry does not take gives the
// entry's error result and changes nothing. A "handle" word holds the library's state between the
// calls of one page; 0 means none. The library creates it when it needs one, so the create entries
// may be skipped, and a release entry may be called without a handle or twice.
//
// The records are laid out for the 32-bit modules; on other word sizes they only serve as types.

#include <cstdint>

#include <common/CallingConventions.h>

// Sizes are asserted where the records are real, in the 32-bit modules.
#define VLMIP_ASSERT_SIZE(type, bytes) static_assert(sizeof(void*) != 4 || sizeof(type) == (bytes))

/// Image-information record: the description of an image buffer that every entry receives.
struct IMGINFO {
    std::uint32_t lSize;         ///< 52
    std::uint8_t* lpBuffer;      ///< first byte of line 0
    std::uint32_t lX;            ///< position of the image on its page, pixels
    std::uint32_t lY;            ///< position of the image on its page, lines
    std::uint32_t lWidth;        ///< pixels per line
    std::uint32_t lHeight;       ///< lines; an entry that produces lines writes their count here
    std::uint32_t lSync;         ///< bytes from one line to the next within one plane
    std::uint32_t lBufferSize;   ///< bytes of image data in the buffer
    std::uint32_t lBps;          ///< bits per sample: 1, 8, 12 or 16
    std::uint32_t lSpp;          ///< samples per pixel: 1 or 3 (red, green, blue)
    std::uint32_t lRGBOrder;     ///< kPixelOrder or kLineOrder
    std::uint32_t lXResolution;  ///< dots per inch
    std::uint32_t lYResolution;  ///< dots per inch
};
VLMIP_ASSERT_SIZE(IMGINFO, 52);

namespace vlmip {

inline constexpr std::uint32_t kPixelOrder = 0;  ///< the samples of a pixel follow each other
inline constexpr std::uint32_t kLineOrder =
    1;  ///< a line holds its red, green and blue plane lines

/// Codes of IpGetLastError.
inline constexpr std::uint32_t kErrorNone = 0;
inline constexpr std::uint32_t kErrorNoMemory = 8;
inline constexpr std::uint32_t kErrorBadParameter = 87;
inline constexpr std::uint32_t kErrorBadImage = 1000;  ///< wrong size, depth or a null buffer

/// Modes of the piecewise detectors (DetectSlantAndSize, IsColorImage, ReduceMoire).
inline constexpr std::int32_t kModeInit = 0;
inline constexpr std::int32_t kModeFirst = 1;
inline constexpr std::int32_t kModeNext = 2;
inline constexpr std::int32_t kModeLast = 3;
inline constexpr std::int32_t kModeRelease = 4;
inline constexpr std::int32_t kModeWhole = 5;  ///< the whole image in one call, or: give the result

/// Binarisation modes.
inline constexpr std::int32_t kBinalizeThreshold = 0;  ///< below the slice level is black
inline constexpr std::int32_t kBinalizeDiffusion = 1;  ///< error diffusion, continued across bands
inline constexpr std::int32_t kBinalizeText = 8;       ///< text enhancement against the local paper

}  // namespace vlmip

/// BinalizeRectEx. Source 8-bit grey, or 8-bit colour (one 1-bit plane per colour plane when the
/// destination has 3 samples, else the luminance). Destination 1 bit, same width; it gets as many
/// lines as the source.
struct BinalizeParam {
    std::uint32_t size;       ///< 24
    std::int32_t mode;        ///< vlmip::kBinalize...
    std::int32_t sliceLevel;  ///< grey level 1..255; a pixel darker than this is black (text mode:
                              ///< its brightness, a higher one lighter)
    std::int32_t
        sliceLevel2;        ///< unused (the caller's contrast level; the text mode finds its own)
    std::int32_t position;  ///< lines done in this page; kept by the library
    std::int32_t handle;    ///< the library's state (error line, background); 0 starts anew
};
VLMIP_ASSERT_SIZE(BinalizeParam, 24);

/// Edge emphasis, median and averaging: 3 x 3 neighbourhood filters over 8-bit grey or colour
/// (either order), banded. Start holds back the last line of its piece (output height = input - 1)
/// and sets `handle`; continue outputs as many lines as it gets (the held line first); finish
/// outputs one line more than it gets, also for an empty piece. The destination may be the source.
/// Continue or finish without a handle act as start or as the whole image.
struct EdgeParam {
    std::uint32_t size;  ///< 16
    std::int32_t
        level;  ///< bits 0-7: strength, 0 = copy, 4 = the detail doubled; higher bits ignored
    std::int32_t handle;      ///< 0 at the start of a page
    std::int32_t colourMode;  ///< 5 for pixel-ordered colour (also found from the image itself)
};
VLMIP_ASSERT_SIZE(EdgeParam, 16);

struct MedianParam {
    std::uint32_t size;  ///< 16
    std::int32_t reserved;
    std::int32_t handle;
    std::int32_t reserved2;
};
VLMIP_ASSERT_SIZE(MedianParam, 16);

struct AvgFilterParam {
    std::uint32_t size;   ///< 16
    std::int32_t level;   ///< 0 = copy, else the 3 x 3 mean
    std::int32_t handle;  ///< as for EdgeParam
    std::int32_t reserved;
};
VLMIP_ASSERT_SIZE(AvgFilterParam, 16);

/// 1-bit clean-up (BinFilter...), banded as the edge filter. 1 is black.
struct BinFilterParam {
    std::uint32_t size;  ///< 20
    std::int32_t flags;  ///< kBinFilterNotch | kBinFilterSpeck | kBinFilterThicken
    std::int32_t handle;
    std::int32_t reserved[2];
};
VLMIP_ASSERT_SIZE(BinFilterParam, 20);

namespace vlmip {
inline constexpr std::int32_t kBinFilterNotch = 0x3;      ///< fills white notches in black edges
inline constexpr std::int32_t kBinFilterSpeck = 0xC;      ///< removes lone black pixels
inline constexpr std::int32_t kBinFilterThicken = 0x300;  ///< thickens one-pixel lines
}  // namespace vlmip

/// Isolated-dot erase on a 1-bit image (EraseDot...), banded as the edge filter. With no
/// destination, a band entry only answers the number of lines it would write.
struct EraseDotParam {
    std::uint32_t size;     ///< 12
    std::int32_t inverted;  ///< 1: 1 is black (the usual sense); 0: 0 is black
    std::int32_t handle;
};
VLMIP_ASSERT_SIZE(EraseDotParam, 12);

/// Gamma through tables (GammaFuncEx: 8-bit samples, 256 entries; GammaFunc16Ex: 12- or 16-bit
/// samples, 4096 or 65536 entries, 8-bit destination). Grey uses table 0; colour red, green and
/// blue tables 0, 1, 2. The tables belong to the caller.
struct GammaParam {
    std::uint32_t size;  ///< 16
    const std::uint8_t* table0;
    const std::uint8_t* table1;
    const std::uint8_t* table2;
};
VLMIP_ASSERT_SIZE(GammaParam, 16);

/// ClipView: copies the source rectangle to the destination at (dstX, dstY); same depth.
struct ClipParam {
    std::uint32_t size;  ///< 28
    std::int32_t dstX, dstY;
    std::int32_t srcX, srcY, srcWidth, srcHeight;
};
VLMIP_ASSERT_SIZE(ClipParam, 28);

/// ToGrayRect: 1-bit (1 black) or colour source into an 8-bit grey destination of the same size.
struct ToGrayParam {
    std::uint32_t size;  ///< 8
    std::int32_t reserved;
};
VLMIP_ASSERT_SIZE(ToGrayParam, 8);

/// NegaPosiJudge: answers 1 for a positive page (mostly light), 2 for a negative one, 0 on error.
struct NegaPosiParam {
    std::uint32_t size;           ///< 24
    const std::uint32_t* counts;  ///< histogram, `bins` counts from black to white
    std::int32_t bins;
    std::int32_t reserved[3];
};
VLMIP_ASSERT_SIZE(NegaPosiParam, 24);

/// Hist2Brightness: answers the brightness 1..255 (128 = unchanged; higher = lighter) that brings
/// the paper of the histogram to white; 0 on error.
struct AutoExposureParam {
    std::uint32_t size;  ///< 28
    const std::uint32_t* counts;
    std::int32_t bins;
    std::int32_t reserved[2];
    std::int32_t polarity;        ///< 1 positive, 2 negative
    std::int32_t fineAdjustment;  ///< -5..5, each step 4 levels lighter
};
VLMIP_ASSERT_SIZE(AutoExposureParam, 28);

/// DetectWidth and DetectWaku: the sheet's rectangle against the dark background within the
/// piece. Both answer a pointer to `x` (x, y, width, height in pixels and lines of the piece, all 0
/// when no sheet is found), or null for a bad image or record. 1-bit images: 1 is background.
struct DetectWidthParam {
    std::uint32_t size;                ///< 48
    std::int32_t x, y, width, height;  ///< the result
    std::int32_t reserved[3];
    std::int32_t marginX;  ///< the caller's search margins; accepted, not needed
    std::int32_t marginY;
    std::int32_t threshold;  ///< grey level from which a pixel is paper; 0 = 30
    std::int32_t reserved2;
};
VLMIP_ASSERT_SIZE(DetectWidthParam, 48);

/// DetectOutline finds the sheet in a 1-bit page (1 black, dark background = black) and keeps
/// the outline in `handle`; ImageMask whitens what lies outside it; ReleaseOutline frees it.
struct OutlineParam {
    std::uint32_t size;    ///< 40
    std::int32_t marginX;  ///< the caller's search margins; accepted, not needed
    std::int32_t marginY;
    std::int32_t handle;
    std::int32_t reserved[4];
    std::int32_t maskThreshold;  ///< black pixels in a row less than this are not the background
    std::int32_t maskOffset;     ///< pixels the mask keeps beyond the outline
};
VLMIP_ASSERT_SIZE(OutlineParam, 40);

/// IsBlankPageEx2: counts the dark pixels that are part of marks (a pixel with fewer than two dark
/// neighbours is paper grain; dark runs joined to the left or right side of the page are the
/// scanner's background) and leaves the count in `darkPixels`. Answers 1 when none is
/// found, 0 when some are, -1 on error. 1-bit, 8-bit or colour (luminance).
struct BlankPageParam {
    std::uint32_t size;       ///< 72
    std::int32_t darkPixels;  ///< result
    std::int32_t reserved;
    std::int32_t darkLevel;  ///< grey level below which a pixel is dark; outside 1..255: 128
    std::int32_t reserved2;
    std::int16_t level;     ///< unused
    std::int16_t limit;     ///< 30000 by the driver; unused
    std::int32_t polarity;  ///< 1: the usual sense (1-bit: 1 is dark; grey: 0 is dark); 0 the other
    std::int32_t reserved3[11];
};
VLMIP_ASSERT_SIZE(BlankPageParam, 72);

/// DetectSlantAndSize: the sheet's four corners and slant, fed piece by piece with unshaded data
/// (8 or 16 bits per sample, 12 used, grey or colour in either order), all pieces one page. Mode
/// kModeInit with the page description (no pixels needed); kModeFirst, kModeNext, kModeLast with
/// pieces; kModeWhole gives the result (an empty last piece is never passed); kModeRelease frees.
/// Results are pixels from the first line and column of the page. When no sheet is found, or the
/// edges disagree, all results are 0 and the slant vector is (65536, 0).
struct SlantSizeParam {
    std::uint32_t size;    ///< 108
    std::int32_t started;  ///< the library's handle; 0 before kModeInit
    std::int32_t mode;     ///< vlmip::kMode...
    std::int32_t leftTopX, leftTopY, rightTopX, rightTopY;
    std::int32_t leftBottomX, leftBottomY, rightBottomX, rightBottomY;
    std::int32_t left, top, right, bottom;  ///< bounding box of the four corners
    std::int32_t slantVectorX;    ///< direction of the top edge, length 65536; y grows downwards
    std::int32_t slantVectorY;    ///< so a sheet turned clockwise has a positive y
    std::int32_t startX, startY;  ///< first pair of Init: a point of the sheet's path; not needed
    std::int32_t secondX, secondY;
    std::int32_t paperWidth, paperLength;  ///< for the result; not needed
    std::int32_t rect[4];                  ///< the optional rectangle of the result; not needed
};
VLMIP_ASSERT_SIZE(SlantSizeParam, 108);

/// IsColorImage: decides whether a page holds colour. A pixel is coloured when max - min of its
/// samples exceeds the threshold of its brightest sample; coloured pixels count only in squares of
/// 1/100 inch, at least 3 x 3 (so colour fringes along black text do not). A line with coloured
/// pixels is a colour line; the page is colour when it has at least `level2` x Y resolution / 150
/// of them. Pieces are 24-bit colour, either order; modes as for DetectSlantAndSize (kModeWhole =
/// one image).
struct ColorOrGrayParam {
    std::uint32_t size;       ///< 344
    std::int32_t isColor;     ///< result after kModeLast or kModeWhole
    std::int32_t colorLines;  ///< result
    std::int32_t handle;
    std::int32_t mode;
    std::int32_t width, length, xResolution, yResolution;
    std::int32_t thresholdMode;  ///< 2: from level1, 3: the table
    std::int32_t reserved[3];
    std::uint8_t table[256];  ///< colour threshold by brightest sample (mode 3)
    std::int32_t reserved2;
    std::int32_t level1;  ///< 1 (sensitive) .. 7
    std::int32_t level2;  ///< 1 (a little colour) .. 7; outside: 2
    std::int32_t one;
    std::int32_t reserved3[2];
    std::int32_t zero;
    std::int32_t reserved4[2];
};
VLMIP_ASSERT_SIZE(ColorOrGrayParam, 344);

/// EraseBackPage: whitens light, nearly grey shades (what shows through from the back page) on
/// 24-bit colour, in place or into another image of the same size.
struct EraseBackPageParam {
    std::uint32_t size;   ///< 12
    std::int32_t level;   ///< 0 (none) .. 8 (strong)
    std::int32_t chroma;  ///< largest max - min still taken as grey (30)
};
VLMIP_ASSERT_SIZE(EraseBackPageParam, 12);

/// ReduceMoire: low-pass and resolution change, piecewise (modes as for DetectSlantAndSize; mode
/// kModeInit with no images). The library writes the lines it produced into the destination's
/// height and the lines it holds back into `heldLines`.
struct ReduceMoireParam {
    std::uint32_t size;  ///< 76
    std::int32_t mode;
    std::int32_t handle;
    std::int32_t reserved[3];
    std::int32_t outXResolution, outYResolution, outWidth, outLength;
    std::int32_t inXResolution, inYResolution, inWidth, inLength;
    std::int32_t stageMaskV, stageConvertV, stageMaskH, stageConvertH;  ///< the library's
    std::int32_t heldLines;
};
VLMIP_ASSERT_SIZE(ReduceMoireParam, 76);

/// FullColorDropFilterImage: colour source into 8-bit grey; pixels near `*colour` become white
/// (drop-out, mode 1) or black (emphasis, mode 0), the others their luminance.
struct FullColorDropParam {
    std::uint32_t size;  ///< 28
    std::int32_t handle;
    const std::uint32_t* colour;  ///< 0x00RRGGBB
    std::int32_t reserved;
    std::int32_t mode;
    std::int32_t one;
    std::int32_t range;  ///< largest distance per sample still taken as the colour
};
VLMIP_ASSERT_SIZE(FullColorDropParam, 28);

extern "C" {

/// The code of the calling thread's last failure, 0 after a success.
std::uint32_t QX_CDECL IpGetLastError();

int QX_CDECL GammaFuncEx(IMGINFO* dst, const IMGINFO* src, const GammaParam* param);
int QX_CDECL GammaFunc16Ex(IMGINFO* dst, const IMGINFO* src, const GammaParam* param);
/// Reshapes `entries` table bytes in place: v' = (v - 128) x slope(contrast) + 128 + brightness,
/// clamped; then inverted when the negative flag is given. `brightness` is a signed offset in its
/// low 16 bits; adding 0x10000 sets the negative flag. `contrast` is the driver's level 1..7 (4 or
/// 0: slope 1; two levels up double it, two down halve it). `bitsPerPixel` and `mode` are accepted
/// and unused.
int QX_CDECL GetGammaData(std::uint8_t* table, int entries, int bitsPerPixel, int mode,
                          int brightness, int contrast);

int QX_CDECL EdgeFuncStartEx(IMGINFO* dst, const IMGINFO* src, EdgeParam* param);
int QX_CDECL EdgeFuncContEx(IMGINFO* dst, const IMGINFO* src, EdgeParam* param);
int QX_CDECL EdgeFuncFinishEx(IMGINFO* dst, const IMGINFO* src, EdgeParam* param);
int QX_CDECL EdgeFuncEx(IMGINFO* dst, const IMGINFO* src, EdgeParam* param);
/// Create entries answer the new handle (also stored in the record), 0 on failure.
int QX_CDECL CreateEdgeFuncHandle(EdgeParam* param);
int QX_CDECL ReleaseEdgeFuncHandle(EdgeParam* param);

int QX_CDECL MedianFuncStart(IMGINFO* dst, const IMGINFO* src, MedianParam* param);
int QX_CDECL MedianFuncCont(IMGINFO* dst, const IMGINFO* src, MedianParam* param);
int QX_CDECL MedianFuncFinish(IMGINFO* dst, const IMGINFO* src, MedianParam* param);
int QX_CDECL MedianFunc(IMGINFO* dst, const IMGINFO* src, MedianParam* param);
int QX_CDECL CreateMedianFuncHandle(MedianParam* param);
int QX_CDECL ReleaseMedianFuncHandle(MedianParam* param);

int QX_CDECL AvgFilterStart(IMGINFO* dst, const IMGINFO* src, AvgFilterParam* param);
int QX_CDECL AvgFilterCont(IMGINFO* dst, const IMGINFO* src, AvgFilterParam* param);
int QX_CDECL AvgFilterEnd(IMGINFO* dst, const IMGINFO* src, AvgFilterParam* param);
int QX_CDECL AvgFilter(IMGINFO* dst, const IMGINFO* src, AvgFilterParam* param);
int QX_CDECL ReleaseAvgFilterHandle(AvgFilterParam* param);

int QX_CDECL BinFilterStart(IMGINFO* dst, const IMGINFO* src, BinFilterParam* param);
int QX_CDECL BinFilterCont(IMGINFO* dst, const IMGINFO* src, BinFilterParam* param);
int QX_CDECL BinFilterEnd(IMGINFO* dst, const IMGINFO* src, BinFilterParam* param);
int QX_CDECL BinFilter(IMGINFO* dst, const IMGINFO* src, BinFilterParam* param);
int QX_CDECL ReleaseBinFilterHandle(BinFilterParam* param);

/// With a null destination the band entries answer the lines they would write (>= 0).
int QX_CDECL EraseDotStart(IMGINFO* dst, const IMGINFO* src, EraseDotParam* param);
int QX_CDECL EraseDotCont(IMGINFO* dst, const IMGINFO* src, EraseDotParam* param);
int QX_CDECL EraseDotEnd(IMGINFO* dst, const IMGINFO* src, EraseDotParam* param);
int QX_CDECL EraseDot(IMGINFO* dst, const IMGINFO* src, EraseDotParam* param);
int QX_CDECL ReleaseEraseDotHandle(EraseDotParam* param);

int QX_CDECL BinalizeRectEx(IMGINFO* dst, const IMGINFO* src, BinalizeParam* param);
int QX_CDECL CreateBinalizeHandle(BinalizeParam* param);
int QX_CDECL ReleaseBinalizeHandle(BinalizeParam* param);
/// The slice level (1..255) for a brightness 0..255; rises with its argument.
int QX_CDECL BrightnessToSlicelevel(int brightness);

int QX_CDECL ToGrayRect(IMGINFO* dst, const IMGINFO* src, ToGrayParam* param);
int QX_CDECL ClipView(IMGINFO* dst, const IMGINFO* src, ClipParam* param);
int QX_CDECL NegaPosiJudge(NegaPosiParam* param);
int QX_CDECL Hist2Brightness(AutoExposureParam* param);

std::int32_t* QX_CDECL DetectWidth(const IMGINFO* image, DetectWidthParam* param);
std::int32_t* QX_CDECL DetectWaku(const IMGINFO* image, DetectWidthParam* param);

int QX_CDECL DetectOutline(const IMGINFO* image, OutlineParam* param);
int QX_CDECL ImageMask(IMGINFO* image, OutlineParam* param);
int QX_CDECL ReleaseOutline(OutlineParam* param);

int QX_CDECL IsBlankPageEx2(const IMGINFO* image, BlankPageParam* param);

int QX_CDECL DetectSlantAndSize(const IMGINFO* piece, SlantSizeParam* param);
/// `piece` may be null in kModeInit and kModeRelease.
int QX_CDECL IsColorImage(const IMGINFO* piece, ColorOrGrayParam* param);
int QX_CDECL EraseBackPage(IMGINFO* dst, const IMGINFO* src, EraseBackPageParam* param);

/// Images may be null in kModeInit and kModeRelease. The four stage entries run one stage on a
/// whole image (low-pass across or along the lines, change of width or of length), and with no
/// images and kModeRelease free that stage.
int QX_CDECL ReduceMoire(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param);
int QX_CDECL MaskFilterH(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param);
int QX_CDECL MaskFilterV(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param);
int QX_CDECL ResolutionConvertH(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param);
int QX_CDECL ResolutionConvertV(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param);

int QX_CDECL FullColorDropFilterImage(IMGINFO* dst, const IMGINFO* src, FullColorDropParam* param);
int QX_CDECL SetFullColorDropInfo(FullColorDropParam* param);
/// Answers a handle for the colour at `colour` (0x00RRGGBB), 0 for a null address.
int QX_CDECL CreateFullColorDropHandle(const std::uint32_t* colour);
int QX_CDECL ReleaseFullColorDropHandle(FullColorDropParam* param);

}  // extern "C"
