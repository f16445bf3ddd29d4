// Re-sampling: a page kept in the driver's window is processed again for the window of a RESCAN,
// block by block, and the page itself stays as it was.
#include <algorithm>
#include <cstring>
#include <optional>

#include "Filter.h"
#include "Trace.h"
#include "Results.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {

/// Widens an image of 8-bit samples to `width` pixels, the new columns at the right the scanner's
/// black background; false, with the image unchanged, when it cannot.
bool WidenWithBackground(CVlmImageRaster& image, int width) {
    const ImageInfo& info = image.Info();
    if (info.bps != 8 || width <= info.width || image.GetBuffer() == nullptr) return false;
    const int pixelBytes = info.order == Order::Line ? 1 : info.spp;
    ImageInfo wide = info;
    wide.width = width;
    wide.sync = width * pixelBytes;
    CVlmImageRaster out;
    if (!out.CreateImageEx(wide)) return false;
    const std::size_t have = static_cast<std::size_t>(info.width) * pixelBytes;
    const int planes = info.Planes();
    for (int y = 0; y < info.height; ++y) {
        for (int p = 0; p < planes; ++p)
            std::memcpy(out.Line(y) + p * wide.sync, image.Line(y) + p * info.sync, have);
    }
    MoveTo(out, image);
    return true;
}

}  // namespace

CVlmFilter::CVlmCutOut CVlmFilter::MakeCutOut(const CVlmImageRaster& image, bool wholePage,
                                              int side, int divisor) const {
    const CVlmSetting& set = m_ScanSetting;
    const W& drv = set.Window(DRIVER, side);
    const W& res = set.Window(RESAMPLING, side);
    const int dx = drv.GetField(W::XAxisResolution), dy = drv.GetField(W::YAxisResolution);
    // The offset of the re-sampling window in the driver's, in pixels of the driver's window: the
    // first pixel whose centre lies inside the re-sampling window, so that a window that starts
    // on a sheet's edge off this resolution's grid takes in no line or column that is mostly the
    // background before it.
    auto offset = [divisor](std::int32_t from, std::int32_t to, int resolution) {
        const std::int64_t twice = 2 * (std::int64_t{to} - from) * resolution - divisor;
        const std::int64_t step = 2 * std::int64_t{divisor};
        return std::max(0, static_cast<int>(twice >= 0 ? (twice + step - 1) / step : 0));
    };
    CVlmCutOut cut;
    // The driver's own sizes: the sensor margin narrows only the collected raw line.
    cut.width = set.CVlmSetting::GetWindowWidthPixels(DRIVER, side);
    cut.length = set.GetWindowLengthPixels(DRIVER, side);
    if (set.IsAutoSize(SCANNER)) {
        cut.width = image.GetWidth();
        if (wholePage) cut.length = image.GetHeight();
    }
    cut.offsetX = offset(drv.Signed(W::XAxisUpperLeft), res.Signed(W::XAxisUpperLeft), dx);
    cut.offsetY = offset(drv.Signed(W::YAxisUpperLeft), res.Signed(W::YAxisUpperLeft), dy);
    cut.newWidth = set.GetWindowWidthAt(side, RESAMPLING, dx);
    cut.newLength = static_cast<int>(
        std::int64_t{static_cast<std::uint32_t>(res.GetField(W::WindowLength))} * dy / divisor);
    if (set.IsAutoSize(RESAMPLING)) {
        cut.newWidth = cut.width;
        if (wholePage) cut.newLength = cut.length;
    }
    Trace("cutout:width=%d, length=%d, offset x=%d, offset y=%d, newWidth=%d, newLength=%d",
          cut.width, cut.length, cut.offsetX, cut.offsetY, cut.newWidth, cut.newLength);
    return cut;
}

int CVlmFilter::ResampledLength(const CVlmCutOut& cut, bool wholePage, int side) const {
    const CVlmSetting& set = m_ScanSetting;
    const int dy = set.Window(DRIVER, side).GetField(W::YAxisResolution);
    if (set.IsAutoSize(RESAMPLING) && wholePage && dy != 0)
        return cut.newLength * set.Window(RESAMPLING, side).GetField(W::YAxisResolution) / dy;
    return set.GetWindowLengthPixels(RESAMPLING, side);
}

void CVlmFilter::PrepareResampling(const CVlmImageRaster& image, bool wholePage) {
    const int s = m_ResamplingSide & 1;
    const CVlmSetting& set = m_ScanSetting;
    const W& drv = set.Window(DRIVER, s);
    const W& res = set.Window(RESAMPLING, s);
    const int divisor = set.GetMeasurementDivisor();
    if (divisor == 0 || drv.GetSize() < W::kBasicSize || res.GetSize() < W::kBasicSize) return;
    const CVlmCutOut cut = MakeCutOut(image, wholePage, s, divisor);
    m_CutOut[s] = std::make_unique<CVlmCutOut>(cut);

    // The resolution converter; without one nothing else is made, and the side passes unchanged.
    m_ResCon[s].reset();
    const std::optional<int> mode = ResConMode(image);
    if (!mode) return;
    auto converter = std::make_unique<CVlmResCon>(*mode);
    const int outWidth = set.CVlmSetting::GetWindowWidthPixels(RESAMPLING, s);
    const int outLength = ResampledLength(cut, wholePage, s);
    if (!converter->SetXRatio(outWidth, cut.newWidth) ||
        !converter->SetYRatio(cut.newLength, outLength)) {
        return;
    }
    m_ResCon[s] = std::move(converter);

    m_ReduceMoire[s].reset();
    if (MoireMode(RESAMPLING) != 0) {
        auto reducer = std::make_unique<CVlmReduceMoire>(m_imaging);
        if (reducer->Init(outWidth, outLength, res.GetField(W::XAxisResolution),
                          res.GetField(W::YAxisResolution), cut.newWidth, cut.newLength,
                          drv.GetField(W::XAxisResolution), drv.GetField(W::YAxisResolution))) {
            m_ReduceMoire[s] = std::move(reducer);
        }
    }
}

