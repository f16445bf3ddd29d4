#include "Imaging.h"

#include <algorithm>
#include <atomic>

#include "Dumps.h"
#include "Trace.h"
#include "common/Format.h"

namespace vscan {

ImagingEntries ImagingEntries::Bind() {
    Host& host = GetHost();
    ImagingEntries e;
    auto bind = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(host.ImagingEntry(name));
    };
    bind(e.EdgeFuncStartEx, "EdgeFuncStartEx");
    bind(e.EdgeFuncContEx, "EdgeFuncContEx");
    bind(e.EdgeFuncFinishEx, "EdgeFuncFinishEx");
    bind(e.EdgeFuncEx, "EdgeFuncEx");
    bind(e.CreateEdgeFuncHandle, "CreateEdgeFuncHandle");
    bind(e.ReleaseEdgeFuncHandle, "ReleaseEdgeFuncHandle");
    bind(e.BinalizeRectEx, "BinalizeRectEx");
    bind(e.CreateBinalizeHandle, "CreateBinalizeHandle");
    bind(e.ReleaseBinalizeHandle, "ReleaseBinalizeHandle");
    bind(e.DetectSlantAndSize, "DetectSlantAndSize");
    bind(e.IsColorImage, "IsColorImage");
    bind(e.FullColorDropFilterImage, "FullColorDropFilterImage");
    bind(e.SetFullColorDropInfo, "SetFullColorDropInfo");
    bind(e.CreateFullColorDropHandle, "CreateFullColorDropHandle");
    bind(e.ReleaseFullColorDropHandle, "ReleaseFullColorDropHandle");
    bind(e.IpGetLastError, "IpGetLastError");
    bind(e.ReduceMoire, "ReduceMoire");
    bind(e.MaskFilterH, "MaskFilterH");
    bind(e.MaskFilterV, "MaskFilterV");
    bind(e.ResolutionConvertH, "ResolutionConvertH");
    bind(e.ResolutionConvertV, "ResolutionConvertV");
    bind(e.EraseBackPage, "EraseBackPage");
    bind(e.DetectWidth, "DetectWidth");
    bind(e.GetGammaData, "GetGammaData");
    bind(e.GammaFuncEx, "GammaFuncEx");
    return e;
}

IMGINFO DescribeImage(CVlmImageRaster& image) {
    const ImageInfo& i = image.Info();
    IMGINFO info{};
    info.lSize = sizeof(IMGINFO);
    info.lpBuffer = image.GetBuffer();
    info.lWidth = static_cast<std::uint32_t>(i.width);
    info.lHeight = image.Empty() ? 0 : static_cast<std::uint32_t>(i.height);
    info.lSync = static_cast<std::uint32_t>(i.sync);
    info.lBufferSize = static_cast<std::uint32_t>(image.GetSize());
    info.lBps = static_cast<std::uint32_t>(i.bps);
    info.lSpp = static_cast<std::uint32_t>(i.spp);
    info.lRGBOrder = i.order == Order::Line ? vlmip::kLineOrder : vlmip::kPixelOrder;
    info.lXResolution = static_cast<std::uint32_t>(i.xres);
    info.lYResolution = static_cast<std::uint32_t>(i.yres);
    return info;
}

CVlmReduceMoire::~CVlmReduceMoire() {
    if (!m_initialised) return;
    m_param.mode = vlmip::kModeRelease;
    m_imaging.ReduceMoire(nullptr, nullptr, &m_param);
    // The stages that the library left unused are released on their own.
    if (m_param.stageMaskH == 0) m_imaging.MaskFilterH(nullptr, nullptr, &m_param);
    if (m_param.stageMaskV == 0) m_imaging.MaskFilterV(nullptr, nullptr, &m_param);
    if (m_param.stageConvertH == 0) m_imaging.ResolutionConvertH(nullptr, nullptr, &m_param);
    if (m_param.stageConvertV == 0) m_imaging.ResolutionConvertV(nullptr, nullptr, &m_param);
}

bool CVlmReduceMoire::Init(int outWidth, int outLength, int outXRes, int outYRes, int inWidth,
                           int inLength, int inXRes, int inYRes) {
    Trace("CVlmReduceMoire::Init");
    Trace("dstWidth = %d, dstHeight = %d, dstXRes = %d, dstYRes = %d", outWidth, outLength, outXRes,
          outYRes);
    Trace("srcWidth = %d, srcHeight = %d, srcXRes = %d, srcYRes = %d", inWidth, inLength, inXRes,
          inYRes);
    if (!m_imaging.HasReduceMoire()) return false;
    if (outXRes == inXRes && outYRes == inYRes) return true;
    m_param = ReduceMoireParam{};
    m_param.size = sizeof(ReduceMoireParam);
    m_param.mode = vlmip::kModeInit;
    m_param.outXResolution = outXRes;
    m_param.outYResolution = outYRes;
    m_param.outWidth = outWidth;
    m_param.outLength = outLength;
    m_param.inXResolution = inXRes;
    m_param.inYResolution = inYRes;
    m_param.inWidth = inWidth;
    m_param.inLength = inLength;
    m_firstDone = false;
    if (m_imaging.ReduceMoire(nullptr, nullptr, &m_param) != 0) return false;
    m_initialised = true;
    return true;
}

