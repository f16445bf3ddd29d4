// The test driver's module: VidOdez around the test driver.

#include "TestDriver.h"
#include "sdk/Entry.h"

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new sdktest::SDKTestDriverC; }

SDK_DRIVER_MODULE_EXPORTS
