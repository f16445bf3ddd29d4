#include "Filter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Dumps.h"
#include "Host.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {

using W = CVlmWindowData;
using P = CVlmDefineScanModeData;

namespace {
const char* SideName(int side) { return side == FRONT ? "Front" : "Back"; }
bool Is24BitPixelColor(const CVlmImageRaster& image) {
    return image.GetBps() == 8 && image.GetSpp() == 3 && image.Info().order == Order::Pixel;
}

/// The colour code of the 3D lattice's own colour, beside 1 red, 2 green, 3 blue.
constexpr int kLatticeColour = 4;

/// Replaces each pixel of 24-bit pixel-ordered colour by the grey level `grey` makes of it.
template <class Grey>
void ToGreyPixels(CVlmImageRaster& image, Grey grey) {
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::uint8_t* line = image.Line(y);
        for (int x = 0; x < image.GetWidth(); ++x) {
            std::uint8_t* px = line + 3 * x;
            const std::uint8_t v = grey(px);
            px[0] = px[1] = px[2] = v;
        }
    }
}

/// The sizes a resolution converter is set up with, in pixels.
struct ConversionSize {
    int outWidth, outLength, inWidth, inLength;
};

/// A length in the setting's measurement units as pixels at `resolution`; 0 without a unit.
int UnitsAt(const CVlmSetting& setting, long long units, int resolution) {
    const int divisor = setting.GetMeasurementDivisor();
    return divisor == 0 ? 0 : static_cast<int>(units * resolution / divisor);
}

/// The longest page an automatic size can bring, in measurement units: with the sensor offset and
/// the margin above and below it from the feeder, the document length alone on the platen.
long long AutoSizeLengthLimit(const CVlmSetting& setting) {
    if (setting.IsPlaten()) return setting.GetMaxLengthUnits();
    return std::llabs(setting.GetLengthUnits()) + setting.GetMaxLengthUnits() +
           2LL * setting.TopMargin;
}

/// The windows' sizes; the driver's own width, since the sensor margin narrows only the
/// collected line.
ConversionSize WindowSizes(const CVlmSetting& setting, const CVlmImageRaster& image, int from,
                           int to, int side) {
    return {setting.CVlmSetting::GetWindowWidthPixels(to, side),
            setting.GetWindowLengthPixels(to, side), image.GetWidth(),
            setting.GetWindowLengthPixels(from, side)};
}

/// Feeds a piece of the page to the moire reducer by where the piece lies in the page.
bool ReduceMoirePiece(CVlmReduceMoire& reducer, CVlmImageRaster& image, int status) {
    switch (status) {
    case FIRST_IMAGE:
        return reducer.First(image);
    case MIDLE_IMAGE:
        return reducer.Next(image);
    case LAST_IMAGE:
        return reducer.Last(image);
    default:
        return reducer.Whole(image);
    }
}

}  // namespace

std::optional<int> ResConMode(const CVlmImageRaster& image) {
    if (Is24BitPixelColor(image)) return 2;
    if (image.GetBps() == 8 && image.GetSpp() == 1) return 1;
    if (image.GetBps() == 1 && image.GetSpp() == 1) return 0;
    return std::nullopt;
}

