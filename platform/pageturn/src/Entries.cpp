// Entries of PageTurn.dll that are not computed yet fail loudly.
#include "pageturn/PageTurn.h"

#include "common/NotYetBuilt.h"

extern "C" {

int QX_CDECL fnGetPaperSize(const PageTurnRecord* /*record*/, PageTurnPaperSize* /*size*/) {
    qx::NotYetBuilt("PageTurn.dll fnGetPaperSize");
}

int QX_CDECL fnPageTurn2(PageTurnRecord* /*record*/) {
    qx::NotYetBuilt("PageTurn.dll fnPageTurn2");
}

int QX_CDECL fnPageTurn3(PageTurnRecord* /*record*/) {
    qx::NotYetBuilt("PageTurn.dll fnPageTurn3");
}

}  // extern "C"