bool CVlmReduceMoire::Run(CVlmImageRaster& piece, int mode, int lines) {
    if (m_param.inLength <= 0) return false;
    ImageInfo info = piece.Info();
    if (piece.Empty()) {
        info.width = m_param.inWidth;
        info.bps = m_bps;
        info.spp = m_spp;
        info.xres = m_param.inXResolution;
        info.yres = m_param.inYResolution;
    }
    ImageInfo outInfo = info;
    outInfo.width = m_param.outWidth;
    outInfo.sync = (info.bps * info.spp * outInfo.width + 7) / 8;
    outInfo.xres = m_param.outXResolution;
    outInfo.yres = m_param.outYResolution;
    outInfo.height =
        static_cast<int>(static_cast<long long>(m_param.outLength) * lines / m_param.inLength) + 5;
    CVlmImageRaster out;
    if (!out.CreateImageEx(outInfo)) return false;
    IMGINFO src = DescribeImage(piece);
    if (piece.Empty()) {
        src = DescribeImage(out);  // a description of no lines: the library gives what it holds
        src.lWidth = static_cast<std::uint32_t>(info.width);
        src.lSync = static_cast<std::uint32_t>((info.bps * info.spp * info.width + 7) / 8);
        src.lXResolution = static_cast<std::uint32_t>(info.xres);
        src.lYResolution = static_cast<std::uint32_t>(info.yres);
        src.lHeight = 0;
    }
    IMGINFO dst = DescribeImage(out);
    m_param.mode = mode;
    if (m_imaging.ReduceMoire(&dst, &src, &m_param) != 0) return false;
    if (!out.CropLines(0, static_cast<int>(dst.lHeight))) return false;
    if (mode == vlmip::kModeFirst) m_firstDone = true;
    if (out.Empty()) {
        piece.Clear();
        piece.Info() = outInfo;
        piece.Info().height = 0;
        return true;
    }
    MoveTo(out, piece);
    return true;
}

namespace {
/// The reducer works on pieces scanned at 300 or at 600 dpi; others pass as they are.
bool ReducesAt(const ImageInfo& info) {
    return (info.xres == 300 && info.yres == 300) || (info.xres == 600 && info.yres == 600);
}
}  // namespace

bool CVlmReduceMoire::Piece(CVlmImageRaster& piece, int mode) {
    if (!m_initialised || piece.Empty()) return true;
    const ImageInfo& info = piece.Info();
    if (!ReducesAt(info)) return true;
    if (mode == vlmip::kModeFirst) {
        m_bps = info.bps;
        m_spp = info.spp;
    }
    return Run(piece, mode, piece.GetHeight());
}

bool CVlmReduceMoire::Last(CVlmImageRaster& piece) {
    if (!m_initialised) return true;
    if (piece.Empty() && m_param.heldLines == 0) return true;
    // The page's last piece passes as its others did, or the page would come out of two widths.
    if (!piece.Empty() && !ReducesAt(piece.Info())) return true;
    if (!piece.Empty() && m_bps == 0) {
        m_bps = piece.GetBps();
        m_spp = piece.GetSpp();
    }
    const int lines = (piece.Empty() ? 0 : piece.GetHeight()) + m_param.heldLines;
    return Run(piece, vlmip::kModeLast, lines);
}

bool CVlmReduceMoire::Whole(CVlmImageRaster& piece) {
    if (!m_initialised || piece.Empty()) return true;
    m_bps = piece.GetBps();
    m_spp = piece.GetSpp();
    return Run(piece, vlmip::kModeWhole, piece.GetHeight());
}

bool CVlmGamma::Init() {
    m_ready = false;
    return m_imaging.IpGetLastError && m_imaging.GetGammaData && m_imaging.GammaFuncEx;
}