namespace {

/// Runs the lines of `image` through the converter into `out`; false when one fails. A line
/// narrower than the converter's input (a window reaching past the image) reads as the scanner's
/// black background beyond its end, never as the bytes that follow it.
bool ConvertLines(CVlmResCon& converter, const CVlmImageRaster& image) {
    const ImageInfo& info = image.Info();
    const std::size_t stride = info.LineBytes();
    const std::uint8_t* in = image.GetBuffer();
    if (in == nullptr) return false;
    auto bytesFor = [&](int pixels) {
        return (static_cast<std::size_t>(info.bps) * info.spp * pixels + 7) / 8;
    };
    const std::size_t have = bytesFor(image.GetWidth());
    std::vector<std::uint8_t> padded;
    if (bytesFor(converter.InputWidth()) > have) padded.assign(bytesFor(converter.InputWidth()), 0);
    for (int y = 0; y < image.GetHeight(); ++y) {
        const std::uint8_t* line = in + y * stride;
        if (!padded.empty()) {
            std::memcpy(padded.data(), line, have);
            line = padded.data();
        }
        const int r =
            converter.Reducing() ? converter.WriteReductLine(line) : converter.WriteLine(line);
        if (r < 0) return false;
    }
    return true;
}

/// The sizes of the moire reducer: those of the windows, or for an automatic size those of the
/// page when it is whole and of the longest page while it comes in pieces.
std::optional<ConversionSize> MoireSizes(const CVlmSetting& setting, const CVlmImageRaster& image,
                                         int status, int from, int to, int side) {
    const W& fw = setting.Window(from, side);
    const W& tw = setting.Window(to, side);
    const int fromX = fw.GetField(W::XAxisResolution), fromY = fw.GetField(W::YAxisResolution);
    const int toX = tw.GetField(W::XAxisResolution), toY = tw.GetField(W::YAxisResolution);
    ConversionSize size = WindowSizes(setting, image, from, to, side);
    if (setting.IsAutoSize(from)) {
        if (status == COMPLETE_IMAGE) {
            // The whole page is here: its own size, at the target resolution.
            const ImageInfo& i = image.Info();
            if (i.xres == 0 || i.yres == 0) return std::nullopt;
            size.inLength = image.GetHeight();
            size.outWidth = image.GetWidth() * toX / i.xres;
            size.outLength = image.GetHeight() * toY / i.yres;
        } else {
            const long long limit = AutoSizeLengthLimit(setting);
            size.inWidth = setting.GetWindowWidthAt(side, to, fromX);
            size.outLength = UnitsAt(setting, limit, toY);
            size.inLength = UnitsAt(setting, limit, fromY);
        }
    } else if (setting.IsPlaten() && size.inLength != size.outLength) {
        size.inLength = UnitsAt(setting, setting.GetMaxLengthUnits(), fromY);
        size.outLength = UnitsAt(setting, setting.GetMaxLengthUnits(), toY);
    }
    return size;
}

/// A table converter for the image's form, sized like the moire reducer; empty for a form it
/// does not convert or sizes it cannot take.
std::unique_ptr<CVlmResCon> MakeResCon(const CVlmSetting& setting, const CVlmImageRaster& image,
                                       int status, int from, int to, int side) {
    const std::optional<int> mode = ResConMode(image);
    if (!mode) return nullptr;
    const W& fw = setting.Window(from, side);
    const int fromX = fw.GetField(W::XAxisResolution), fromY = fw.GetField(W::YAxisResolution);
    const int toY = setting.Window(to, side).GetField(W::YAxisResolution);
    auto made = std::make_unique<CVlmResCon>(*mode);
    ConversionSize size = WindowSizes(setting, image, from, to, side);
    if (setting.IsAutoSize(from)) {
        if (status == COMPLETE_IMAGE) {
            size.inLength = image.GetHeight();
            size.outLength =
                image.Info().yres == 0 ? 0 : image.GetHeight() * toY / image.Info().yres;
        } else {
            const long long limit = AutoSizeLengthLimit(setting);
            size.inWidth = setting.GetMaxWidthAt(to, side, fromX);
            size.inLength = UnitsAt(setting, limit, fromY);
            size.outLength = UnitsAt(setting, limit, toY);
        }
    } else if (setting.IsPlaten() && size.inLength != size.outLength) {
        size.inLength = UnitsAt(setting, setting.GetMaxLengthUnits(), fromY);
        size.outLength = UnitsAt(setting, setting.GetMaxLengthUnits(), toY);
    }
    if (!made->SetXRatio(size.outWidth, size.inWidth) ||
        !made->SetYRatio(size.inLength, size.outLength))
        return nullptr;
    return made;
}

/// Appends a piece to its side's raw dump; at the page's end writes the dump as the picture
/// numbered `n` and counts the "RawImage" switch on.
void AddToRawDump(CVlmImageRaster& dump, CVlmImageRaster& piece, int status, int side,
                  std::uint32_t n) {
    if (status == FIRST_IMAGE) dump.Clear();
    if (!piece.Empty()) dump.PutContent(piece);
    if (status != LAST_IMAGE) return;
    char name[64];
    qx::FormatInto(name, "rawImage%s[%02d].bmp", SideName(side), static_cast<int>(n));
    WriteBmp(dump, name);
    dump.Clear();
    GetHost().WriteSwitch(Key::Filter, "RawImage", n + 1);
}

}  // namespace

std::uint32_t CVlmFilter::FilterSwitch(const char* name, std::uint32_t fallback) const {
    return GetHost().ReadSwitch(Key::Filter, name, fallback);
}

