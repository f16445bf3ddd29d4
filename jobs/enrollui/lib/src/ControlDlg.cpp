// The administrator dialogs.

#include "Dialogs.h"
#include "common/NotYetBuilt.h"

namespace enrollui {

void RunControlDialog(CGuiSettings& /*settings*/, int /*variant*/) {
    qx::NotYetBuilt("administrator settings dialogs");
}

}  // namespace enrollui
