// Entries of txo20.dll that are not computed yet fail loudly.
#include "txo/txo20.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL OcrRecognizeDirection(const DirectionImage* /*image*/, std::int32_t* /*direction*/) {
    qx::NotYetBuilt("txo20.dll OcrRecognizeDirection");
}

}  // extern "C"