bool CVlmFilter::Filter(CVlmImageRaster& image, int status, int side) {
    Trace("CVlmFilter::Filter start");
    if (!SpecialFilter(image, status, side)) return false;
    DumpRawPiece(image, status, side);
    if (!NormalFilter(image, status, side)) return false;
    m_delivered[side & 1] += image.GetHeight();
    Trace("CVlmFilter::Filter end");
    return true;
}

void CVlmFilter::DumpRawPiece(const CVlmImageRaster& image, int status, int side) {
    const std::uint32_t n = FilterSwitch("RawImage");
    if (n == 0) return;
    // The copy is taken now, before the window steps change the piece; where the side is filtered
    // beside the other one, it joins the dump in the sides' order.
    auto piece = std::make_shared<CVlmImageRaster>();
    if (!image.Empty()) piece->CopyFrom(image);
    DoOrKeep([&dump = m_rawDump[side & 1], piece, status, side, n] {
        AddToRawDump(dump, *piece, status, side, n);
    });
}

bool CVlmFilter::raw_NormalFilter(CVlmImageRaster& image, int status, int from, int to, int side) {
    static const struct {
        const char* label;
        Step step;
    } kSteps[] = {
        {"CutOut", &CVlmFilter::CutOut},
        {"DetectColorOrGray", &CVlmFilter::DetectColorOrGray},
        {"ResolutionConvert", &CVlmFilter::ResolutionConvert},
        {"DropOutColor", &CVlmFilter::DropOutColor},
        {"EmphasisColor", &CVlmFilter::EmphasisColor},
        {"EraseBackPage", &CVlmFilter::EraseBackPage},
        {"ColorToGray", &CVlmFilter::ColorToGray},
        {"DetectSize", &CVlmFilter::DetectSize},
        {"GRC", &CVlmFilter::GRC},
        {"Edge", &CVlmFilter::Edge},
        {"GrayToBinary", &CVlmFilter::GrayToBinary},
        {"End", &CVlmFilter::End},
    };
    Trace("CVlmFilter::raw_NormalFilter start");
    for (const auto& s : kSteps) {
        if (!(this->*s.step)(image, status, from, to, side)) return false;
        Trace("raw_NormalFilter[%s]%sImage width=%d,length=%d", s.label, SideName(side),
              image.GetWidth(), image.GetHeight());
    }
    Trace("CVlmFilter::raw_NormalFilter end");
    return true;
}

bool CVlmFilter::Separate(CVlmImageRaster& image, CVlmImageRaster& back, CVlmSideThread*) {
    Trace("CVlmFilter::Separate Start");
    if (image.Empty() || image.GetBuffer() == nullptr) return false;
    ImageInfo info = image.Info();
    info.sync /= 2;
    CVlmImageRaster front;
    if (!front.CreateImageEx(info) || !back.CreateImageEx(info)) return false;
    const std::uint8_t* in = image.GetBuffer();
    const std::size_t half = front.GetSize();
    for (std::size_t i = 0; i < half; ++i) {
        front.GetBuffer()[i] = in[2 * i];
        back.GetBuffer()[i] = in[2 * i + 1];
    }
    MoveTo(front, image);
    Trace("CVlmFilter::Separate End");
    return true;
}

void CVlmFilter::ReleaseWorkers(int side) {
    ReleaseColorOrGray(side);
    m_Edge[side].reset();
    m_Binalize[side].reset();
    m_edgeInfo[side] = ImageInfo{};
    m_ReduceMoire[side].reset();
    m_EraseBackPage[side].reset();
    m_DetectSize[side].reset();
}

CVlmFilter::~CVlmFilter() {
    ReleaseWorkers(FRONT);
    ReleaseWorkers(BACK);
}

void CVlmFilter::ResetPage() {
    m_ResCon[FRONT].reset();
    m_ResCon[BACK].reset();
    ReleaseWorkers(FRONT);
    ReleaseWorkers(BACK);
}

void CVlmFilter::SetPaperSizeResult(int, int, int) { Trace("SetPaperSizeResult is not implement"); }
void CVlmFilter::SetMarginResult(int, int, int, int, int) {
    Trace("SetMarginResult is not implement.");
}

bool CVlmFilter::GetAutoSizeResult(int& x, int& y, int& width, int& length, int side) {
    const auto& detector = m_DetectSize[side & 1];
    if (!detector) return false;
    detector->GetAutoSizeResult(m_ScanSetting.GetMeasurementDivisor(), x, y, width, length);
    return true;
}

