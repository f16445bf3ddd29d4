// Conversions of the library: clipping, grey from 1 bit or colour, colour drop-out, back-page
// erasing, moire reduction with a change of resolution, and the two histogram judgements.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Records.h"
#include "imaging/BandFilter.h"

namespace vlmip {
namespace {

using qx::imaging::ImageRef;
using qx::imaging::SampleOrder;

// Copies a rectangle after trimming it to both images. A rectangle with nothing left inside them
// is a success that leaves the destination untouched.
int Clip(IMGINFO* dstInfo, const IMGINFO* srcInfo, ClipParam* param) {
    if (!HasRecord(param, sizeof(ClipParam))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    // Samples are copied as they stand, with no conversion, so depth, samples per pixel and plane
    // layout have to agree.
    if (src->bps != dst->bps || src->spp != dst->spp || src->Planes() != dst->Planes())
        return Fail(-1, kErrorBadImage);
    int sx = param->srcX, sy = param->srcY, w = param->srcWidth, h = param->srcHeight;
    int dx = param->dstX, dy = param->dstY;
    // A start left of the source shortens the rectangle and moves the target by the same amount,
    // so the remaining pixels still land where they would have. With srcX -3, srcWidth 10 and dstX
    // 0 this gives sx 0, w 7 and dx 3.
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // The same trimming for a negative target. It comes after the source trimming, which can only
    // raise dx, and it can only raise sx, so both starts are now zero or more.
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    // The right and lower edges are cut last, because they depend on the final starts. A start
    // beyond either image makes the size zero or negative, which the next test catches.
    w = std::min({w, src->width - sx, dst->width - dx});
    h = std::min({h, src->height - sy, dst->height - dy});
    if (w <= 0 || h <= 0) return 0;
    // Bits of one pixel within a single plane line, since the copy below runs plane by plane.
    const int bitsPerPixel = src->bps * src->Channels();
    for (int y = 0; y < h; ++y) {
        for (int p = 0; p < src->Planes(); ++p) {
            const std::uint8_t* in = src->Row(sy + y, p);
            std::uint8_t* out = dst->Row(dy + y, p);
            if (bitsPerPixel % 8 == 0) {
                const int bytes = bitsPerPixel / 8;
                // memmove, because both records may describe one buffer and the two spans of a
                // line can then overlap.
                std::memmove(out + dx * bytes, in + sx * bytes,
                             static_cast<std::size_t>(w) * bytes);
            } else {
                // In a 1-bit image either start may fall inside a byte, so the pixels are moved
                // one at a time.
                for (int x = 0; x < w; ++x)
                    qx::imaging::SetBit(out, dx + x, qx::imaging::GetBit(in, sx + x));
            }
        }
    }
    return 0;
}

// Grey value of one pixel of an 8-bit image in either sample order; grey images pass through
// unchanged. Callers check the depth first, as samples are read as single bytes.
int Luminance(const ImageRef& image, int y, int x) {
    if (image.spp == 1) return image.Row(y)[x];
    if (image.order == SampleOrder::Line) {
        return qx::imaging::Luma(image.Row(y, 0)[x], image.Row(y, 1)[x], image.Row(y, 2)[x]);
    }
    const std::uint8_t* p = image.Row(y) + 3 * x;
    return qx::imaging::Luma(p[0], p[1], p[2]);
}

// Turns a 1-bit or 8-bit image into 8-bit grey. The destination may be larger than the source;
// what lies beyond the source's size is left as it was.
int ToGrey(IMGINFO* dstInfo, const IMGINFO* srcInfo, ToGrayParam* param) {
    if (!HasRecord(param, sizeof(ToGrayParam))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (!dst->IsGrey8() || dst->width < src->width || dst->height < src->height ||
        !(src->IsBinary() || src->bps == 8)) {
        return Fail(-1, kErrorBadImage);
    }
    for (int y = 0; y < src->height; ++y) {
        // The line is gathered here and written afterwards, so when source and destination share a
        // buffer, no pixel of the line is overwritten before it is read.
        std::vector<std::uint8_t> row(src->width);
        for (int x = 0; x < src->width; ++x) {
            // A set bit is black in 1-bit images, hence 0 for 1 and 255 for 0.
            row[x] = src->IsBinary() ? (qx::imaging::GetBit(src->Row(y), x) ? 0 : 255)
                                     : static_cast<std::uint8_t>(Luminance(*src, y, x));
        }
        std::memcpy(dst->Row(y), row.data(), row.size());
    }
    dstInfo->lHeight = static_cast<std::uint32_t>(src->height);
    return 0;
}

// --- colour drop-out ---

struct DropColour : HandleState {
    // 0x00RRGGBB with the top byte cleared by CreateFullColorDropHandle.
    std::uint32_t colour = 0;
};

// Replaces every pixel close to the chosen colour by white or black and gives the others their
// luminance. The destination must be 8-bit grey and at least as large as the source.
int DropFilter(IMGINFO* dstInfo, const IMGINFO* srcInfo, FullColorDropParam* param) {
    if (!HasRecord(param, sizeof(FullColorDropParam))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (!src->IsColour8() || !dst->IsGrey8() || dst->width < src->width ||
        dst->height < src->height) {
        return Fail(-1, kErrorBadImage);
    }
    std::uint32_t colour;
    // A colour held under the handle wins over the record's own pointer, which is read only when
    // the handle finds none. With neither, the call fails before any pixel is written.
    if (auto* held = Handles::Instance().Find<DropColour>(param->handle)) {
        colour = held->colour;
    } else if (param->colour != nullptr) {
        colour = *param->colour;
    } else {
        return Fail(-1);
    }
    const int cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    // Zero or a negative range means 48, and 255 already covers every possible sample difference.
    const int range = param->range > 0 ? std::min(param->range, 255) : 48;
    // Only mode 1 drops the colour to white; every other mode value paints it black.
    const std::uint8_t near = param->mode == 1 ? 255 : 0;
    std::vector<std::uint8_t> row(src->width);
    for (int y = 0; y < src->height; ++y) {
        for (int x = 0; x < src->width; ++x) {
            int r, g, b;
            if (src->order == SampleOrder::Line) {
                r = src->Row(y, 0)[x], g = src->Row(y, 1)[x], b = src->Row(y, 2)[x];
            } else {
                const std::uint8_t* p = src->Row(y) + 3 * x;
                r = p[0], g = p[1], b = p[2];
            }
            // Each sample is tested on its own, so the accepted colours form a cube around the
            // target. For 0xFF0000 and range 48, (210, 40, 40) differs by 45, 40 and 40 and is
            // close; (200, 0, 0) differs by 55 in red and is not.
            const bool close =
                std::abs(r - cr) <= range && std::abs(g - cg) <= range && std::abs(b - cb) <= range;
            row[x] = close ? near : static_cast<std::uint8_t>(qx::imaging::Luma(r, g, b));
        }
        std::memcpy(dst->Row(y), row.data(), row.size());
    }
    dstInfo->lHeight = static_cast<std::uint32_t>(src->height);
    return 0;
}

// --- back page ---

int EraseBack(IMGINFO* dstInfo, const IMGINFO* srcInfo, EraseBackPageParam* param) {
    if (!HasRecord(param, sizeof(EraseBackPageParam))) return Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (!src->IsColour8() || !dst->IsColour8() || src->Planes() != dst->Planes() ||
        dst->width != src->width || dst->height < src->height) {
        return Fail(-1, kErrorBadImage);
    }
    const int level = std::clamp(param->level, 0, 8);
    // Level 0 gives 256, which no sample reaches, so the image is simply copied. Level 1 gives 233
    // and level 8 gives 163.
    const int light = 255 - (level == 0 ? -1 : 12 + 10 * level);  // from here up a grey is paper
    const int chroma = param->chroma > 0 ? param->chroma : 30;
    for (int y = 0; y < src->height; ++y) {
        for (int x = 0; x < src->width; ++x) {
            std::uint8_t* in[3];
            std::uint8_t* out[3];
            // Addresses of the three samples, worked out here so that the test below is the same
            // for both sample orders.
            for (int c = 0; c < 3; ++c) {
                in[c] =
                    src->order == SampleOrder::Line ? src->Row(y, c) + x : src->Row(y) + 3 * x + c;
                out[c] =
                    dst->order == SampleOrder::Line ? dst->Row(y, c) + x : dst->Row(y) + 3 * x + c;
            }
            // Both extremes are taken before any sample is written, which in-place work depends
            // on.
            const int hi = std::max({*in[0], *in[1], *in[2]}),
                      lo = std::min({*in[0], *in[1], *in[2]});
            // Testing the darkest sample makes sure all three are light. At level 4 the limit is
            // 203, so (220, 205, 210) with chroma 30 turns white, while (255, 205, 210) has a
            // spread of 50 and stays.
            const bool showThrough = lo >= light && hi - lo <= chroma;
            for (int c = 0; c < 3; ++c) *out[c] = showThrough ? 255 : *in[c];
        }
    }
    dstInfo->lHeight = static_cast<std::uint32_t>(src->height);
    return 0;
}

// --- moire reduction and resolution change ---

/// Low-pass by the 3 x 3 mean, then each output pixel the mean of its source span across and the
/// nearest source line along the page.
struct MoireState : HandleState {
    // Sizes are raised to at least 1 because a piece can arrive without a kModeInit that checked
    // them, and the scaling divides by the output sizes.
    MoireState(const ReduceMoireParam& p) : filter(qx::imaging::Neighbourhood::Mean, 0) {
        inWidth = std::max(1, p.inWidth);
        outWidth = std::max(1, p.outWidth);
        inLength = std::max(1, p.inLength);
        outLength = std::max(1, p.outLength);
    }
    qx::imaging::BandFilter filter;
    int inWidth, outWidth, inLength, outLength;
    std::int64_t sourceLines = 0;  // filtered source lines seen
    // Output lines written so far on this page, and so also the index of the next one.
    std::int64_t outputLines = 0;
    // Set once the filter has taken a piece; this, not the caller's mode, decides which piece
    // counts as the first of the page.
    bool started = false;
};

// Scales one plane line by averaging. Output pixel x covers source pixels x * inWidth / outWidth
// up to the start of the next one: 7 pixels into 3 gives the spans 0-1, 2-3 and 4-6. `in` and
// `out` must not overlap, as source pixels are read after earlier output is written.
void ScaleLine(const std::uint8_t* in, int inWidth, std::uint8_t* out, int outWidth, int channels) {
    for (int x = 0; x < outWidth; ++x) {
        int from = static_cast<int>(static_cast<std::int64_t>(x) * inWidth / outWidth);
        int to = static_cast<int>(static_cast<std::int64_t>(x + 1) * inWidth / outWidth);
        // When enlarging, a span can come out empty; it then takes one pixel. 2 pixels into 4
        // repeat as 0, 0, 1, 1.
        to = std::max(to, from + 1);
        to = std::min(to, inWidth);
        from = std::min(from, to - 1);
        for (int c = 0; c < channels; ++c) {
            int sum = 0;
            for (int s = from; s < to; ++s) sum += in[s * channels + c];
            // Adding half the span's length rounds the mean to nearest instead of down.
            out[x * channels + c] =
                static_cast<std::uint8_t>((sum + (to - from) / 2) / (to - from));
        }
    }
}

/// A fresh reduction under the record's handle, any earlier one released.
MoireState* StartMoire(ReduceMoireParam& param) {
    // Released first, since the new handle overwrites the only reference the record has to the
    // earlier state.
    ReleaseHandle(param.handle);
    auto& handles = Handles::Instance();
    param.handle = handles.Add(std::make_unique<MoireState>(param));
    return handles.Find<MoireState>(param.handle);
}

/// The 3 x 3 mean of the piece, with the lines the filter held back from the piece before, into
/// `smooth` over `buffer`; the count of smoothed lines, or -1 when the filter refuses the piece.
int SmoothPiece(MoireState& state, const ImageRef& src, bool last,
                std::vector<std::uint8_t>& buffer, ImageRef& smooth) {
    const bool first = !state.started;
    // Asked before the run, because the buffer has to be sized first. The count differs from the
    // piece's height when a line is held back or handed out.
    const int filtered = state.filter.OutputLines(src.height, first, last);
    // Takes over depth, samples and order from the piece; size, pitch and data are then replaced
    // to describe the tightly packed buffer.
    smooth = src;
    if (filtered > 0) {
        smooth.width = src.width;
        smooth.height = filtered;
        smooth.sync = static_cast<std::ptrdiff_t>(src.RowBytes());
        buffer.resize(static_cast<std::size_t>(smooth.LineBytes()) * filtered);
        smooth.data = buffer.data();
    }
    // An empty last piece still has to run, as that is how the held line comes out. An empty piece
    // in the middle of a page is passed over.
    if (src.height > 0 || last) {
        if (state.filter.Run(src, smooth, first, last) < 0) return -1;
        state.started = true;
    }
    return filtered;
}

/// Writes an output line for each of the first `lines` smoothed lines that is the nearest one to
/// an output line's centre; the count written, or -1 when `dst` has too few lines for them.
int SampleLines(MoireState& state, const ImageRef& smooth, int lines, const ImageRef& dst,
                int channels) {
    int produced = 0;
    // Both counters live in the state and run through the whole page, so the lines chosen do not
    // depend on how the page is cut into pieces.
    for (int s = 0; s < lines; ++s, ++state.sourceLines) {
        while (((2 * state.outputLines + 1) * state.inLength) / (2 * state.outLength) ==
               state.sourceLines) {
            if (produced >= dst.height) return -1;
            for (int p = 0; p < smooth.Planes(); ++p) {
                ScaleLine(smooth.Row(s, p), smooth.width, dst.Row(produced, p), state.outWidth,
                          channels);
            }
            ++produced;
            ++state.outputLines;
        }
    }
    return produced;
}

// Runs one piece through smoothing and then scaling, with the state kept under the record's handle
// between calls. Init and release return before the images are read, so these may be null there.
int Moire(IMGINFO* dstInfo, const IMGINFO* srcInfo, ReduceMoireParam* param) {
    if (!HasRecord(param, sizeof(ReduceMoireParam))) return Fail(-1);
    const int mode = param->mode;
    if (mode == kModeRelease) {
        ReleaseHandle(param->handle);
        param->heldLines = 0;
        return 0;
    }
    if (mode == kModeInit) {
        // A refused description also drops the earlier state, so that later pieces cannot go on
        // with the sizes of a previous page.
        if (param->inWidth <= 0 || param->outWidth <= 0 || param->inLength <= 0 ||
            param->outLength <= 0) {
            ReleaseHandle(param->handle);
            return Fail(-1);
        }
        StartMoire(*param);
        param->heldLines = 0;
        return 0;
    }
    if (mode != kModeFirst && mode != kModeNext && mode != kModeLast && mode != kModeWhole)
        return Fail(-1);
    auto* state = Handles::Instance().Find<MoireState>(param->handle);
    // Without a state, any piece begins a new page from the sizes in the record. A whole image
    // always gets a fresh state, so nothing of an unfinished page runs into it.
    if (state == nullptr || mode == kModeWhole) state = StartMoire(*param);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (src->height > 0 && (src->bps != 8 || dst->bps != 8 || dst->spp != src->spp ||
                            dst->Planes() != src->Planes() || dst->width < state->outWidth)) {
        return Fail(-1, kErrorBadImage);
    }
    const bool last = mode == kModeLast || mode == kModeWhole;
    std::vector<std::uint8_t> buffer;
    ImageRef smooth;
    const int filtered = SmoothPiece(*state, *src, last, buffer, smooth);
    if (filtered < 0) return Fail(-1, kErrorBadImage);
    const int produced = SampleLines(*state, smooth, filtered, *dst, src->Channels());
    if (produced < 0) return Fail(-1, kErrorBadImage);
    // The count may be 0, for instance when the filter holds back the only line of a piece. It
    // replaces the line capacity the record came in with, so a caller that reuses the record must
    // set the height again before the next piece.
    dstInfo->lHeight = static_cast<std::uint32_t>(produced);
    dstInfo->lWidth = static_cast<std::uint32_t>(state->outWidth);
    // Has to be read before the release below, which ends the life of `state`.
    param->heldLines = state->filter.Holding() ? 1 : 0;
    if (last) ReleaseHandle(param->handle);
    return 0;
}

/// A single stage on a whole image; with no images in the release mode it has nothing to free.
int Stage(IMGINFO* dstInfo, const IMGINFO* srcInfo, ReduceMoireParam* param, bool across,
          bool scale) {
    if (!HasRecord(param, sizeof(ReduceMoireParam))) return Fail(-1);
    if (dstInfo == nullptr && srcInfo == nullptr) return param->mode == kModeRelease ? 0 : Fail(-1);
    const auto src = ReadImage(srcInfo);
    const auto dst = ReadImage(dstInfo);
    if (!src || !dst) return -1;
    if (src->bps != 8 || dst->bps != 8 || src->spp != dst->spp || src->Planes() != dst->Planes()) {
        return Fail(-1, kErrorBadImage);
    }
    const int channels = src->Channels();
    // Only the direction being scaled takes its size from the record; the other keeps the
    // source's.
    const int outWidth = scale && across ? std::max(1, param->outWidth) : src->width;
    const int outLines = scale && !across ? std::max(1, param->outLength) : src->height;
    if (dst->width < outWidth || dst->height < outLines) return Fail(-1, kErrorBadImage);
    // Works from a copy because the destination may be the source. The vertical low-pass, for one,
    // needs line y - 1 after it has been overwritten with its result. `in` keeps the source's
    // pitch and order, so it addresses the copy in the same way.
    std::vector<std::uint8_t> copy(static_cast<std::size_t>(src->LineBytes()) * src->height);
    std::memcpy(copy.data(), src->data, copy.size());
    ImageRef in = *src;
    in.data = copy.data();
    for (int y = 0; y < outLines; ++y) {
        for (int p = 0; p < in.Planes(); ++p) {
            std::uint8_t* out = dst->Row(y, p);
            if (scale && across) {
                ScaleLine(in.Row(y, p), in.width, out, outWidth, channels);
            } else if (scale) {
                const int s = static_cast<int>((static_cast<std::int64_t>(2 * y + 1) * in.height) /
                                               (2 * outLines));
                std::memcpy(out, in.Row(std::min(s, in.height - 1), p), in.RowBytes());
            } else if (across) {
                const std::uint8_t* r = in.Row(y, p);
                const int n = in.width * channels;
                for (int i = 0; i < n; ++i) {
                    // Neighbours are `channels` bytes away, so red is mixed only with red. At
                    // either end of the line the missing neighbour is replaced by the pixel
                    // itself.
                    const int l = i >= channels ? i - channels : i,
                              rr = i + channels < n ? i + channels : i;
                    // Weights 1, 2, 1 with rounding: a black pixel between two white ones becomes
                    // (255 + 0 + 255 + 2) / 4 = 128.
                    out[i] = static_cast<std::uint8_t>((r[l] + 2 * r[i] + r[rr] + 2) / 4);
                }
            } else {
                // The first and last lines stand in for their missing neighbours.
                const std::uint8_t* a = in.Row(std::max(0, y - 1), p);
                const std::uint8_t* b = in.Row(y, p);
                const std::uint8_t* c = in.Row(std::min(in.height - 1, y + 1), p);
                for (std::size_t i = 0; i < in.RowBytes(); ++i) {
                    out[i] = static_cast<std::uint8_t>((a[i] + 2 * b[i] + c[i] + 2) / 4);
                }
            }
        }
    }
    dstInfo->lWidth = static_cast<std::uint32_t>(outWidth);
    dstInfo->lHeight = static_cast<std::uint32_t>(outLines);
    return 0;
}

// --- histograms ---

std::int64_t Total(const std::uint32_t* counts, int bins) {
    std::int64_t total = 0;
    for (int i = 0; i < bins; ++i) total += counts[i];
    return total;
}

/// The bin below which `share` of the pixels lie, on a 0..255 scale.
int Percentile(const std::uint32_t* counts, int bins, std::int64_t total, double share) {
    std::int64_t seen = 0;
    for (int i = 0; i < bins; ++i) {
        seen += counts[i];
        if (seen >= share * total) return bins > 1 ? i * 255 / (bins - 1) : 255;
    }
    return 255;
}

// Calls a page negative when more than 60 percent of its pixels lie in the darker half of the
// bins. An empty histogram counts as positive, since 0 is kept for errors.
int JudgeNegative(NegaPosiParam* param) {
    if (!HasRecord(param, sizeof(NegaPosiParam)) || param->counts == nullptr || param->bins < 2 ||
        param->bins > 65536) {
        return Fail(0);
    }
    const std::int64_t total = Total(param->counts, param->bins);
    if (total == 0) return 1;
    std::int64_t dark = 0;
    // With an odd number of bins the middle one counts as light.
    for (int i = 0; i < param->bins / 2; ++i) dark += param->counts[i];
    // Kept in whole numbers: of 1000 pixels, 601 dark ones give 6010 > 6000 and the answer 2,
    // while 600 give 1.
    return dark * 10 > total * 6 ? 2 : 1;
}

int AutoBrightness(AutoExposureParam* param) {
    if (!HasRecord(param, sizeof(AutoExposureParam)) || param->counts == nullptr ||
        param->bins < 2 || param->bins > 65536) {
        return Fail(0);
    }
    const std::int64_t total = Total(param->counts, param->bins);
    if (total == 0) return 128;
    // The paper is the level reached by 90 percent of the pixels, so a few brighter ones do not
    // set it. On a negative the paper is dark, so the 10 percent level is mirrored: level 30
    // becomes 225. Any polarity other than 2 is handled as positive.
    const int paper = param->polarity == 2
                          ? 255 - Percentile(param->counts, param->bins, total, 0.10)
                          : Percentile(param->counts, param->bins, total, 0.90);
    const int fine = std::clamp(param->fineAdjustment, -5, 5);
    // Shifts the brightness by the paper's distance from 235: paper at 200 gives 128 + 35 = 163,
    // paper at 235 leaves 128. The lower limit of 1 keeps a result apart from the error answer 0.
    return std::clamp(128 + (235 - paper) + 4 * fine, 1, 255);
}

}  // namespace
}  // namespace vlmip

using namespace vlmip;

extern "C" {

int QX_CDECL ClipView(IMGINFO* dst, const IMGINFO* src, ClipParam* param) {
    return Entry(-1, [&] { return Clip(dst, src, param); });
}

int QX_CDECL ToGrayRect(IMGINFO* dst, const IMGINFO* src, ToGrayParam* param) {
    return Entry(-1, [&] { return ToGrey(dst, src, param); });
}

int QX_CDECL NegaPosiJudge(NegaPosiParam* param) {
    // The error answer here is 0 and not -1, as the proper answers are 1 and 2.
    return Entry(0, [&] { return JudgeNegative(param); });
}

int QX_CDECL Hist2Brightness(AutoExposureParam* param) {
    return Entry(0, [&] { return AutoBrightness(param); });
}

int QX_CDECL EraseBackPage(IMGINFO* dst, const IMGINFO* src, EraseBackPageParam* param) {
    return Entry(-1, [&] { return EraseBack(dst, src, param); });
}

int QX_CDECL ReduceMoire(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param) {
    return Entry(-1, [&] { return Moire(dst, src, param); });
}

int QX_CDECL MaskFilterH(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param) {
    // Low-pass along each line; the size stays the same.
    return Entry(-1, [&] { return Stage(dst, src, param, true, false); });
}

int QX_CDECL MaskFilterV(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param) {
    // Low-pass down the page, mixing each line with the ones above and below.
    return Entry(-1, [&] { return Stage(dst, src, param, false, false); });
}

int QX_CDECL ResolutionConvertH(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param) {
    // Changes the width only, averaging source spans; of the record's sizes just outWidth is used.
    return Entry(-1, [&] { return Stage(dst, src, param, true, true); });
}

int QX_CDECL ResolutionConvertV(IMGINFO* dst, const IMGINFO* src, ReduceMoireParam* param) {
    // Changes the number of lines only, by picking the nearest source line without averaging; of
    // the record's sizes just outLength is used.
    return Entry(-1, [&] { return Stage(dst, src, param, false, true); });
}

int QX_CDECL FullColorDropFilterImage(IMGINFO* dst, const IMGINFO* src, FullColorDropParam* param) {
    return Entry(-1, [&] { return DropFilter(dst, src, param); });
}

// Stores nothing: it only answers whether the record leads to a colour, by the same two sources
// that DropFilter looks at.
int QX_CDECL SetFullColorDropInfo(FullColorDropParam* param) {
    return Entry(-1, [&] {
        if (!HasRecord(param, sizeof(FullColorDropParam))) return Fail(-1);
        const bool known = Handles::Instance().Find<DropColour>(param->handle) != nullptr;
        return known || param->colour != nullptr ? 0 : Fail(-1);
    });
}

int QX_CDECL CreateFullColorDropHandle(const std::uint32_t* colour) {
    return Entry(0, [&] {
        if (colour == nullptr) return Fail(0);
        auto state = std::make_unique<DropColour>();
        // The colour is copied, so the caller's variable need not outlive this call.
        state->colour = *colour & 0xFFFFFF;
        return static_cast<int>(Handles::Instance().Add(std::move(state)));
    });
}

int QX_CDECL ReleaseFullColorDropHandle(FullColorDropParam* param) {
    return Entry(-1, [&] {
        // A null record is accepted here and counts as success.
        if (param != nullptr) ReleaseHandle(param->handle);
        return 0;
    });
}

}  // extern "C"
