// Entries of advbin32.dll that are not computed yet fail loudly.
#include "advbin/advbin32.h"

#include "common/NotYetBuilt.h"

extern "C" {

std::int32_t QX_CDECL StartADVBJOB32() { qx::NotYetBuilt("advbin32.dll StartADVBJOB32"); }

int QX_CDECL SetADVBParameter32(std::int32_t /*job*/, const AdvbParameters* /*parameters*/) {
    qx::NotYetBuilt("advbin32.dll SetADVBParameter32");
}

int QX_CDECL ADVBBinarize32(std::int32_t /*job*/, const AdvbImagePair* /*images*/) {
    qx::NotYetBuilt("advbin32.dll ADVBBinarize32");
}

int QX_CDECL EndADVBJOB32(std::int32_t /*job*/) { qx::NotYetBuilt("advbin32.dll EndADVBJOB32"); }

int QX_CDECL ADVBVersion32() { qx::NotYetBuilt("advbin32.dll ADVBVersion32"); }

}  // extern "C"