bool CVlmFilter::GetDetectColorOrGrayResult(int& first, int& second, int side) {
    const auto& detector = m_DetectColorOrGray[side & 1];
    if (!detector || !detector->Started()) {
        first = 0;
        second = 0;
        return false;
    }
    first = detector->IsColor();
    second = detector->ColorLines();
    Trace("CVlmDetectColorOrGray::GetDetectColorOrGrayResult(%d, %d)", first, second);
    Trace("CVlmFilter::GetDetectColorOrGrayResult(%d, %d)", first, second);
    ReleaseColorOrGray(side & 1);
    return true;
}

void CVlmFilter::ReleaseColorOrGray(int side) { m_DetectColorOrGray[side & 1].reset(); }

CVlmDetectColorOrGray& CVlmFilter::ColorOrGrayDetector(int side) {
    auto& detector = m_DetectColorOrGray[side & 1];
    if (!detector) detector = std::make_unique<CVlmDetectColorOrGray>(m_imaging);
    return *detector;
}

void CVlmFilter::SetColorOrGrayLevels(int side, int level1, int level2) {
    ColorOrGrayDetector(side).SetLevels(level1, level2);
}

bool CVlmFilter::SetColorOrGrayThresholdTable(
    int side, const CVlmDetectColorOrGrayThresholdBuilder& builder) {
    return ColorOrGrayDetector(side).SetThresholdTable(builder);
}

bool CVlmFilter::GetDetectSlantResult(VlmPoint&, VlmPoint&, VlmPoint&, VlmPoint&, VlmPoint&, int) {
    return true;
}

bool CVlmFilter::DetectColorOrGray(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::DetectColorOrGray Start");
    if (!m_ScanSetting.IsDetectColorOrGray() || from == RESAMPLING || to == RESAMPLING) return true;
    const int s = side & 1;
    if (!m_DetectColorOrGray[s] || !m_DetectColorOrGray[s]->Started()) {
        const W& fw = m_ScanSetting.Window(from, side);
        const int divisor = m_ScanSetting.GetMeasurementDivisor();
        const int fy = fw.GetField(W::YAxisResolution);
        int length = m_ScanSetting.GetWindowLengthPixels(from, side);
        if (m_ScanSetting.IsAutoSize(from)) {
            if (status == COMPLETE_IMAGE) {
                if (image.Info().yres == 0) return false;
                length = image.GetHeight();
            } else if (divisor != 0) {
                length = UnitsAt(m_ScanSetting, AutoSizeLengthLimit(m_ScanSetting), fy);
            }
        } else if (m_ScanSetting.IsPlaten() && divisor != 0) {
            length =
                static_cast<int>(std::int64_t{m_ScanSetting.GetMaxLengthUnits()} * fy / divisor);
        }
        // A fresh test for the page, with the levels of the add-on page.
        m_DetectColorOrGray[s].reset();
        const CVlmDefineScanModeData& addon = m_ScanSetting.m_Addon[DRIVER];
        SetColorOrGrayLevels(s, addon.Get(P::DetectColorOrGray1), addon.Get(P::DetectColorOrGray2));
        const int width = m_ScanSetting.GetWindowWidthPixels(from, side);
        const int xres = fw.GetField(W::XAxisResolution);
        Trace("DetectColorOrGray[%s]->Init(srcWidth=%d, srcLength=%d, XRes=%d, YRes=%d)",
              side == FRONT ? "Front" : "Back", width, length, xres, fy);
        if (!ColorOrGrayDetector(s).Init(width, length, xres, fy)) return false;
    }
    if (status == COMPLETE_IMAGE) return m_DetectColorOrGray[s]->Run(image, status);
    struct Stage {
        int status;
        const char* start;
        const char* end;
    };
    static constexpr Stage kStages[] = {
        {FIRST_IMAGE, "FIRST_IMAGE Start", "FIRST_IMAGE end"},
        {MIDLE_IMAGE, "MIDLE_IMAGE Start", "MIDLE_IMAGE end"},
        {LAST_IMAGE, "LAST_IMAGE Start", "LAST_IMAGE end"},
    };
    for (const Stage& stage : kStages) {
        if (stage.status != status) continue;
        Trace(stage.start);
        const bool ok = m_DetectColorOrGray[s]->Run(image, status);
        Trace(stage.end);
        return ok;
    }
    return false;  // no other piece status is known
}

bool CVlmFilter::ResolutionConvert(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::ResolutionConvert Start");
    const int toCopy = to == RESAMPLING ? RESAMPLING : DRIVER;
    const bool ok = MoireMode(toCopy) != 0
                        ? ResolutionConvertForReduceMoire(image, status, from, to, side)
                        : ResolutionConvertByTable(image, status, from, to, side);
    Trace("CVlmFilter::ResolutionConvert End");
    return ok;
}

