// Entries of BmpOps.dll that are not computed yet fail loudly.
#include "bmpops/BmpOps.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL ImgDeleteHole1(BmpImage* /*image*/, BmpImage* /*unused*/,
                            const HoleOptions1* /*options*/) {
    qx::NotYetBuilt("BmpOps.dll ImgDeleteHole1");
}

int QX_CDECL ImgDeleteHole2(BmpImage* /*image*/, BmpImage* /*unused*/,
                            const BmpImage* /*reference*/, const HoleOptions2* /*options*/) {
    qx::NotYetBuilt("BmpOps.dll ImgDeleteHole2");
}

}  // extern "C"
