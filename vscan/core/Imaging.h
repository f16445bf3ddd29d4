#pragma once
// The entries of the image-processing library (vlmip.dll) that the page filter calls, bound by name
// through the host: the Windows shell loads the library, tests register the entries they link.

#include "Host.h"
#include "Raster.h"
#include "vlmip/vlmip.h"

namespace vscan {

struct ImagingEntries {
    decltype(&::EdgeFuncStartEx) EdgeFuncStartEx = nullptr;
    decltype(&::EdgeFuncContEx) EdgeFuncContEx = nullptr;
    decltype(&::EdgeFuncFinishEx) EdgeFuncFinishEx = nullptr;
    decltype(&::EdgeFuncEx) EdgeFuncEx = nullptr;
    decltype(&::ReleaseEdgeFuncHandle) ReleaseEdgeFuncHandle = nullptr;
    decltype(&::BinalizeRectEx) BinalizeRectEx = nullptr;
    decltype(&::ReleaseBinalizeHandle) ReleaseBinalizeHandle = nullptr;
    decltype(&::DetectSlantAndSize) DetectSlantAndSize = nullptr;
    decltype(&::IsColorImage) IsColorImage = nullptr;
    decltype(&::FullColorDropFilterImage) FullColorDropFilterImage = nullptr;
    decltype(&::SetFullColorDropInfo) SetFullColorDropInfo = nullptr;
    decltype(&::CreateFullColorDropHandle) CreateFullColorDropHandle = nullptr;
    decltype(&::ReleaseFullColorDropHandle) ReleaseFullColorDropHandle = nullptr;
    decltype(&::IpGetLastError) IpGetLastError = nullptr;

    /// Binds every entry; an entry the library lacks stays null.
    static ImagingEntries Bind();
    bool HasEdge() const {
        return EdgeFuncStartEx && EdgeFuncContEx && EdgeFuncFinishEx && EdgeFuncEx &&
               ReleaseEdgeFuncHandle;
    }
    bool HasBinalize() const { return BinalizeRectEx && ReleaseBinalizeHandle; }
};

/// The library's description of a raster (a one-block image, or an empty one).
IMGINFO DescribeImage(CVlmImageRaster& image);

}  // namespace vscan