int CVlmFilter::MoireMode(int copy) const {
    const CVlmDefineScanModeData& addon = m_ScanSetting.m_Addon[copy];
    if (addon.Get(P::HighQtyReduceMoire) == 1) return 600;
    if (addon.Get(P::HighSpdReduceMoire) == 1) return 300;
    return 0;
}

bool CVlmFilter::ResolutionConvertForReduceMoire(CVlmImageRaster& image, int status, int from,
                                                 int to, int side) {
    Trace("CVlmFilter::ResolutionConvertForReduceMoire Start");
    const int toCopy = to == RESAMPLING ? RESAMPLING : DRIVER;
    if (MoireMode(toCopy) == 0) return true;
    const W& fw = m_ScanSetting.Window(from, side);
    const W& tw = m_ScanSetting.Window(to, side);
    const int fromX = fw.GetField(W::XAxisResolution), fromY = fw.GetField(W::YAxisResolution);
    const int toX = tw.GetField(W::XAxisResolution), toY = tw.GetField(W::YAxisResolution);
    if (fromX == toX && fromY == toY) return true;
    if (!image.Empty() && image.Info().xres == toX && image.Info().yres == toY) return true;
    auto& reducer = m_ReduceMoire[side & 1];
    if (!reducer && from != DRIVER && to != RESAMPLING && !image.Empty()) {
        const std::optional<ConversionSize> size =
            MoireSizes(m_ScanSetting, image, status, from, to, side);
        if (!size) return false;
        auto made = std::make_unique<CVlmReduceMoire>(m_imaging);
        if (!made->Init(size->outWidth, size->outLength, toX, toY, size->inWidth, size->inLength,
                        fromX, fromY))
            return false;
        Trace(
            "CVlmFilter::ResolutionConvertForReduceMoire dstWidth = %d, dwLength = %d, xres = %d, "
            "yres = %d, srcWidth = %d, srcLength = %d",
            size->outWidth, size->outLength, toX, toY, size->inWidth, size->inLength);
        reducer = std::move(made);
    }
    if (image.Empty()) {
        Trace("image.GetSize() == 0");
        if (status != LAST_IMAGE) return true;
        if (!reducer) {
            Trace("m_ReduceMoire[side] is NULL");
            return true;
        }
    }
    if (!reducer) return false;
    static const char* const kStatusNames[] = {"FIRST_IMAGE", "MIDLE_IMAGE", "LAST_IMAGE",
                                               "COMPLETE_IMAGE"};
    if (status < FIRST_IMAGE || status > COMPLETE_IMAGE) return false;
    Trace("%s start", kStatusNames[status]);
    if (!ReduceMoirePiece(*reducer, image, status)) return false;
    Trace("%s end", kStatusNames[status]);
    if (status == LAST_IMAGE || status == COMPLETE_IMAGE) reducer.reset();
    Trace("CVlmFilter::ResolutionConvertForReduceMoire End");
    return true;
}

bool CVlmFilter::ResolutionConvertByTable(CVlmImageRaster& image, int status, int from, int to,
                                          int side) {
    if (image.Empty()) return true;
    const W& fw = m_ScanSetting.Window(from, side);
    const W& tw = m_ScanSetting.Window(to, side);
    const int toX = tw.GetField(W::XAxisResolution), toY = tw.GetField(W::YAxisResolution);
    if (fw.GetField(W::XAxisResolution) == toX && fw.GetField(W::YAxisResolution) == toY)
        return true;
    if (image.Info().xres == toX && image.Info().yres == toY) return true;
    auto& converter = m_ResCon[side & 1];
    if (!converter && from != DRIVER && to != RESAMPLING)
        converter = MakeResCon(m_ScanSetting, image, status, from, to, side);
    if (!converter) return false;
    ImageInfo info = image.Info();
    // The converter was made for the page's first piece: a piece of another form would be read
    // and written as that one.
    if (info.bps * info.spp != converter->BitsPerPixel()) return false;
    info.width = converter->OutputWidth();
    info.sync = (info.bps * info.spp * info.width + 7) / 8;
    // Sized from the count table for exactly these lines, so a piece can never write past it;
    // at least one line, since the converter refuses a line that it only accumulates when it has
    // no output line to write into (the piece then comes out empty).
    info.height = std::max(1, converter->OutputLinesFor(image.GetHeight()));
    info.xres = toX;
    info.yres = toY;
    CVlmImageRaster out;
    if (!out.CreateImageEx(info)) return false;
    Trace("CVlmFilter::ResolutionConvert :%ssrcImage width=%d,length=%d", SideName(side),
          image.GetWidth(), image.GetHeight());
    converter->SetOutput({out.GetBuffer(), out.GetSize()}, info.sync);
    if (!ConvertLines(*converter, image)) return false;
    Trace("CVlmFilter::ResolutionConvert : while loop end");
    const int produced = static_cast<int>(converter->LinesWritten());
    if (produced == 0) {
        ImageInfo keep = info;
        keep.height = 0;
        image.Clear();
        image.Info() = keep;
        return true;
    }
    if (!out.CropLines(0, produced)) return false;
    Trace("CVlmFilter::ResolutionConvert : resize end");
    MoveTo(out, image);
    Trace("CVlmFilter::ResolutionConvert :%sdstImage width=%d,length=%d", SideName(side),
          image.GetWidth(), image.GetHeight());
    return true;
}

