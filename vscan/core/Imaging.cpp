#include "Imaging.h"

#include "Trace.h"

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
    bind(e.ReleaseEdgeFuncHandle, "ReleaseEdgeFuncHandle");
    bind(e.BinalizeRectEx, "BinalizeRectEx");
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
    return e;
}

IMGINFO DescribeImage(CVlmImageRaster& image) {
    const ImageInfo& i = image.Info();
    IMGINFO info{};
    info.lSize = sizeof(IMGINFO);
    info.lpBuffer = image.Data();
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
    piece.Attach(out);
    return true;
}

bool CVlmReduceMoire::Piece(CVlmImageRaster& piece, int mode) {
    if (!m_initialised || piece.Empty()) return true;
    const ImageInfo& info = piece.Info();
    const bool at300 = info.xres == 300 && info.yres == 300;
    const bool at600 = info.xres == 600 && info.yres == 600;
    if (!at300 && !at600) return true;
    if (mode == vlmip::kModeFirst) {
        m_bps = info.bps;
        m_spp = info.spp;
    }
    return Run(piece, mode, piece.GetHeight());
}

bool CVlmReduceMoire::Last(CVlmImageRaster& piece) {
    if (!m_initialised) return true;
    if (piece.Empty() && m_param.heldLines == 0) return true;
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
