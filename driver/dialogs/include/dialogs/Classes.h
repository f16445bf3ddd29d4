#pragma once
// The table of the controls' window classes.

#include <span>

#include "dialogs/CustCtrl.h"

namespace sdk {

std::span<const SDKControlClass* const> SDKControlClasses();
/// Registers (true) or unregisters every control class with the dialog module.
void SDKRegisterControlClasses(bool on);

/// The window classes of every control, registered while the set exists.
class SDKWindowClassSetC {
public:
    SDKWindowClassSetC();
    ~SDKWindowClassSetC();
    SDKWindowClassSetC(const SDKWindowClassSetC&) = delete;
    SDKWindowClassSetC& operator=(const SDKWindowClassSetC&) = delete;
};

}  // namespace sdk