int CVlmFilter::ColourCode(const CVlmImageRaster& image, int to, int side, bool dropOut) const {
    const CVlmDefineScanModeData& page =
        m_ScanSetting.m_FilterControl[to == RESAMPLING ? RESAMPLING : DRIVER];
    if (image.Empty() || !Is24BitPixelColor(image) || !page.IsColorProcessingSet()) return 0;
    return dropOut ? page.GetDropOutColor(side) : page.GetEmphasisColor(side);
}

bool CVlmFilter::DropOutColor(CVlmImageRaster& image, int, int, int to, int side) {
    Trace("CVlmFilter::DropOutColor Start");
    const int color = ColourCode(image, to, side, true);
    if (color == 0) return true;
    if (color == kLatticeColour) {
        Trace("CVlmFilter::CustomColorDropOut Start");
        return CustomColorDrop(image, side, 29, 1, "CustomColorDropOut");
    }
    // The dropped colour's own sample is the grey: that colour reads as paper.
    ToGreyPixels(image, [color](const std::uint8_t* px) {
        return color >= 1 && color <= 3 ? px[color - 1] : 0;
    });
    Trace("CVlmFilter::DropOutColor End");
    return true;
}

bool CVlmFilter::EmphasisColor(CVlmImageRaster& image, int, int, int to, int side) {
    Trace("CVlmFilter::EmphasisColor Start");
    const int color = ColourCode(image, to, side, false);
    if (color == 0) return true;
    if (color == kLatticeColour) {
        Trace("CVlmFilter::CustomColorEmphasis Start");
        return CustomColorDrop(image, side, 60, 0, "CustomColorEmphasis");
    }
    // The mean of the other two samples is the grey: the emphasised colour reads dark.
    ToGreyPixels(image, [color](const std::uint8_t* px) {
        int v = 0;
        if (color == 1) v = (px[1] + px[2]) / 2;
        if (color == 2) v = (px[0] + px[2]) / 2;
        if (color == 3) v = (px[0] + px[1]) / 2;
        return static_cast<std::uint8_t>(v);
    });
    Trace("CVlmFilter::EmphasisColor End");
    return true;
}

bool CVlmFilter::EraseBackPage(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::EraseBackPage Start");
    const int toCopy = to == RESAMPLING ? RESAMPLING : DRIVER;
    if (m_ScanSetting.m_Addon[toCopy].Get(P::RemoveBackPage) != 1) return true;
    if (image.Empty() || image.GetBps() * image.GetSpp() != 24) return true;
    if (m_ScanSetting.IsResampling() && from != DRIVER && to != RESAMPLING) return true;
    if (status < FIRST_IMAGE || status > COMPLETE_IMAGE) return false;
    auto& eraser = m_EraseBackPage[side & 1];
    if (!eraser) {
        auto made = std::make_unique<CVlmEraseBackPage>(m_imaging);
        if (!made->Init(m_ScanSetting.m_Addon[toCopy].Get(P::RemoveBackPageSetting))) return false;
        eraser = std::move(made);
    }
    if (!eraser->Erase(image)) return false;
    Trace("CVlmFilter::EraseBackPage End");
    return true;
}

