// The driver module's factory, which the framework needs to link.

#include "Mirva/MirvaDriverC.h"

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new mirva::MirvaDriverC; }
