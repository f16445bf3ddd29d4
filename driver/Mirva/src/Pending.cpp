// Operations of the model whose subject is not written yet: each says so when called.

#include "Mirva/MirvaDriverC.h"
#include "common/NotYetBuilt.h"

namespace mirva {

void MirvaDriverC::CreateScanPanel(std::int32_t) {
    qx::NotYetBuilt("MirvaDriverC::CreateScanPanel");
}
void MirvaDriverC::SetPanelState(std::int32_t, bool) {
    qx::NotYetBuilt("MirvaDriverC::SetPanelState");
}

}  // namespace mirva
