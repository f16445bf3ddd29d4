// QX410.pxn: VidOdez around the QX-410's driver.

#include "Mirva/MirvaDriverC.h"
#include "sdk/Entry.h"

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }

SDK_DRIVER_MODULE_EXPORTS
