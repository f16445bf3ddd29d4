// Steps whose subject is not written yet: each says so when it is reached.

#include "FilterProcess/FilterParams.h"
#include "FilterProcess/FilterProcess.h"

#include "common/NotYetBuilt.h"

namespace vlm::filter {

CImageInfo* FilterProcess::DeleteHole(CImageInfo* image, FLTPARAM* page, CFilterParams*) {
    if (!image || !(page->ScannerState2 & kState2DeleteHole)) return image;
    qx::NotYetBuilt("DeleteHole");
    return image;
}

CFilterParams::CFilterParams() = default;
CFilterParams::~CFilterParams() = default;
CImageInfo* CFilterParams::FindFilterImage(std::int32_t, int) {
    qx::NotYetBuilt("CFilterParams::FindFilterImage");
    return nullptr;
}
void CFilterParams::ReleaseFilterImage(std::int32_t) {
    qx::NotYetBuilt("CFilterParams::ReleaseFilterImage");
}

}  // namespace vlm::filter

#include "FilterProcess/AddonFilter.h"

namespace vlm::filter {
CFilterAddon::~CFilterAddon() = default;
}  // namespace vlm::filter
