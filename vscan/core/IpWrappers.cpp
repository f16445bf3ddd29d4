#include "IpWrappers.h"

#include <atomic>
#include <memory>

#include "Dumps.h"
#include "Process.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {

void CVlmBinalize::Set(bool halftone, int threshold) {
    m_param = BinalizeParam{sizeof(BinalizeParam),
                            halftone ? vlmip::kBinalizeDiffusion : vlmip::kBinalizeThreshold,
                            threshold,
                            threshold,
                            0,
                            0};
}

bool CVlmBinalize::Binalize(CVlmImageRaster& piece) {
    if (piece.Empty()) return true;
    if (!Init()) return false;
    ImageInfo info = piece.Info();
    info.bps = 1;
    info.sync = (info.width + 7) / 8;
    info.spp = 1;
    info.order = Order::Pixel;
    CVlmImageRaster out;
    if (!out.CreateImageEx(info)) return false;
    IMGINFO src = DescribeImage(piece);
    IMGINFO dst = DescribeImage(out);
    if (Ip().BinalizeRectEx(&dst, &src, &m_param) != 0) return false;
    MoveTo(out, piece);
    return true;
}

void CVlmBinalize::Release() {
    if (m_param.size != 0 && Ip().ReleaseBinalizeHandle) Ip().ReleaseBinalizeHandle(&m_param);
    m_param = BinalizeParam{};
}

void CVlmEdge::Begin(int intensity) {
    Release();
    m_param = EdgeParam{sizeof(EdgeParam), intensity, 0, 0};
}

bool CVlmEdge::Run(CVlmImageRaster& image, int status, ImageInfo info) {
    if (!Init()) return false;
    if (info.bps != 8 || (info.spp == 3 && info.order != Order::Pixel)) return false;
    m_param.colourMode = info.spp == 3 ? 5 : 0;
    // A colour page starts with a handle of the library's for its colour mode; a call without a
    // handle yet starts the page whatever its piece status.
    const bool starts = status == FIRST_IMAGE || status == COMPLETE_IMAGE || m_param.handle == 0;
    if (starts && info.spp == 3) Ip().CreateEdgeFuncHandle(&m_param);
    // Room for the piece and the line the library held back from the one before.
    info.height = (image.Empty() ? 0 : image.GetHeight()) + 1;
    // The library writes every pixel of the lines it delivers and the rest is cut off: only
    // padding at the lines' ends would stay unwritten.
    const bool packed = static_cast<std::size_t>(info.sync) ==
                        static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.spp);
    CVlmImageRaster out;
    if (!out.CreateImageEx(
            info, packed ? CVlmImageRaster::Fill::Overwritten : CVlmImageRaster::Fill::Zeros))
        return false;
    IMGINFO src = DescribeImage(image);
    if (image.Empty()) {
        src = DescribeImage(out);
        src.lHeight = 0;
    }
    IMGINFO dst = DescribeImage(out);
    int result;
    switch (status) {
    case FIRST_IMAGE:
        result = Ip().EdgeFuncStartEx(&dst, &src, &m_param);
        break;
    case MIDLE_IMAGE:
        result = Ip().EdgeFuncContEx(&dst, &src, &m_param);
        break;
    case LAST_IMAGE:
        result = Ip().EdgeFuncFinishEx(&dst, &src, &m_param);
        break;
    case COMPLETE_IMAGE:
        result = Ip().EdgeFuncEx(&dst, &src, &m_param);
        break;
    default:
        return false;
    }
    if (status == LAST_IMAGE || status == COMPLETE_IMAGE) Release();
    if (result != 0) return false;
    if (!out.CropLines(0, static_cast<int>(dst.lHeight))) return false;
    MoveTo(out, image);
    return true;
}

void CVlmEdge::Release() {
    if (m_param.size != 0 && Ip().ReleaseEdgeFuncHandle) Ip().ReleaseEdgeFuncHandle(&m_param);
    m_param = EdgeParam{};
}

