// QX410.pxn: VidOdez around the model driver.

#include "common/NotYetBuilt.h"
#include "sdk/Driver.h"
#include "sdk/Entry.h"

sdk::SDKDriverBaseC* sdk::CreateDriver() {
    qx::NotYetBuilt("MirvaDriverC, the model driver of QX410.pxn");
}

SDK_DRIVER_MODULE_EXPORTS
