/*
 * Turns raw pieces from the sensor into 8-bit pieces cut to the driver's window. ArrayCollect and
 * Separate put the sensor's sample order into pixel order, Separate also splitting a duplex line
 * into its two sides; SpecialFilter then runs the correction steps in a fixed order, extending
 * pieces that are still at 12 bits itself, and InternalGamma maps the tones. State is kept by
 * side: black and gain lines, tone tables, paper size, margins and the slant detection. Shading
 * lines must be set before the pieces they are to correct, and paper size and margins before the
 * size results are asked for; ResetPage drops the detection and the tables between pages.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Dumps.h"
#include "Filter.h"
#include "Host.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {

/// Whether one line of an image holds the samples its width names, as the shading reads them (a
/// byte for 8 bits, else a 16-bit word): a window and a mode page that disagree can describe
/// lines or planes narrower than the pixels, which would be read past the end of the line.
bool LineHoldsItsSamples(const ImageInfo& info) {
    const std::size_t bytes = info.bps == 8 ? 1 : 2;
    // In line order `sync` covers one plane, so spp is left out; in pixel order it covers all
    // samples of the row. A row of 2480 colour pixels at 8 bits needs a sync of 2480 in line order
    // and 7440 in pixel order.
    const std::size_t perPlane =
        static_cast<std::size_t>(info.width) * bytes *
        (info.order == Order::Line ? 1 : static_cast<std::size_t>(info.spp));
    // The sign tests matter because both values are cast to an unsigned type: a negative sync
    // would turn into a huge length and pass the comparison.
    return info.width >= 0 && info.sync >= 0 && static_cast<std::size_t>(info.sync) >= perPlane;
}

const char* SideText(int side) { return side == FRONT ? "FRONT" : "BACK"; }

// Measurement units per inch, as the conversions use it: units * dpi / divisor gives pixels. With
// a divisor of 1200, 600 units at 300 dpi are 150 pixels. The methods that divide by it here test
// for 0 first.
int Divisor(const CVlmSetting& s) { return s.GetMeasurementDivisor(); }

/// Groups per raw line for 8-bit samples: fixed by the sensor at each resolution.
int FixedGroups(int xres) { return xres == 600 ? 1872 : 936; }

/// Zeros a line's bytes from `written` to `size`: the sensor's samples fill only the front.
void ZeroRest(std::uint8_t* line, std::size_t written, std::size_t size) {
    // The test comes first because the subtraction is unsigned and would wrap when the samples
    // fill more than the line.
    if (written < size) std::memset(line + written, 0, size - written);
}

}  // namespace

// Rearranges each raw line into pixel order through the sensor layout, `streams` choosing which
// samples of the line belong to the output. `out` must already be allocated with as many lines as
// `raw`, since line l goes to line l. `width` counts the samples of a raw line and is read for 12
// bits only. Depths other than 8 and 12 fail, and a failure can leave `out` partly written, so
// callers discard it.
bool CVlmMirvaFilter::CollectImage(const CVlmImageRaster& raw, CVlmImageRaster& out,
                                   const Streams& streams, int width) {
    const ImageInfo& in = raw.Info();
    const int xres = in.xres;
    // In line order each plane of a row is a raw line of its own, so 100 rows with three planes
    // are 300 lines to collect.
    const int planesLines = in.height * in.Planes();
    const std::uint8_t* base = raw.GetBuffer();
    if (base == nullptr) return false;
    if (in.bps == 8) {
        // At 8 bits the number of groups follows from the resolution alone, not from the width of
        // the image.
        const SensorLayout layout = LayoutFor(xres, FixedGroups(xres));
        for (int l = 0; l < planesLines; ++l) {
            std::span<const std::uint8_t> line(base + static_cast<std::size_t>(l) * in.sync,
                                               in.sync);
            const std::size_t sync = static_cast<std::size_t>(out.Info().sync);
            std::uint8_t* dst = out.GetBuffer() + static_cast<std::size_t>(l) * sync;
            if (!CollectLine(line, {dst, sync}, layout, streams)) return false;
            // The callers allocate `out` without clearing it, so bytes behind the last collected
            // sample would otherwise hold leftover memory.
            ZeroRest(dst, static_cast<std::size_t>(layout.Pixels()), sync);
        }
        return true;
    }
    if (in.bps == 12) {
        const int samples = width;  // samples in one raw line of one plane
        // At 12 bits the groups come from the line itself: its samples shared out among the
        // interleaved streams. For duplex this must be the full raw width, with both sides in it.
        const SensorLayout layout = LayoutFor(xres, samples / streams.stride);
        // One buffer serves all lines; Unpack12 refills it before each collection.
        std::vector<std::uint16_t> unpacked(samples);
        for (int l = 0; l < planesLines; ++l) {
            std::span<const std::uint8_t> line(base + static_cast<std::size_t>(l) * in.sync,
                                               in.sync);
            Unpack12(line, unpacked);
            const std::size_t sync = static_cast<std::size_t>(out.Info().sync);
            std::uint8_t* bytes = out.GetBuffer() + static_cast<std::size_t>(l) * sync;
            auto* dst = reinterpret_cast<std::uint16_t*>(bytes);
            // The span counts 16-bit words while `sync` counts bytes, hence the half here and the
            // doubled pixel count in the next step.
            if (!CollectLine16(unpacked, {dst, sync / 2}, layout, streams)) return false;
            ZeroRest(bytes, 2 * static_cast<std::size_t>(layout.Pixels()), sync);
        }
        return true;
    }
    return false;
}

// Collects a single-sided piece. The result is built in a separate raster and moved over `image`
// only on success, so a failed collection leaves the input as it was. An empty piece counts as
// done.
bool CVlmMirvaFilter::ArrayCollect(CVlmImageRaster& image) {
    Trace("CVlmMirvaFilter::ArrayCollect Start");
    if (image.Empty()) return true;
    ImageInfo info = image.Info();
    if (info.bps == 12) {
        Trace("Extend12To16BitandArrayCollect Start");
        info.bps = 16;
        // The line length must grow with the depth: 2496 samples take 4992 bytes as 16-bit words.
        // At 8 bits the raw sync is kept.
        info.sync = 2 * info.width;
    } else {
        Trace("MirvaSimplexArrayCorrect Start");
    }
    CVlmImageRaster out;
    if (!out.CreateImageForOverwrite(info) || !CollectImage(image, out, kSimplex, image.GetWidth()))
        return false;
    // Only the width changes, after the collection has used the raw one; sync stays, so what lies
    // beyond the window remains as padding at the end of each line.
    out.Info().width = m_ScanSetting.GetWindowWidthPixels(SCANNER, FRONT);
    MoveTo(out, image);
    return true;
}

// Splits a raw piece whose lines carry both sides: `image` ends up as the front and `back`
// receives the back. Unlike ArrayCollect it reports failure for an empty piece.
bool CVlmMirvaFilter::Separate(CVlmImageRaster& image, CVlmImageRaster& back,
                               CVlmSideThread* backThread) {
    if (image.Empty()) return false;
    ImageInfo info = image.Info();
    info.width /= 2;
    if (info.bps == 12) {
        Trace("Extend12To16BitAndSeparate Start");
        info.bps = 16;
        info.sync = 2 * info.width;
    } else {
        Trace("MirvaSeparate Start");
        // An 8-bit line is halved in bytes, which an odd length does not allow.
        if (info.sync % 2 != 0) return false;
        info.sync /= 2;
    }
    CVlmImageRaster front;
    if (!front.CreateImageForOverwrite(info) || !back.CreateImageForOverwrite(info)) return false;
    // Taken from the undivided image: a raw line still holds both sides, and the layout divides by
    // the stride itself. The halved info.width would halve the groups a second time.
    const int width = image.GetWidth();
    // The two tasks can run at the same time because both only read `image` and each writes a
    // raster of its own.
    if (!RunOnBothThreads(
            backThread, [&] { return CollectImage(image, front, kDuplexFront, width); },
            [&] { return CollectImage(image, back, kDuplexBack, width); })) {
        return false;
    }
    // Set only once both sides are collected. The windows of the two sides are looked up
    // separately, so front and back may end up with different widths.
    front.Info().width = m_ScanSetting.GetWindowWidthPixels(SCANNER, FRONT);
    back.Info().width = m_ScanSetting.GetWindowWidthPixels(SCANNER, BACK);
    MoveTo(front, image);
    return true;
}

// Starts a new page: the slant detections are released and the tone tables marked for rebuilding.
// The paper size and margins in m_side are not cleared by the steps here.
void CVlmMirvaFilter::ResetPage() {
    CVlmDessaFilter::ResetPage();
    ReleaseSlant(FRONT);
    ReleaseSlant(BACK);
    for (auto& s : m_side) s.toneReady = false;
}

// Keeps the sheet's size in pixels of the scanner window's resolution, which is the form the size
// and slant results are computed from. A width of 10200 units at 300 dpi with a divisor of 1200
// becomes 2550. With a divisor of 0 the earlier values stay.
void CVlmMirvaFilter::SetPaperSizeResult(int paperWidth, int paperLength, int side) {
    const W& w = m_ScanSetting.Window(SCANNER, side);
    const int d = Divisor(m_ScanSetting);
    if (d == 0) return;
    // 64-bit: a length of 0x7FFFFFFF (not known) must convert without overflow.
    m_side[side].paperWidth =
        static_cast<int>(std::int64_t{paperWidth} * w.GetField(W::XAxisResolution) / d);
    m_side[side].paperLength =
        static_cast<int>(std::int64_t{paperLength} * w.GetField(W::YAxisResolution) / d);
    Trace("CVlmMirvaFilter::SetPaperSizeResult end paperwidth = %d, paperlength = %d",
          m_side[side].paperWidth, m_side[side].paperLength);
}

// Converts the margins to pixels, left and right with the horizontal resolution, top and bottom
// with the vertical one, which may differ.
void CVlmMirvaFilter::SetMarginResult(int left, int right, int top, int bottom, int side) {
    const W& w = m_ScanSetting.Window(SCANNER, side);
    const int d = Divisor(m_ScanSetting);
    if (d == 0) return;
    const int x = w.GetField(W::XAxisResolution), y = w.GetField(W::YAxisResolution);
    SideState& s = m_side[side];
    s.left = static_cast<int>(std::int64_t{left} * x / d);
    s.right = static_cast<int>(std::int64_t{right} * x / d);
    // A sheet edge above the start of the window gives a negative top, which is taken as 0.
    s.top = std::max(0, static_cast<int>(std::int64_t{top} * y / d));
    s.bottom = static_cast<int>(std::int64_t{bottom} * y / d);
    // A bottom margin that comes out below one pixel is replaced by the top one, so this must
    // follow the clamping of top. At 300 dpi and a divisor of 1200, top 40 and bottom -8 give 10
    // and -2, and bottom becomes 10.
    if (s.bottom < 1) s.bottom = s.top;
    Trace("CVlmMirvaFilter::SetMarginResult end left = %d, right = %d, top = %d, bottom = %d",
          s.left, s.right, s.top, s.bottom);
}

// Runs the correction steps on one piece of one side, in place. The order is part of the contract:
// each step reads the depth, sample order and width that the one before leaves. The first step
// that fails ends the run, and the piece then stays as far as it had got.
bool CVlmMirvaFilter::SpecialFilter(CVlmImageRaster& image, int status, int side) {
    Trace("CVlmMirvaFilter::SpecialFilter (%s) start", SideText(side));
    // A format given to this lambda must hold exactly seven %d in this order; the size is cast to
    // int because variable arguments are not converted to match the format.
    auto describe = [&](const char* format) {
        if (!TraceOn()) return;
        const ImageInfo& i = image.Info();
        Trace(format, i.width, i.height, i.sync, i.bps, i.spp, static_cast<int>(i.order),
              static_cast<int>(image.GetSize()));
    };
    describe("CVlmMirvaFilter::SpecialFilter start (w=%d, h=%d, syn=%d, b=%d, s=%d, o=%d size=%d)");
    Trace("CVlmMirvaFilter::CutOffSet (%s) before", SideText(side));
    if (!CutOffSet(image, status, SCANNER, DRIVER, side)) return false;
    Trace("CVlmMirvaFilter::ImageExtend12To16 (%s) before", SideText(side));
    // Must precede the shading, which reads samples as bytes or as 16-bit words and has no path
    // for packed 12-bit ones.
    if (!ImageExtend12To16(image)) return false;
    Trace("CVlmMirvaFilter::DetectSlandAnd4Points (%s) before", SideText(side));
    // Runs before the columns are cut, because the detection is set up with the width and position
    // of the whole scanner window.
    if (!DetectSlandAnd4Points(image, status, side)) return false;
    Trace("CVlmMirvaFilter::Shading (%s) before", SideText(side));
    // The sRGB conversion is a matter of each pixel alone, so it gives the same bytes before the
    // columns are cut as after; the shading does it while each line it writes is in cache.
    const std::optional<ColorMatrix> srgb = SrgbMatrix();
    // Carries the shading's answer to SRGBConversion, so that the matrix is applied once: either
    // line by line during the shading or afterwards in a pass of its own.
    bool converted = false;
    if (!Shading(image, side, srgb ? &*srgb : nullptr, &converted)) return false;
    Trace("CVlmMirvaFilter::ColorGap (%s) before", SideText(side));
    if (!ColorGap(image)) return false;
    Trace("CVlmMirvaFilter::CutOutVertical (%s) before", SideText(side));
    if (!CutOutVertical(image, status, SCANNER, DRIVER, side)) return false;
    Trace("CVlmMirvaFilter::SRGBConversion (%s) before", SideText(side));
    if (!SRGBConversion(image, converted)) return false;
    Trace("CVlmMirvaFilter::Packing1 (%s) before", SideText(side));
    Packing1(image);
    describe("CVlmMirvaFilter::SpecialFilter end (w=%d, h=%d, syn=%d, b=%d, s=%d, o=%d size=%d)");
    return true;
}

// Brings a 12-bit piece to 16-bit words and collects it as simplex. Pieces that ArrayCollect or
// Separate already extended carry a depth of 16 and pass through untouched.
bool CVlmMirvaFilter::ImageExtend12To16(CVlmImageRaster& image) {
    if (image.GetBps() != 12 || image.Empty()) return true;
    ImageInfo info = image.Info();
    // A pixel-ordered colour line is one raw line holding all three samples of every pixel.
    const int samples = info.order == Order::Pixel ? info.width * info.spp : info.width;
    info.bps = 16;
    // For 100 colour pixels this is 600 bytes in pixel order, and 200 bytes for each plane in line
    // order. The width in pixels does not change here.
    info.sync = 2 * samples;
    CVlmImageRaster out;
    if (!out.CreateImageForOverwrite(info) || !CollectImage(image, out, kSimplex, samples))
        return false;
    MoveTo(out, image);
    return true;
}

// Derives the shading lines of a side from a black and a white calibration image of 16-bit
// samples. The gain of a sample is target * 4096 / (white - black), so 4096 leaves the level
// unchanged. Black 200, white 3200 and target 3905 give 3905 * 4096 / 3000 = 5331. Nothing is
// stored until the input has been checked, so a failure keeps the earlier lines.
bool CVlmMirvaFilter::SetShadingData(const CVlmImageRaster& black, const CVlmImageRaster& white,
                                     int side) {
    const std::size_t whiteSamples = white.GetSize() / 2;
    const std::size_t blackSamples = black.GetSize() / 2;
    const std::uint8_t* wb = white.GetBuffer();
    const std::uint8_t* bb = black.GetBuffer();
    if (whiteSamples == 0 || blackSamples == 0 || wb == nullptr || bb == nullptr) return false;
    // Working copies: the black line is changed below while the caller's images are const, and
    // memcpy sets no demand on the alignment of their byte buffers.
    std::vector<std::uint16_t> whiteLine(whiteSamples), blackLine(blackSamples);
    std::memcpy(whiteLine.data(), wb, whiteSamples * 2);
    std::memcpy(blackLine.data(), bb, blackSamples * 2);
    const bool colour = white.GetSpp() == 3;
    const int planes = colour && white.Info().order == Order::Line ? 3 : 1;
    const std::size_t n = planes == 3 ? whiteSamples / 3 : whiteSamples;
    // The colour target of each sample: by plane for line order, by sample for pixel order.
    auto targetIndex = [&](std::size_t i) -> std::size_t {
        // The upper limit catches the remainder when the samples do not divide by three: with 10
        // samples n is 3, and sample 9 would otherwise fall into a fourth plane. The lower limit
        // on n avoids a division by zero for fewer than three samples.
        if (planes == 3) return std::min<std::size_t>(i / std::max<std::size_t>(n, 1), 2);
        return colour ? i % 3 : 0;
    };

    std::uint32_t targets[3];
    if (colour) {
        targets[0] = FilterSwitch("ShadingTarget.Feeder.Red", 4152);
        targets[1] = FilterSwitch("ShadingTarget.Feeder.Green", 4206);
        targets[2] = FilterSwitch("ShadingTarget.Feeder.Blue", 4176);
    } else {
        targets[0] = targets[1] = targets[2] = FilterSwitch("ShadingTarget.Feeder.Gray", 3905);
    }
    std::vector<std::uint16_t> gain(whiteSamples);
    const bool cancel = FilterSwitch("CancelShading") != 0;
    // Cancelling makes the shading neutral instead of skipping it: black 0 and 4095 * 4096 / 4095
    // = 4096 for each gain. Lines are still stored, so pieces take the same path as with real
    // shading.
    if (cancel) {
        targets[0] = targets[1] = targets[2] = 4095;
        std::fill(blackLine.begin(), blackLine.end(), std::uint16_t{0});
    }
    for (std::size_t i = 0; i < whiteSamples; ++i) {
        // A black line shorter than the white one is repeated: with 2480 black samples and three
        // white planes of 2480, sample 2480, the first of the second plane, uses black 0 again.
        const int k = blackLine[i % blackSamples];
        // White can measure darker than black at a sample; the difference is then 0 and handled as
        // such below, not as a negative divisor.
        const int w = cancel ? 4095 : std::max(0, whiteLine[i] - k);
        const std::uint32_t target = targets[targetIndex(i)];
        // Handled apart, because a white equal to its black would otherwise turn a target of 0
        // into the largest gain.
        if (target == 0) {
            gain[i] = 0;
        } else if (w != 0 && target < 16u * static_cast<std::uint32_t>(w)) {
            gain[i] = static_cast<std::uint16_t>(target * 4096 / w);
        } else {
            gain[i] = 0xFFFF;
        }
    }
    if (FilterSwitch("ShadingDebug") != 0) {
        WriteSampleLog("ShadingBlackData.log", blackLine);
        // The log named for white data receives the computed gains; the measured white goes to the
        // raw log. This matches SetShadingFile, which takes a white file as gains.
        WriteSampleLog("ShadingWhiteData.log", gain);
        WriteSampleLog("ShadingWhiteRawData.log", whiteLine);
    }
    // The 12-bit line must be copied before the shift below overwrites it. Pieces of 16 bits
    // subtract this one, 8-bit pieces the shifted one: a black of 200 is kept as 200 here and as
    // 12 there.
    m_black12[side] = blackLine;
    for (auto& k : blackLine) k = static_cast<std::uint16_t>(k >> 4);
    m_black[side] = std::move(blackLine);
    m_gain[side] = std::move(gain);
    // Stored together with the gains because GainPlane slices them by this number.
    m_gainPlanes[side] = planes;
    return true;
}

// Replaces one shading line from a file image, gains when `white` is set and black otherwise,
// leaving the other line as it is. Samples are used as they stand, with no targets applied. Fewer
// than two bytes hold no sample and fail.
bool CVlmMirvaFilter::SetShadingFile(const CVlmImageRaster& line, int side, bool white) {
    const std::uint8_t* bytes = line.GetBuffer();
    if (bytes == nullptr || line.GetSize() < 2) return false;
    std::vector<std::uint16_t> samples(line.GetSize() / 2);
    std::memcpy(samples.data(), bytes, samples.size() * 2);
    side &= 1;
    if (white) {
        m_gain[side] = std::move(samples);
        // Gains from a file count as one plane, so GainPlane returns the same line for all three
        // colours.
        m_gainPlanes[side] = 1;
    } else {
        // A black file holds the black as calibration measured it (the ShadingDebug dump writes
        // it so), on the 12-bit scale: 8-bit pieces take it shifted, as they do the
        // calibration's own.
        m_black12[side] = samples;
        for (auto& k : samples) k = static_cast<std::uint16_t>(k >> 4);
        m_black[side] = std::move(samples);
    }
    return true;
}

bool CVlmMirvaFilter::Shading(CVlmImageRaster& image, int side, const ColorMatrix* srgb,
                              bool* converted) {
    Trace("CVlmMirvaFilter::Shading called");
    // Cleared before the early returns below, which leave the colours unconverted.
    if (converted != nullptr) *converted = false;
    if (image.Empty()) return true;
    const ImageInfo& info = image.Info();
    const bool colour = info.spp == 3;
    if (!HasShading(side)) {
        Trace("CVlmMirvaFilter::Shading GetSize == 0");
        if (info.bps == 16) {
            Trace("CVlmMirvaFilter::Shading image.GetBps() == 16");
            return ScaleUnshaded(image);
        }
        // Still unshaded, but line-ordered colour is put into the pixel order that every later
        // step reads.
        if (!(colour && info.order == Order::Line)) return true;
    }
    const std::size_t samples = static_cast<std::size_t>(info.width) * info.spp;
    if (!LineHoldsItsSamples(info)) {
        Trace("CVlmMirvaFilter::Shading a line is shorter than its width");
        return false;
    }
    // Where the black and gain lines reach every sample, each byte of the output is written: fresh
    // output needs no zeros first, and grey lines lose their padding here instead of being moved
    // once more when the columns are cut. Otherwise everything goes as it always went.
    const bool covers = ShadingCovers(side, info);
    // The matrix needs three samples per pixel, and a caller that cannot be told of the conversion
    // might apply it again.
    if (!colour || converted == nullptr) srgb = nullptr;
    if (srgb != nullptr) *converted = true;
    if (info.bps == 8 && !colour) {
        const std::size_t sync = static_cast<std::size_t>(info.sync);
        const std::size_t packed = covers && samples <= sync ? samples : sync;
        ShadingGray(image, packed, image, side);
        if (packed != sync) {
            // Changed only after the last line is shaded, because the lines are read at the old
            // distance while they are written at the new one.
            image.Info().sync = static_cast<int>(packed);
            image.Resize();
        }
        return true;
    }
    if (info.bps == 8 && info.order == Order::Pixel) {
        Trace("CVlmMirvaFilter::Shading image.GetSpp() == 3");
        ShadingColor(image, image, side, srgb);
        return true;
    }
    ImageInfo outInfo = info;
    outInfo.bps = 8;
    outInfo.order = Order::Pixel;
    // The output has no padding and one byte per sample: 2550 colour pixels make a line of 7650
    // bytes.
    outInfo.sync = info.spp * info.width;
    CVlmImageRaster temp;
    if (info.bps == 8) {
        Trace("CVlmMirvaFilter::Shading image.GetSpp() == 3");
        Trace("CVlmMirvaFilter::Shading CVlmImageRaster temp before");
        Trace("CVlmMirvaFilter::Shading temp.CreateImageEx(iInfo) size = %d",
              static_cast<int>(outInfo.LineBytes() * outInfo.height));
    }
    const auto fill = covers ? CVlmImageRaster::Fill::Overwritten : CVlmImageRaster::Fill::Zeros;
    if (!temp.CreateImageEx(outInfo, fill)) return false;
    if (info.bps == 8) Trace("CVlmMirvaFilter::Shading temp.CreateImageEx(iInfo) after");
    if (colour) {
        ShadingColor(temp, image, side, srgb);
    } else {
        ShadingGray(temp, static_cast<std::size_t>(outInfo.sync), image, side);
    }
    if (info.bps == 8) Trace("CVlmMirvaFilter::Shading ShadingColor after");
    // `info` refers to the image itself, so tests on the depth or order of the source belong
    // before this move.
    MoveTo(temp, image);
    if (image.GetBps() == 8 && colour) Trace("CVlmMirvaFilter::Shading image.Attach(temp) after");
    return true;
}

// Tells whether shading will write each sample of the output. The answer decides if the output may
// be allocated without clearing, so a wrong yes would leave leftover memory in the picture. At
// 2480 colour pixels, line order needs 2480 black samples and as many gains per plane; pixel order
// needs 7440 of both.
bool CVlmMirvaFilter::ShadingCovers(int side, const ImageInfo& info) const {
    if (!HasShading(side)) return true;  // only interleaved
    const bool lineColour = info.spp == 3 && info.order == Order::Line;
    // 16-bit line-ordered colour holds on to the last black and gain sample past their end.
    if (lineColour && info.bps != 8) return true;
    // Line-ordered colour takes one black sample and one gain of each plane per pixel; anything
    // else a black sample and a gain of the first plane per sample.
    const std::size_t perLine = static_cast<std::size_t>(info.width) * (lineColour ? 1 : info.spp);
    const std::span<const std::uint16_t> black = info.bps == 8 ? m_black[side] : m_black12[side];
    if (black.size() < perLine) return false;
    for (int plane = 0; plane < (lineColour ? 3 : 1); ++plane)
        if (GainPlane(side, plane).size() < perLine) return false;
    return true;
}

// Gives the gains of one plane, or the whole line for each plane when only one is stored. With
// 7440 gains in three planes, plane 1 starts at 2480. The span is a view into m_gain and does not
// outlive a new shading line.
std::span<const std::uint16_t> CVlmMirvaFilter::GainPlane(int side, int plane) const {
    const std::size_t planeGain = m_gain[side].size() / m_gainPlanes[side];
    const int p = m_gainPlanes[side] == 3 ? plane : 0;
    return {m_gain[side].data() + p * planeGain, planeGain};
}

// `target` may be `source` itself for 8 bits, provided targetSync is not larger than the source's
// sync; with a larger one, a line would overwrite the next before it is read. For 16 bits the
// caller passes a separate target.
void CVlmMirvaFilter::ShadingGray(CVlmImageRaster& target, std::size_t targetSync,
                                  CVlmImageRaster& source, int side) const {
    const ImageInfo& info = source.Info();
    const std::size_t n = static_cast<std::size_t>(info.width) * info.spp;
    const std::span<const std::uint16_t> black = m_black[side], black12 = m_black12[side];
    const std::span<const std::uint16_t> gain = GainPlane(side, 0);
    for (int y = 0; y < info.height; ++y) {
        // In place, a line moves only towards the start of the buffer, and each sample is read
        // before anything is written over it.
        std::uint8_t* dst = target.GetBuffer() + static_cast<std::size_t>(y) * targetSync;
        if (info.bps == 8) {
            ShadeLine8({source.Line(y), n}, black, gain, {dst, n});
        } else {
            ShadeLine16({reinterpret_cast<const std::uint16_t*>(source.Line(y)), n}, black12, gain,
                        {dst, n});
        }
    }
}

// Shades colour row by row and, with a matrix given, converts each row right after. Target and
// source may be the same raster only for 8-bit pixel order, where input and output bytes coincide;
// from line order, interleaving in place would overwrite planes not yet read.
void CVlmMirvaFilter::ShadingColor(CVlmImageRaster& target, CVlmImageRaster& source, int side,
                                   const ColorMatrix* srgb) const {
    const ImageInfo& info = source.Info();
    const std::size_t n = static_cast<std::size_t>(info.width);
    const std::span<const std::uint16_t> black = m_black[side], black12 = m_black12[side];
    const PlaneGains gains{GainPlane(side, 0), GainPlane(side, 1), GainPlane(side, 2)};
    const bool shade = HasShading(side);
    for (int y = 0; y < info.height; ++y) {
        const std::uint8_t* in = source.Line(y);
        std::uint8_t* dst = target.Line(y);
        ShadeColourLine(info, in, dst, n, black, black12, gains, shade);
        if (srgb != nullptr) ConvertSrgbLine({dst, 3 * n}, *srgb);
    }
}

void CVlmMirvaFilter::ShadeColourLine(const ImageInfo& info, const std::uint8_t* in,
                                      std::uint8_t* dst, std::size_t n,
                                      std::span<const std::uint16_t> black,
                                      std::span<const std::uint16_t> black12,
                                      const PlaneGains& gains, bool shade) {
    if (info.order == Order::Pixel) {
        // Black and gain sample by sample.
        if (info.bps == 8) {
            // gains.r serves all three colours here: in pixel order the calibration stores its
            // gains as one line in sample order, and GainPlane hands out that line for plane 0.
            ShadeLine8({in, 3 * n}, black, gains.r, {dst, 3 * n});
        } else {
            ShadeLine16({reinterpret_cast<const std::uint16_t*>(in), 3 * n}, black12, gains.r,
                        {dst, 3 * n});
        }
        return;
    }
    // Line order: one black sample per pixel position for all three planes, the gain of each
    // plane; the output is pixel-ordered.
    if (info.bps == 8) {
        // The planes of a row lie one sync apart, so padding at the end of a plane is skipped.
        std::span<const std::uint8_t> r(in, n), g(in + info.sync, n), b(in + 2 * info.sync, n);
        if (shade) {
            ShadePlanes8(r, g, b, black, gains, {dst, 3 * n});
        } else {
            InterleavePlanes8(r, g, b, {dst, 3 * n});
        }
        return;
    }
    // `shade` is not asked here because Shading sends 16-bit pieces without shading lines to
    // ScaleUnshaded. The index limits below rely on that: they subtract 1 from the sizes, which
    // must not be 0. Sample i of plane p lands at i * 3 + p, so pixel 5 of the second plane goes
    // to byte 16.
    for (int p = 0; p < 3; ++p) {
        const auto* samples = reinterpret_cast<const std::uint16_t*>(in + p * info.sync);
        const std::span<const std::uint16_t> gain = p == 0 ? gains.r : p == 1 ? gains.g : gains.b;
        for (std::size_t i = 0; i < n; ++i) {
            dst[i * 3 + p] = Shade12(samples[i], black12[std::min(i, black12.size() - 1)],
                                     gain[std::min(i, gain.size() - 1)]);
        }
    }
}

// Reduces 16-bit words holding 12-bit values to bytes when there is no shading, and interleaves
// line-ordered colour on the way. The result goes to a new raster because both depth and layout
// change.
bool CVlmMirvaFilter::ScaleUnshaded(CVlmImageRaster& image) const {
    const ImageInfo& info = image.Info();
    ImageInfo outInfo = info;
    outInfo.bps = 8;
    outInfo.order = Order::Pixel;
    outInfo.sync = info.spp * info.width;
    CVlmImageRaster out;
    if (!out.CreateImageEx(outInfo)) return false;
    const int planes = info.Planes();
    // With three planes each pass covers one colour, a sample per pixel; otherwise the single pass
    // covers all samples of the row in their existing order.
    const std::size_t count = static_cast<std::size_t>(info.width) * (planes == 3 ? 1 : info.spp);
    for (int y = 0; y < info.height; ++y) {
        std::uint8_t* dst = out.Line(y);
        for (int p = 0; p < planes; ++p) {
            const auto* samples =
                reinterpret_cast<const std::uint16_t*>(image.Line(y) + p * info.sync);
            for (std::size_t i = 0; i < count; ++i) {
                const int v = samples[i];
                // Values up to 4095 are spread over 16 bits and cut to the upper byte: 2000
                // becomes 32000 and then 125, 4095 becomes 255. Larger ones are held at 255
                // instead of wrapping round to dark.
                dst[planes == 3 ? i * 3 + p : i] =
                    static_cast<std::uint8_t>((v < 4096 ? v * 16 : 0xFFFF) >> 8);
            }
        }
    }
    MoveTo(out, image);
    return true;
}

// Cuts the columns outside the driver's window, leaving the rows alone. The three unnamed
// parameters are not used: the windows read are those of the scanner and the driver.
bool CVlmMirvaFilter::CutOutVertical(CVlmImageRaster& image, int, int, int, int side) {
    if (image.Empty()) return true;
    const W& scanner = m_ScanSetting.Window(SCANNER, side);
    const W& driver = m_ScanSetting.Window(DRIVER, side);
    const int d = Divisor(m_ScanSetting);
    if (d == 0) return false;
    // Positions are computed at 300 or 600 dpi, whichever step the scanner window's resolution
    // falls in: up to 300 counts as 300, and 400 would count as 600.
    const int r = scanner.GetField(W::XAxisResolution) <= 300 ? 300 : 600;
    const int start = static_cast<int>(std::int64_t{driver.Signed(W::XAxisUpperLeft)} * r / d);
    // The width is read as an unsigned 32-bit value, unlike the position, which may be negative.
    // The 64-bit product keeps a large width from overflowing before the division.
    int width = static_cast<int>(
        std::int64_t{static_cast<std::uint32_t>(driver.GetField(W::WindowWidth))} * r / d);
    width = std::min(width, m_ScanSetting.GetWindowWidthPixels(SCANNER, side));
    // Keeps the cut inside the image: with 2592 columns and a start of 100 at most 2492 remain. A
    // negative start counts as 0 here so that it cannot raise the limit; it is refused just below.
    width = std::min(width, image.GetWidth() - std::max(start, 0));
    if (start < 0 || width <= 0) return false;
    return image.CropColumns(start, width);
}

// Gives the matrix for the colour conversion, or nothing when the conversion is cancelled.
// SpecialFilter fetches it ahead of the shading so that both can be done in one pass over the
// lines.
std::optional<ColorMatrix> CVlmMirvaFilter::SrgbMatrix() const {
    if (FilterSwitch("CancelSRGB") != 0) return std::nullopt;
    ColorMatrix m = kSrgbMatrix;
    if (FilterSwitch("CustomSRGB") != 0) {
        // Read once for the piece: the switches do not change between its lines.
        static const char* const kNames[3][3] = {{"FeederSRGB00", "FeederSRGB01", "FeederSRGB02"},
                                                 {"FeederSRGB10", "FeederSRGB11", "FeederSRGB12"},
                                                 {"FeederSRGB20", "FeederSRGB21", "FeederSRGB22"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = static_cast<std::int32_t>(FilterSwitch(kNames[r][c], r == c ? 1024 : 0));
    }
    return m;
}

// Converts a colour piece that the shading has not converted yet. Pieces other than 24-bit
// pixel-ordered ones, such as grey, pass unchanged and count as success.
bool CVlmMirvaFilter::SRGBConversion(CVlmImageRaster& image, bool converted) {
    if (image.Empty() || FilterSwitch("CancelSRGB") != 0) return true;
    if (image.GetBps() * image.GetSpp() != 24 || image.Info().order != Order::Pixel) return true;
    Trace("CVlmMirvaFilter::SRGBConversion Start");
    if (!converted) {
        // The dereference relies on the CancelSRGB test at the top, which is the one case in which
        // SrgbMatrix returns nothing.
        const ColorMatrix m = *SrgbMatrix();
        for (int y = 0; y < image.GetHeight(); ++y) {
            ConvertSrgbLine({image.Line(y), static_cast<std::size_t>(image.GetWidth()) * 3}, m);
        }
    }
    Trace("CVlmMirvaFilter::SRGBConversion End");
    return true;
}

// Maps the samples of a piece through the page's tone table, in place. The table is built once per
// page and side from the settings of window `to` and reused for later pieces, so a settings change
// in mid-page has no effect until the next one.
bool CVlmMirvaFilter::InternalGamma(CVlmImageRaster& image, int status, int from, int to,
                                    int side) {
    SideState& s = m_side[side];
    // A new page builds its tables again, from its first piece that has data.
    if (status == FIRST_IMAGE || status == COMPLETE_IMAGE) s.toneReady = false;
    if (image.Empty()) return true;
    // Built on the page's first piece that has data: an empty first piece carries no description.
    if (!s.toneReady) {
        Trace("CVlmMirvaFilter::InternalGamma Initialize");
        const W& tw = m_ScanSetting.Window(to, side);
        int brightness = tw.GetField(W::Brightness);
        if (brightness == 0) brightness = 128;
        const int contrast = tw.GetField(W::Contrast);
        // Maps contrast 1 to 255 onto the steps 1 to 7, with 0 taking the middle step 4. Contrast
        // 128 gives 896 / 255 + 1 = 4, and 255 gives 8, which the clamp brings down to 7.
        const int contrastIndex = contrast == 0 ? 4 : std::clamp(contrast * 7 / 255 + 1, 1, 7);
        const int composition = tw.GetField(W::ImageComposition);
        ToneKind kind;
        // The order of the cases counts: colour samples take the curve whatever the composition
        // says, and a source window of one bit per pixel is linear even for halftone.
        if (image.GetSpp() == 3) {
            kind = ToneKind::Curve;
        } else if (composition == W::kGrey || composition == W::kColour ||
                   m_ScanSetting.Window(from, side).GetField(W::BitsPerPixel) == 1) {
            kind = ToneKind::Linear;
        } else if (composition == W::kHalftone) {
            kind = ToneKind::Curve;
        } else {
            kind = ToneKind::Gamma;
        }
        const CVlmDefineScanModeData& page =
            m_ScanSetting.m_FilterControl[to == RESAMPLING ? RESAMPLING : DRIVER];
        const int mode = page.Get(side == FRONT ? P::FrontFilterMode : P::BackFilterMode);
        if (mode != 0) {
            Trace("FilterMode is %d", mode);
            // A filter mode other than 0 overrides the choice made above: 1 is gamma, 2 the curve,
            // and other values leave the tones unchanged.
            kind = mode == 1 ? ToneKind::Gamma : mode == 2 ? ToneKind::Curve : ToneKind::Identity;
        }
        s.tone[0] = MakeToneTable(kind, brightness, contrastIndex);
        s.tone[1] = s.tone[2] = s.tone[0];
        s.pairs = PairToneTable(s.tone[0]);
        s.toneReady = true;
        // Both sides write the one file: beside the other side's thread it waits its turn.
        if (FilterSwitch("GammaDebug") != 0) DoOrKeep([tone = s.tone[0]] { WriteToneLog(tone); });
    }
    Trace("CVlmMirvaFilter::InternalGamma Start");
    for (int y = 0; y < image.GetHeight(); ++y) {
        // The same table applies to all colours, so the line is mapped as plain bytes without
        // regard to its sample order.
        s.pairs.Apply({image.Line(y), image.Info().LineBytes()});
    }
    Trace("CVlmMirvaFilter::InternalGamma End");
    return true;
}

void CVlmMirvaFilter::WriteToneLog(const ToneTable& table) {
    // Opened in binary mode so that the line ends are written as given. The name is fixed, so a
    // later log replaces the earlier one; a file that cannot be opened is passed over, as the log
    // does not affect the scan.
    std::FILE* file = std::fopen((GetHost().TempFolder() + "GammaData").c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "trace gamma data\r\n%d\r\n", static_cast<int>(table.size()));
    for (std::uint8_t v : table) std::fprintf(file, "%d\r\n", v);
    std::fclose(file);
}

// --- slant and size of the sheet, through the image-processing library ---

void CVlmMirvaFilter::ReleaseSlant(int side) { m_Slant[side & 1].reset(); }

// Feeds a piece to the slant and size detection of its side, created on first use. Unless
// automatic size or deskew asks for it, this returns success without creating one. The results are
// fetched later through GetAutoSizeResult and GetDetectSlantResult.
bool CVlmMirvaFilter::DetectSlandAnd4Points(CVlmImageRaster& image, int status, int side) {
    Trace("CVlmMirvaFilter::DetectSlandAnd4Points called");
    if (!m_ScanSetting.IsAutoSize(DRIVER) && !m_ScanSetting.IsDeskewDetect()) return true;
    Trace("DetectSlandAnd4Points start (side = %s)", SideText(side));
    auto& slant = m_Slant[side & 1];
    if (!slant) slant = std::make_unique<CVlmDetectSlantAndSize>(m_imaging);
    // The base class is named because the detection's own Init, with its five arguments, starts a
    // measurement and is called further down, once per page.
    if (!slant->CVlmIpBase::Init()) return false;
    // The detection starts on the page's first piece that has data: an empty one has no
    // description.
    if (image.Empty()) return true;
    if (status == COMPLETE_IMAGE) return true;  // a whole page in one piece is not measured
    if (!slant->Started()) {
        const int divisor = Divisor(m_ScanSetting);
        if (divisor == 0) return false;
        // The piece supplies the format, but the size is replaced by that of the whole scanner
        // window, since a piece holds only some of the page's rows.
        IMGINFO page = DescribeImage(image);
        page.lWidth = static_cast<std::uint32_t>(m_ScanSetting.GetWindowWidthPixels(SCANNER, side));
        page.lHeight =
            static_cast<std::uint32_t>(m_ScanSetting.GetWindowLengthPixels(SCANNER, side));
        // The reference point lies in the middle of the window horizontally and at the top margin
        // vertically: a TopMargin of 600 units at 300 dpi with a divisor of 1200 is row 150.
        const int x = m_ScanSetting.GetUpperLeftXPixels(side) + static_cast<int>(page.lWidth) / 2;
        const int y =
            static_cast<int>(std::int64_t{m_ScanSetting.TopMargin} * image.Info().yres / divisor);
        if (!slant->Init(page, x, y, image.Info().xres, image.Info().yres)) return false;
    }
    // The last piece is flagged to the detection; the switch is passed on as a plain yes or no.
    return slant->Piece(image, status == LAST_IMAGE, FilterSwitch("DetectSlantAndSize") != 0);
}

// Fails when no detection exists for the side, leaving the output arguments alone. It works with
// the paper size and margins in pixels, so SetPaperSizeResult and SetMarginResult must have run
// for this page first.
bool CVlmMirvaFilter::GetAutoSizeResult(int& x, int& y, int& width, int& length, int side) {
    const auto& slant = m_Slant[side & 1];
    const SideState& s = m_side[side & 1];
    return slant &&
           slant->GetAutoSizeResult(Divisor(m_ScanSetting), s.paperWidth, s.paperLength,
                                    {s.left, s.right, s.top, s.bottom}, x, y, width, length);
}

// As for the size, there is no result without a detection for the side. The paper size goes into
// the corner points, while the margins are not used.
bool CVlmMirvaFilter::GetDetectSlantResult(VlmPoint& leftTop, VlmPoint& rightTop,
                                           VlmPoint& leftBottom, VlmPoint& rightBottom,
                                           VlmPoint& slant, int side) {
    const auto& detection = m_Slant[side & 1];
    return detection &&
           detection->GetFourPointResult(Divisor(m_ScanSetting), m_side[side & 1].paperWidth,
                                         m_side[side & 1].paperLength, leftTop, rightTop,
                                         leftBottom, rightBottom, slant);
}

// --- the model's colour-or-grey thresholds ---

bool CMirvaColorOrGrayThreshold::Build(std::uint8_t* table, int size) const {
    static constexpr double kFactor[7] = {0.028, 0.069, 0.11, 0.16, 0.21, 0.26, 0.31};
    // The level indexes kFactor and the loop fills 256 entries, so other sizes and levels are
    // refused before the table is touched.
    if (size != 256 || m_level < 1 || m_level > 7) return false;
    const double k = kFactor[m_level - 1];
    for (int i = 0; i < 256; ++i) {
        // Each entry starts as its own index, which is what stays when one of the tests below
        // skips the calculation.
        table[i] = static_cast<std::uint8_t>(i);
        const double v = 347 * std::pow(i / 255.0, 1 / 2.2) - 55;
        // Dark values, up to index 16, keep their own index as the threshold. The test also keeps
        // v - 45 above 0 for the division that follows.
        if (v <= 45) continue;
        const double shifted = v - v * (5 / (v - 45) + k);
        if (shifted < 0 || i == 0) continue;
        const double back = 255 * std::pow((shifted + 55) / 347, 2.2);
        // The threshold is the distance between a value and its reduced counterpart, rounded to
        // the nearest. For i = 255 at level 1, v is 292, shifted about 277.9 and back about 232.8,
        // so the entry is 22; level 7 gives 130.
        const int n = static_cast<int>(i - back + 0.5);
        // Held between 0 and i, so the result fits a byte and a threshold does not exceed the
        // value it belongs to.
        table[i] = static_cast<std::uint8_t>(std::max(0, std::min(i, n)));
    }
    return true;
}

void CVlmMirvaFilter::SetColorOrGrayLevels(int side, int level1, int level2) {
    // The second level is used by the base class alone; the table set below depends on level1, for
    // which Build accepts 1 to 7.
    CVlmFilter::SetColorOrGrayLevels(side, level1, level2);
    // The model's own thresholds, from the first level, when that level can build them.
    SetColorOrGrayThresholdTable(side, CMirvaColorOrGrayThreshold(level1));
}

}  // namespace vscan
