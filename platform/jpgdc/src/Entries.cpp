// Entries of VlmJpgDC.dll that are not computed yet fail loudly.
#include "jpgdc/VlmJpgDC.h"

#include "common/NotYetBuilt.h"

extern "C" {

IJpgDecoder* QX_CDECL CreateJpgDCClassObject() {
    qx::NotYetBuilt("VlmJpgDC.dll CreateJpgDCClassObject");
}

}  // extern "C"
