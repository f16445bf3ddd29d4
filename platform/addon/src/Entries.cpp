// Entries of VlmAddon.dll that are not computed yet fail loudly.
#include "addon/VlmAddon.h"

#include "common/NotYetBuilt.h"

extern "C" {

IAddonInstance* QX_CDECL CreateAddonInstance() {
    qx::NotYetBuilt("VlmAddon.dll CreateAddonInstance");
}

int QX_CDECL ComposeTextAndBitmap(const AddonComposeBlock* /*block*/) {
    qx::NotYetBuilt("VlmAddon.dll ComposeTextAndBitmap");
}

}  // extern "C"
