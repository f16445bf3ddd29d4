// The QX-410's scanner adjustment program and its 3D lattice cells.

#include <cstdio>
#include <string>

#include "Mirva/MirvaDriverC.h"
#include "isis/Qd1.h"
#include "model/SharedFolder.h"

namespace mirva {

// Prepares the start of the adjustment program and passes lattice cell requests on to the colour
// cell command. Both buffers are emptied first, so a failure leaves empty strings; path must hold
// 260 characters and arguments 64. A path of 260 characters or more would be cut short, so it is
// cleared and refused.
bool MirvaDriverC::GetMaintenanceCommand(char* path, char* arguments) {
    if (path) path[0] = 0;
    if (arguments) arguments[0] = 0;
    std::string folder;
    // Without the program-files folder there is no program to start.
    if (!path || !arguments || !model::GetSharedFolder(model::SharedFolder::Maker, folder))
        return false;
    const int length =
        std::snprintf(path, 260, "%s%s\\shading.exe", folder.c_str(), GetModuleBaseName().c_str());
    if (length < 0 || length >= 260) {
        path[0] = 0;
        return false;
    }
    std::snprintf(arguments, 64, "-card %d -target %d -lang %d -ignore_multiple",
                  static_cast<int>(transport::SDKScsiC::GetAdapter()),
                  static_cast<int>(GetCardNumber()), static_cast<int>(QdGetLanguage()));
    return true;
}

// Adds nothing of its own: the arguments reach SetColorCells in the same order.
void MirvaDriverC::Send3DGammaCells(std::int32_t window, bool dropOut, bool emphasis,
                                    std::uint32_t colour, std::int32_t range) {
    SetColorCells(window, dropOut, emphasis, colour, range);
}

}  // namespace mirva