bool CVlmGamma::Build(int bitsPerPixel, int contrast, int mode, int brightness) {
    if (bitsPerPixel != 8 && bitsPerPixel != 24) return false;
    const int tables = bitsPerPixel / 8;
    m_table.resize(256 * static_cast<std::size_t>(tables));
    for (std::size_t i = 0; i < m_table.size(); ++i) m_table[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t** slots[3] = {&m_param.table0, &m_param.table1, &m_param.table2};
    for (int t = 0; t < tables; ++t) {
        std::uint8_t* table = m_table.data() + 256 * t;
        if (tables == 3) *slots[t] = table;
        if (m_imaging.GetGammaData(table, 256, bitsPerPixel, mode, brightness, contrast) != 0)
            return false;
    }
    if (tables == 1) m_param.table0 = m_table.data();
    m_ready = true;
    return true;
}

void CVlmGamma::Apply(CVlmImageRaster& piece) {
    IMGINFO image = DescribeImage(piece);
    if (image.lpBuffer != nullptr) m_imaging.GammaFuncEx(&image, &image, &m_param);
}

void CVlmGamma::Reset() {
    m_param = GammaParam{sizeof(GammaParam), nullptr, nullptr, nullptr};
    m_table.clear();
    m_ready = false;
}

void CVlmDetectSize::Initialize() {
    Trace("CVlmDetectSize::Initialize");
    *this = CVlmDetectSize(m_imaging);
}

bool CVlmDetectSize::Measure(const CVlmImageRaster& piece, int level) {
    if (GetHost().ReadSwitch(Key::Filter, "DetectSize", 0) != 0) {
        static std::atomic<int> counter{0};
        char name[32];
        qx::FormatInto(name, "detect%02d.bmp", counter++);
        WriteBmp(piece, name);
    }
    const auto pieceWidth = static_cast<std::uint32_t>(piece.GetWidth());
    const auto pieceHeight = static_cast<std::uint32_t>(piece.GetHeight());
    m_widest = std::max(m_widest, pieceWidth);
    m_xres = piece.Info().xres;
    m_yres = piece.Info().yres;
    DetectWidthParam result{};
    result.size = sizeof(DetectWidthParam);
    result.threshold = level;
    CVlmImageRaster& image = const_cast<CVlmImageRaster&>(piece);
    IMGINFO info = DescribeImage(image);
    if (m_imaging.DetectWidth(&info, &result) == nullptr) {
        Trace("error detect size");
        return false;
    }
    const auto x = static_cast<std::uint32_t>(result.x), y = static_cast<std::uint32_t>(result.y);
    const auto w = static_cast<std::uint32_t>(result.width);
    const auto l = static_cast<std::uint32_t>(result.height);
    Trace("autosize detect size result :(x,y)=(%d, %d),(width, length)=(%d,%d) imageW=%d,imageH=%d",
          result.x, result.y, result.width, result.height, piece.GetWidth(), piece.GetHeight());
    if (x == 0 && y == 0 && w == 0 && l == 0) {
        (m_found ? m_pending : m_top) += pieceHeight;
    } else {
        m_left = std::min(m_left, x);
        m_rightMargin = std::min(m_rightMargin, pieceWidth - x - w);
        if (!m_found) m_top += y;
        if (m_pending != 0) {
            m_length += m_pending + y + l;
        } else if (m_length == 0) {
            m_length = l;
        } else {
            m_length += y + l;
        }
        m_pending = pieceHeight - y - l;
        m_found = true;
    }
    Trace("autosize :m_ulx=%d ,m_uly=%d, m_rulx=%d, m_length=%d, m_tmpLength=%d",
          static_cast<int>(m_left), static_cast<int>(m_top), static_cast<int>(m_rightMargin),
          static_cast<int>(m_length), static_cast<int>(m_pending));
    return true;
}

void CVlmDetectSize::GetAutoSizeResult(int units, int& x, int& y, int& width, int& length) const {
    const int fx = units == 0 || m_xres == 0 ? 1 : units / m_xres;
    const int fy = units == 0 || m_yres == 0 ? 1 : units / m_yres;
    x = static_cast<int>(m_left) * fx;
    y = static_cast<int>(m_top) * fy;
    width = static_cast<int>(m_widest - m_rightMargin - m_left) * fx;
    length = static_cast<int>(m_length) * fy;
    Trace("autosize result(GetAutoSizeResult):ulx=0x%x, uly=0x%x, w=0x%x, len=0x%x", x, y, width,
          length);
}

bool CVlmEraseBackPage::Init(int level) {
    Trace("CVlmEraseBackPage::Init(%d)", level);
    if (m_imaging.IpGetLastError == nullptr || m_imaging.EraseBackPage == nullptr) return false;
    m_param.level = level;
    return true;
}

bool CVlmEraseBackPage::Erase(CVlmImageRaster& piece) {
    if (piece.Empty()) return true;
    IMGINFO image = DescribeImage(piece);
    if (image.lpBuffer == nullptr) return false;
    return m_imaging.EraseBackPage(&image, &image, &m_param) == 0;
}

}  // namespace vscan
