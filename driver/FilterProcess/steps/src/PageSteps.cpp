// The geometry steps at the end of a page, the image hooks, and the first work on a band.

#include "FilterProcess/FilterProcess.h"

#include "FilterProcess/Packing.h"
#include "FilterProcess/Stretch.h"

#include "VlmClassLib/DriverLog.h"

namespace vlm::filter {

CImageInfo* FilterProcess::Stretch(CImageInfo* image, FLTPARAM* page, std::uint32_t flags,
                                   CFilterParams*) {
    return StretchPage(image, *page, flags);
}

CImageInfo* FilterProcess::FLTPacking(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                      CFilterParams*) {
    try {
        return PackPage(image, *page);
    } catch (...) {
        delete image;
        throw;
    }
}

CImageInfo* FilterProcess::BlankPageTest(CImageInfo* image, FLTPARAM* page, std::uint32_t,
                                         CFilterParams*) {
    if (!image || page->BlankRequest == 0) return image;
    try {
        page->BlankVerdict =
            IsBlankPage(image, page->BlankValue1, page->BlankValue2, page->BlankThreshold) ? 1 : 0;
    } catch (...) {
        delete image;
        throw;
    }
    return image;
}

CImageInfo* FilterProcess::AddonStep(CImageInfo* image, FLTPARAM*, std::uint32_t, CFilterParams*) {
    return image;
}

CImageInfo* FilterProcess::FilterImageInfo(CImageInfo* image, FLTPARAM* page, void* shadingData) {
    if (!image) return nullptr;
    if (page->Photo == 0 && image->IsInverted() && image->Bps() != 1) image->SetNormal(1);
    image = Unpack12BitSplit(image, page, 0, nullptr);
    return SoftwareShading(image, page, shadingData);
}

CImageInfo* FilterProcess::FilterShortPageFiller(CFltParam& page) {
    const int missing = MissingLines(page);
    CImageInfo* filler = MakeShortPageFiller(page);
    if (!filler) return nullptr;
    filler = FilterImageInfo(filler, &page.block, page->pFrontBackShadingData);
    // A step that failed has freed the filler and left nothing to pad with.
    if (!filler) QX_FILTER_THROW(kErrNoMemory);
    filler = BlockFilterProcess(filler, &page.block, 0, nullptr);
    // The band steps may have clipped lines off it: the page gets exactly what it lacks.
    try {
        if (filler->Height() > missing) filler->SetHeight(missing);
        if (filler->Height() < missing) EnlargeToAtLeast(*filler, 0, missing);
    } catch (...) {
        delete filler;
        throw;
    }
    return filler;
}

void FilterProcess::FilterReleaseLine(FLTPARAM* page) {
    page->ScannerState &= ~std::uint32_t{kStateInterleaved};
}

CImageInfo* FilterProcess::ModelImageHook1(CImageInfo* image, FLTPARAM*, CFilterParams*) {
    return image;
}

CImageInfo* FilterProcess::ModelImageHook2(CImageInfo* image, FLTPARAM*, CFilterParams*) {
    return image;
}

}  // namespace vlm::filter