bool CVlmFilter::CutOut(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::CutOut");
    if (image.Empty() || (from != DRIVER && to != RESAMPLING)) return true;
    if (image.GetBps() * image.GetSpp() == 1) return false;
    if (status == LAST_IMAGE) return true;
    if (status != FIRST_IMAGE && status != MIDLE_IMAGE) return false;
    CVlmCutOut* cut = m_CutOut[side & 1].get();
    if (cut == nullptr) return false;
    Trace("cutout(in):width=%d, length=%d", image.GetWidth(), image.GetHeight());
    // A window of the page's own size is the page: an automatic size keeps it whole.
    if (cut->newWidth == cut->width && cut->length == cut->newLength) return true;
    // A window reaching past the page's right edge keeps the columns the page has from its left
    // edge on and the scanner's background beyond them, so that its lines are as wide as the
    // window whether or not a converter runs; a crop that cannot be made leaves the piece as it is.
    auto keepLines = [&](int first, int count) {
        image.CropLines(first, count);
        const int columns = std::min(cut->newWidth, image.GetWidth() - cut->offsetX);
        if (columns > 0 && image.CropColumns(cut->offsetX, columns) && columns < cut->newWidth)
            WidenWithBackground(image, cut->newWidth);
    };
    if (cut->offsetY != 0) {
        if (cut->offsetY >= image.GetHeight()) {
            cut->offsetY -= image.GetHeight();
            image.CropLines(0, 0);
        } else {
            const int k = std::min(image.GetHeight() - cut->offsetY, cut->newLength);
            keepLines(cut->offsetY, k);
            cut->newLength -= k;
            cut->offsetY = 0;
        }
    } else if (cut->newLength == 0) {
        image.CropLines(0, 0);
    } else {
        const int k = std::min(image.GetHeight(), cut->newLength);
        keepLines(0, k);
        cut->newLength -= k;
    }
    Trace("cutout:width=%d, length=%d, offset x=%d, offset y=%d, newWidth=%d, newLength=%d",
          cut->width, cut->length, cut->offsetX, cut->offsetY, cut->newWidth, cut->newLength);
    Trace("cutout(0ut):width=%d, length=%d", image.GetWidth(), image.GetHeight());
    return true;
}

int CVlmFilter::Resample(CVlmImageRaster& image, int status) {
    if (status == FIRST_IMAGE) PrepareResampling(image, false);
    if (!raw_NormalFilter(image, status, DRIVER, RESAMPLING, FRONT)) {
        Trace(
            "CVlmFilter::Resample(piece) raw_NormalFilter(image, imageStatus, DRIVER, RESAMPLING, "
            "side) failed");
        return kNotHandled;
    }
    Trace("CVlmFilter::Resample(piece) width = %d, height=%d", image.GetWidth(), image.GetHeight());
    return 0;
}

int CVlmFilter::Resample(CVlmImageRaster& output, CVlmImageRaster& page) {
    Trace("CVlmFilter::Resample start width = %d, height=%d", page.GetWidth(), page.GetHeight());
    const int side = m_ResamplingSide & 1;
    PrepareResampling(page, true);
    CVlmImageRaster holding;
    const ImageInfo pageInfo = page.Info();
    bool first = true;
    bool ok = true;
    while (ok && page.BlockCount() > 0) {
        CVlmImageRaster block;
        if (!TakeFirstPiece(page, block)) {
            ok = false;
            break;
        }
        CVlmImageRaster work;
        if (!Copy(work, block)) {
            holding.PutContent(block);
            ok = false;
            break;
        }
        holding.PutContent(block);
        ok = raw_NormalFilter(work, first ? FIRST_IMAGE : MIDLE_IMAGE, DRIVER, RESAMPLING, side);
        first = false;
        if (ok) output.PutContent(work);
    }
    if (ok) {
        CVlmImageRaster rest;
        rest.Info() = pageInfo;
        rest.Info().height = 0;
        ok = raw_NormalFilter(rest, LAST_IMAGE, DRIVER, RESAMPLING, side);
        if (ok && !rest.Empty()) output.PutContent(rest);
    }
    // The page keeps every block in its order, also after a failure, so that the next RESCAN
    // finds it whole.
    holding.PutContent(page);
    MoveTo(holding, page);
    page.Info().width = pageInfo.width;
    if (!ok) {
        Trace("CVlmFilter::raw_NormalFilter Failed");
        return kInternalError;
    }
    Trace("CVlmFilter::Resample end width = %d, height=%d", output.GetWidth(), output.GetHeight());
    return 0;
}

}  // namespace vscan
