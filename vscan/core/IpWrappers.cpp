#include "IpWrappers.h"

#include "Process.h"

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
    piece.Attach(out);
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
    // Room for the piece and the line the library held back from the one before.
    info.height = (image.Empty() ? 0 : image.GetHeight()) + 1;
    CVlmImageRaster out;
    if (!out.CreateImageEx(info)) return false;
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
    image.Attach(out);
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
    piece.Attach(grey);
    return true;
}

}  // namespace vscan