bool CVlmFilter::ColorToGray(CVlmImageRaster& image, int, int, int to, int side) {
    Trace("CVlmFilter::ColorToGray");
    if (image.Empty() || image.GetBps() * image.GetSpp() != 24) return true;
    const W& tw = m_ScanSetting.Window(to, side);
    const int bits =
        tw.GetField(W::BitsPerPixel) * (tw.GetField(W::ImageComposition) == W::kColour ? 3 : 1);
    if (bits != 1 && bits != 8) return true;
    if (image.Info().order == Order::Line || image.GetBuffer() == nullptr) return false;
    ImageInfo info = image.Info();
    info.spp = 1;
    info.sync = info.width;
    CVlmImageRaster gray;
    if (!gray.CreateImageEx(info)) return false;
    for (int y = 0; y < image.GetHeight(); ++y) {
        ColorToGrayLine({image.Line(y), static_cast<std::size_t>(image.GetWidth()) * 3},
                        {gray.Line(y), static_cast<std::size_t>(info.width)});
    }
    MoveTo(gray, image);
    return true;
}

bool CVlmFilter::DetectSize(CVlmImageRaster& image, int status, int, int, int side) {
    Trace("CVlmFilter::DetectSize");
    if (!m_ScanSetting.IsAutoSize(DRIVER)) return true;
    Trace("autosize start (side = %s)", SideName(side));
    auto& detector = m_DetectSize[side & 1];
    if (!detector) {
        auto made = std::make_unique<CVlmDetectSize>(m_imaging);
        if (!made->Init()) return false;
        detector = std::move(made);
    }
    switch (status) {
    case FIRST_IMAGE:
        detector->Initialize();
        return image.Empty() || detector->Measure(image, GetDetectSizeLevel(side));
    case MIDLE_IMAGE:
    case LAST_IMAGE:
        return image.Empty() || detector->Measure(image, GetDetectSizeLevel(side));
    case COMPLETE_IMAGE:
        return true;
    default:
        return false;
    }
}

bool CVlmFilter::GRC(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::GRC");
    if (!RunsGrc() || FilterSwitch("CancelGamma") != 0) return true;
    if (m_ScanSetting.Window(to, side).GetSize() > 50 &&
        m_ScanSetting.Window(to, side).GetField(W::GRC) == 1) {
        return CustomGamma(image, side);
    }
    return InternalGamma(image, status, from, to, side);
}

bool CVlmFilter::Edge(CVlmImageRaster& image, int status, int, int to, int side) {
    if (FilterSwitch("CancelEdge") != 0) return true;
    Trace("CVlmFilter::Edge Start");
    const int toCopy = to == RESAMPLING ? RESAMPLING : DRIVER;
    const int intensity = m_ScanSetting.m_FilterControl[toCopy].Get(P::EdgeEmphasisIntensity);
    if (intensity == 0) return true;
    auto& edge = m_Edge[side & 1];
    if (!edge) edge = std::make_unique<CVlmEdge>(m_imaging);
    if (!edge->Init()) {
        Trace("CVlmFilter::Edge: the image-processing library has no edge filter");
        return false;
    }
    if (status == FIRST_IMAGE || status == COMPLETE_IMAGE) edge->Begin(intensity);
    // Only the last call runs on an empty piece: it delivers the line the filter holds back.
    if (image.Empty() && status != LAST_IMAGE) return true;
    if (!image.Empty()) m_edgeInfo[side & 1] = image.Info();
    if (m_edgeInfo[side & 1].width == 0) return true;  // nothing of this side ever had data
    if (!edge->Run(image, status, m_edgeInfo[side & 1])) return false;
    Trace("CVlmFilter::Edge End");
    return true;
}

bool CVlmFilter::GrayToBinary(CVlmImageRaster& image, int status, int from, int to, int side) {
    Trace("CVlmFilter::GrayToBinary");
    const W& tw = m_ScanSetting.Window(to, side);
    const int composition = tw.GetField(W::ImageComposition);
    if (composition == W::kGrey || composition == W::kColour) return true;
    if (m_ScanSetting.Window(from, side).GetField(W::BitsPerPixel) == 1) return true;
    auto& binalize = m_Binalize[side & 1];
    const bool ends = status == LAST_IMAGE || status == COMPLETE_IMAGE;
    if (image.Empty()) {
        if (ends) binalize.reset();
        return true;
    }
    if (!binalize) {
        auto made = std::make_unique<CVlmBinalize>(m_imaging);
        if (!made->Init()) {
            Trace("CVlmFilter::GrayToBinary: the image-processing library has no binarisation");
            return false;
        }
        made->Set(composition == W::kHalftone, BrightnessToThreshold(tw.GetField(W::Brightness)));
        binalize = std::move(made);
    }
    // Grey bytes must never go on as a 1-bit page: a failure fails the step.
    const bool done = binalize->Binalize(image);
    if (ends) binalize.reset();
    return done;
}