CVlmFullColorDrop::CVlmFullColorDrop(const ImagingEntries& entries, std::uint32_t colour, int mode,
                                     int range)
    : CVlmIpBase(entries), m_colour(colour) {
    m_param.size = sizeof(FullColorDropParam);
    m_param.colour = &m_colour;
    m_param.mode = mode;
    m_param.one = 1;
    m_param.range = range;
}

CVlmFullColorDrop::~CVlmFullColorDrop() {
    if (m_started) Ip().ReleaseFullColorDropHandle(&m_param);
}

bool CVlmFullColorDrop::Start() {
    if (!Init()) return false;
    m_param.handle = Ip().CreateFullColorDropHandle(&m_colour);
    m_started = true;
    return Ip().SetFullColorDropInfo(&m_param) == 0;
}

bool CVlmFullColorDrop::Filter(CVlmImageRaster& piece) {
    if (!m_started) return false;
    ImageInfo info = piece.Info();
    info.spp = 1;
    info.sync = info.width;
    CVlmImageRaster grey;
    if (!grey.CreateImageEx(info)) return false;
    IMGINFO dst = DescribeImage(grey);
    IMGINFO src = DescribeImage(piece);
    if (Ip().FullColorDropFilterImage(&dst, &src, &m_param) != 0) return false;
    MoveTo(grey, piece);
    return true;
}

bool CVlmDetectSlantAndSize::Init(IMGINFO page, int x, int y, int xres, int yres) {
    Release();
    if (!CVlmIpBase::Init()) return false;
    m_xres = xres;
    m_yres = yres;
    m_param = SlantSizeParam{};
    m_param.size = sizeof(SlantSizeParam);
    m_param.mode = vlmip::kModeInit;
    m_param.startX = x;
    m_param.startY = y;
    page.lpBuffer = nullptr;
    if (!Detect(&page)) return false;
    m_started = true;
    m_first = true;
    m_result = false;
    return true;
}

bool CVlmDetectSlantAndSize::Piece(CVlmImageRaster& piece, bool last, bool dump) {
    if (!m_started) return false;
    if (piece.Empty()) return true;
    if (m_first) {
        m_param.mode = vlmip::kModeFirst;
    } else if (last) {
        Trace("CVlmDetectSlantAndSize::LastPiece start(^^;)");
        m_param.mode = vlmip::kModeLast;
    } else {
        m_param.mode = vlmip::kModeNext;
    }
    m_first = false;
    if (dump) {
        // The pictures of both sides share one count: beside the other side's thread a copy
        // takes its number in the sides' order.
        static std::atomic<int> counter{0};
        auto copy = std::make_shared<CVlmImageRaster>();
        copy->CopyFrom(piece);
        DoOrKeep([copy] {
            char name[40];
            qx::FormatInto(name, "detectslantandsize%02d.bmp", counter++);
            WriteBmp(*copy, name);
        });
    }
    IMGINFO info = DescribeImage(piece);
    return Detect(&info);
}

bool CVlmDetectSlantAndSize::Detect(IMGINFO* image) {
    struct Call {
        decltype(ImagingEntries::DetectSlantAndSize) entry;
        IMGINFO* image;
        SlantSizeParam* param;
        int result;
    } call{Ip().DetectSlantAndSize, image, &m_param, -1};
    std::uint32_t code = 0;
    std::uintptr_t address = 0;
    const bool ran = GetHost().RunCatchingFaults(
        [](void* context) {
            auto* c = static_cast<Call*>(context);
            c->result = c->entry(c->image, c->param);
        },
        &call, code, address);
    if (!ran) {
        Trace("Error Number: 0x%08x  Address: 0x%08x", code, static_cast<unsigned>(address));
        // Whatever the library held for this page is lost with the fault: nothing more goes to it
        // for this side until the next page starts a detection again.
        m_started = false;
        m_result = false;
        return false;
    }
    return call.result == 0;
}

