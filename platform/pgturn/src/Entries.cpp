// Entries of pgturn.dll that are not computed yet fail loudly.
#include "pgturn/pgturn.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL free_rotate1s(const RotateImageRecord* /*src*/, RotateImageRecord* /*dst*/,
                           const RotateCentre* /*srcCentre*/, const RotateCentre* /*dstCentre*/,
                           double /*degrees*/) {
    qx::NotYetBuilt("pgturn.dll free_rotate1s");
}

int QX_CDECL free_rotate8s(const RotateImageRecord* /*src*/, RotateImageRecord* /*dst*/,
                           const RotateCentre* /*srcCentre*/, const RotateCentre* /*dstCentre*/,
                           double /*degrees*/) {
    qx::NotYetBuilt("pgturn.dll free_rotate8s");
}

int QX_CDECL free_rotate24s(const RotateImageRecord* /*src*/, RotateImageRecord* /*dst*/,
                            const RotateCentre* /*srcCentre*/, const RotateCentre* /*dstCentre*/,
                            double /*degrees*/) {
    qx::NotYetBuilt("pgturn.dll free_rotate24s");
}

}  // extern "C"