bool CVlmFilter::End(CVlmImageRaster& image, int, int, int, int) {
    if (image.GetBps() * image.GetSpp() != 1) return true;
    InvertAll(image);
    return true;
}

bool CVlmFilter::CustomGamma(CVlmImageRaster& image, int side) {
    Trace("CVlmFilter::CustomGamma Start");
    if (image.Empty()) return true;
    auto table = [&](int kind) -> const CVlmSendData* {
        const CVlmSendData* t = m_ScanSetting.SendTable(kind, side);
        return t != nullptr && t->GetSize() >= 256 ? t
                                                   : nullptr;  // a short table cannot be looked up
    };
    auto toTone = [](const CVlmSendData* t) {
        ToneTable tone{};
        std::memcpy(tone.data(), t->GetBuffer(), 256);
        return tone;
    };
    if (image.GetBps() * image.GetSpp() == 8) {
        const CVlmSendData* gray = table(2);
        if (gray == nullptr) return false;
        const ToneTable tone = toTone(gray);
        for (int y = 0; y < image.GetHeight(); ++y)
            ApplyTable({image.Line(y), image.Info().LineBytes()}, tone);
        Trace("CVlmFilter::CustomGamma Gray End");
        return true;
    }
    if (image.GetBps() * image.GetSpp() == 24) {
        const CVlmSendData *r = table(16), *g = table(8), *b = table(4);
        if (r == nullptr || g == nullptr || b == nullptr) return false;
        const ToneTable tr = toTone(r), tg = toTone(g), tb = toTone(b);
        const ImageInfo& info = image.Info();
        for (int y = 0; y < image.GetHeight(); ++y) {
            if (info.order == Order::Pixel) {
                ApplyTables3({image.Line(y), info.LineBytes()}, tr, tg, tb);
                continue;
            }
            // Line order: the red, green and blue planes of the line one after another.
            const std::size_t plane = static_cast<std::size_t>(info.sync);
            ApplyTable({image.Line(y), plane}, tr);
            ApplyTable({image.Line(y) + plane, plane}, tg);
            ApplyTable({image.Line(y) + 2 * plane, plane}, tb);
        }
        Trace("CVlmFilter::CustomGamma Color End");
        return true;
    }
    return false;
}

bool CVlmFilter::CustomColorDrop(CVlmImageRaster& image, int side, int kind, int mode,
                                 const char* name) {
    const CVlmSendData* table = m_ScanSetting.SendTable(kind, side);
    // The colour and its range are the record's last 8 bytes, where the driver puts them; a record
    // shorter than that cannot be read.
    if (table == nullptr || table->GetSize() < 8) return false;

    const std::size_t at = table->GetSize() - 8;
    auto be32 = [&](std::size_t o) {
        return (std::uint32_t{table->At(o)} << 24) | (table->At(o + 1) << 16) |
               (table->At(o + 2) << 8) | table->At(o + 3);
    };
    CVlmFullColorDrop drop(m_imaging, be32(at), mode, static_cast<std::int32_t>(be32(at + 4)));
    if (!drop.Init()) {
        Trace("CVlmFilter::%s Init Error", name);
        return false;
    }
    if (!drop.Start()) {
        Trace("CVlmFilter::%s SetFullColorDrop Error", name);
        return false;
    }
    if (!drop.Filter(image)) {
        Trace("CVlmFilter::%s FullColorDrop Error", name);
        return false;
    }
    Trace("CVlmFilter::%s End", name);
    return true;
}

bool CVlmFilter::Packing1(CVlmImageRaster& image) {
    if (image.Empty()) return true;
    ImageInfo& info = image.Info();
    const int packed = info.order == Order::Pixel ? (info.bps * info.width * info.spp + 7) / 8
                                                  : (info.bps * info.width + 7) / 8;
    std::uint8_t* base = image.GetBuffer();
    if (packed >= info.sync || base == nullptr) return true;
    // Each line of each plane moves down to its packed place; only the padding at line ends goes.
    const std::size_t lines = static_cast<std::size_t>(info.height) * info.Planes();
    for (std::size_t l = 1; l < lines; ++l)
        std::memmove(base + l * packed, base + l * info.sync, static_cast<std::size_t>(packed));
    info.sync = packed;
    image.Resize();
    return true;
}

}  // namespace vscan
