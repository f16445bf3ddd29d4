// QX410.pxn: VidOdez around the QX-410's driver, with the settings dialogs' engine.

#include "Mirva/MirvaDriverC.h"
#include "dialogs/Engine.h"
#include "sdk/Entry.h"

sdk::SDKDriverBaseC* sdk::CreateDriver() {
    // The framework opens its dialogs through the engine that the module carries.
    sdk::InstallDialogEngine();
    return new mirva::MirvaDriverC;
}

SDK_DRIVER_MODULE_EXPORTS