bool CVlmDetectSlantAndSize::RunResult(int paperWidth, int paperLength, const Margins* margins) {
    if (m_result) return true;
    m_param.mode = vlmip::kModeWhole;
    m_param.paperWidth = paperWidth;
    m_param.paperLength = paperLength;
    if (margins != nullptr) {
        // The library takes the margins top and bottom first, then left and right.
        m_param.rect[0] = margins->top;
        m_param.rect[1] = margins->bottom;
        m_param.rect[2] = margins->left;
        m_param.rect[3] = margins->right;
    }
    Trace("raw_Piece PaperWidth = %d, PaperLength = %d", paperWidth, paperLength);
    CVlmImageRaster none;
    IMGINFO empty = DescribeImage(none);
    if (Ip().DetectSlantAndSize(&empty, &m_param) != 0) return false;
    const SlantSizeParam& p = m_param;
    Trace(
        "DetectSlantAndSize result(4 Points):leftTop.x=%d, leftTop.y=%d; rightTop.x=%d, "
        "rightTop.y=%d, ",
        p.leftTopX, p.leftTopY, p.rightTopX, p.rightTopY);
    Trace(
        "DetectSlantAndSize result(4 Points):leftBottom.x=%d, leftBottom.y=%d; rightBottom.x=%d, "
        "rightBottom.y=%d",
        p.leftBottomX, p.leftBottomY, p.rightBottomX, p.rightBottomY);
    Trace("DetectSlantAndSize result(DetectSize):left=%d, top=%d; right=%d, Bottom=%d", p.left,
          p.top, p.right, p.bottom);
    Trace("DetectSlantAndSize result(Angle):slantVectorX=%d, slantVectorY=%d", p.slantVectorX,
          p.slantVectorY);
    m_result = true;
    return true;
}

namespace {
// Pixels to measurement units: an integer factor, 1 when a value is missing.
int Factor(int units, int resolution) {
    return units == 0 || resolution == 0 ? 1 : units / resolution;
}
}  // namespace

bool CVlmDetectSlantAndSize::GetAutoSizeResult(int units, int paperWidth, int paperLength,
                                               const Margins& margins, int& x, int& y, int& width,
                                               int& length) {
    if (!m_started) return false;
    Trace("CVlmDetectSlantAndSize::GetAutoSizeResult start(^^;;;)");
    if (!m_result) {
        Trace("raw_Piece(gomi, CVlmDetectSlantAndSize::RESULT) start(^^;;;)(1)");
        if (!RunResult(paperWidth, paperLength, &margins)) return false;
        Trace("raw_Piece(gomi, CVlmDetectSlantAndSize::RESULT) end(^^;;;)(1)");
    }
    const int fx = Factor(units, m_xres), fy = Factor(units, m_yres);
    x = m_param.left * fx;
    y = m_param.top * fy;
    width = (m_param.right - m_param.left) * fx;
    length = (m_param.bottom - m_param.top) * fy;
    Trace("CVlmDetectSlantAndSize result(GetAutoSizeResult):ulx=0x%x, uly=0x%x, w=0x%x, len=0x%x",
          x, y, width, length);
    return true;
}

