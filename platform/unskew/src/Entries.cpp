// Entries of unskew.dll that are not computed yet fail loudly.
#include "unskew/unskew.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL usk_modeset(int /*mode*/) { qx::NotYetBuilt("unskew.dll usk_modeset"); }

int QX_CDECL usk_remove(const std::uint8_t* /*src*/, std::uint8_t* /*dst*/, int /*lineBytes*/,
                        int /*width*/, int /*height*/, int /*depth*/, int /*level*/) {
    qx::NotYetBuilt("unskew.dll usk_remove");
}

int QX_CDECL usk_getinfo(UnskewInfo* /*info*/) { qx::NotYetBuilt("unskew.dll usk_getinfo"); }

int QX_CDECL usk_getwidth() { qx::NotYetBuilt("unskew.dll usk_getwidth"); }

int QX_CDECL usk_getheight() { qx::NotYetBuilt("unskew.dll usk_getheight"); }

double QX_CDECL get_slant() { qx::NotYetBuilt("unskew.dll get_slant"); }

}  // extern "C"
