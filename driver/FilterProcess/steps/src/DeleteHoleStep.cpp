// Punch-hole removal on the page, with the re-read references of the sheet when there are any.

#include "FilterProcess/FilterProcess.h"

#include "CFilter/Detectors.h"
#include "FilterProcess/FilterParams.h"

#include "VlmClassLib/Platform.h"

namespace vlm::filter {

CImageInfo* FilterProcess::DeleteHole(CImageInfo* image, FLTPARAM* page, CFilterParams* list) {
    if (!image || !(page->ScannerState2 & kState2DeleteHole)) return image;
    try {
        if (page->ScannerState2 & kState2BlankSkipHole) {
            CDeleteHole hole(page->XRes.ToLong(), page->YRes.ToLong());
            const int r = (page->ScannerState & kStateTextEnhance) ? hole.DeleteHole1Alt(image)
                                                                   : hole.DeleteHole1(image);
            DebugAssert(r == 0, "!\"deleteHole.IpFunc()(normal) failed.\"");
            return image;
        }
        CImageInfo* a = list ? list->GetPageByKey(kDeleteHoleKey, false) : nullptr;
        CImageInfo* b = list ? list->GetPageByKey(kDeleteHoleKey, true) : nullptr;
        // A page without references is left as it is, so the library is not even needed for it.
        if (!a && !b) return image;
        CDeleteHole hole(page->XRes.ToLong(), page->YRes.ToLong());
        if (a && b) {
            const bool front = (page->ScannerState & kStateFront) != 0;
            CImageInfo* low = front ? a : b;
            CImageInfo* same = front ? b : a;
            DebugAssert(low->Resolution() == 100, "p->Resolution()==100");
            DebugAssert(same->Resolution() == image->Resolution(),
                        "add->Resolution()==pImg->Resolution()");
            const int r = hole.DeleteHole2Diffusion(image, same, low);
            DebugAssert(r == 0, "!\"deleteHole.IpFunc()(gosa kakusan) failed.\"");
        } else {
            const int r = hole.DeleteHole2(image, a ? a : b);
            DebugAssert(r == 0, "!\"deleteHole.IpFunc() failed.\"");
        }
    } catch (...) {
        delete image;
        throw;
    }
    return image;
}

}  // namespace vlm::filter
