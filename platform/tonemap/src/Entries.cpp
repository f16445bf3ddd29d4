// Entries of ToneMap_Ex.dll that are not computed yet fail loudly.
#include "tonemap/ToneMap_Ex.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL Table_Bina_Ex(TableBinaSource /*source*/, TableBinaDestination /*destination*/,
                           int /*level*/) {
    qx::NotYetBuilt("ToneMap_Ex.dll Table_Bina_Ex");
}

}  // extern "C"
