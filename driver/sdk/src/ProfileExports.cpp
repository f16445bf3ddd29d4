// The preset buttons and the new-preset dialog find these by name among the module's exports.
// Each hands the call to the driver, so that a model can change what they do.

#include "sdk/Driver.h"

using sdk::SDKDriverBaseC;

extern "C" {

std::int32_t __stdcall SDKProfileNewFunc(SDKDriverBaseC* driver, HWND owner) {
    return driver->ProfileNewDialog(owner);
}

std::int32_t __stdcall SDKProfileDeleteFunc(SDKDriverBaseC* driver, HWND owner) {
    return driver->ProfileDeleteAsk(owner);
}

std::int32_t __stdcall SDKProfileImportFunc(SDKDriverBaseC* driver, HWND owner) {
    return driver->ProfileImportFiles(owner);
}

std::int32_t __stdcall PROFILE_NEW_start(SDKDriverBaseC* driver, HWND owner) {
    return driver->ProfileNewStart(owner);
}

std::int32_t __stdcall PROFILE_NEW_exit(SDKDriverBaseC* driver, HWND owner) {
    return driver->ProfileNewExit(owner);
}

}  // extern "C"
