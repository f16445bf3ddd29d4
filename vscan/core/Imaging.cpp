#include "Imaging.h"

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

}  // namespace vscan