bool CVlmDetectSlantAndSize::GetFourPointResult(int units, int paperWidth, int paperLength,
                                                VlmPoint& leftTop, VlmPoint& rightTop,
                                                VlmPoint& leftBottom, VlmPoint& rightBottom,
                                                VlmPoint& slant) {
    if (!m_started) return false;
    if (!m_result) {
        Trace("raw_Piece(gomi, CVlmDetectSlantAndSize::RESULT) start(^^;;;)(2)");
        if (!RunResult(paperWidth, paperLength)) return false;
        Trace("raw_Piece(gomi, CVlmDetectSlantAndSize::RESULT) end(^^;;;)(2)");
    }
    const int fx = Factor(units, m_xres), fy = Factor(units, m_yres);
    const SlantSizeParam& p = m_param;
    leftTop = {p.leftTopX * fx, p.leftTopY * fy};
    rightTop = {p.rightTopX * fx, p.rightTopY * fy};
    leftBottom = {p.leftBottomX * fx, p.leftBottomY * fy};
    rightBottom = {p.rightBottomX * fx, p.rightBottomY * fy};
    slant = {p.slantVectorX * fx, p.slantVectorY * fy};
    Trace(
        "autosize result(GetFourPointResult(Upper side)):leftTop.x=0x%x, leftTop.y=0x%x; "
        "rightTop.x=0x%x, rightTop.y=0x%x",
        leftTop.x, leftTop.y, rightTop.x, rightTop.y);
    Trace(
        "autosize result(GetFourPointResult(Lower side)):leftBottom.x=0x%x, leftBottom.y=0x%x, "
        "rightBottom.x=0x%x, rightBottom.y=0x%x",
        leftBottom.x, leftBottom.y, rightBottom.x, rightBottom.y);
    Trace("autosize result(GetFourPointResult(Angle)):slantVectorX=0x%x, slantVectorY=0x%x",
          slant.x, slant.y);
    return true;
}

void CVlmDetectSlantAndSize::Release() {
    if (m_started && Ip().DetectSlantAndSize) {
        m_param.mode = vlmip::kModeRelease;
        Ip().DetectSlantAndSize(nullptr, &m_param);
    }
    m_started = false;
    m_result = false;
}

void CVlmDetectColorOrGray::SetLevels(int level1, int level2) {
    m_param.level1 = level1;
    m_param.level2 = level2;
    m_param.thresholdMode = 2;
}

bool CVlmDetectColorOrGray::SetThresholdTable(
    const CVlmDetectColorOrGrayThresholdBuilder& builder) {
    if (!builder.Build(m_param.table, 256)) return false;
    m_param.thresholdMode = 3;
    return true;
}

bool CVlmDetectColorOrGray::Init(int width, int length, int xResolution, int yResolution) {
    Release();
    if (!CVlmIpBase::Init()) return false;
    m_param.size = sizeof(ColorOrGrayParam);
    m_param.mode = vlmip::kModeInit;
    m_param.width = width;
    m_param.length = length;
    m_param.xResolution = xResolution;
    m_param.yResolution = yResolution;
    m_param.one = 1;
    m_param.zero = 0;
    if (Ip().IsColorImage(nullptr, &m_param) != 0) return false;
    m_started = true;
    return true;
}

bool CVlmDetectColorOrGray::Run(CVlmImageRaster& image, int status) {
    if (!m_started) return false;
    if (status == COMPLETE_IMAGE) {
        m_param.mode = vlmip::kModeWhole;
    } else if (status == LAST_IMAGE) {
        m_param.mode = vlmip::kModeLast;
    } else {
        // Every piece of the page goes in as a piece; the library adds them up itself.
        if (image.Empty()) return true;
        m_param.mode = vlmip::kModeFirst;
    }
    if (!image.Empty() && image.GetBps() * image.GetSpp() != 24) return false;
    IMGINFO piece = DescribeImage(image);
    if (Ip().IsColorImage(image.Empty() ? nullptr : &piece, &m_param) != 0) return false;
    if (m_param.mode == vlmip::kModeLast || m_param.mode == vlmip::kModeWhole) {
        Trace("CVlmDetectColorOrGray::Last result=this image is (%s)!!, color lines =%d",
              m_param.isColor != 0 ? "Color" : "Gray", m_param.colorLines);
    }
    return true;
}

void CVlmDetectColorOrGray::Release() {
    if (m_started && Ip().IsColorImage) {
        m_param.mode = vlmip::kModeRelease;
        Ip().IsColorImage(nullptr, &m_param);
    }
    m_started = false;
}

}  // namespace vscan
