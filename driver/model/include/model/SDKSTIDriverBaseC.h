#pragma once
// The driver base with its device side: the framework's driver over the abstract device, whose two
// transports (ASPI and the still-image pass-through) are virtual bases, so that the most-derived
// driver holds one device part shared by all three.

#include "sdk/Driver.h"
#include "transport/SDKSTIPassthroughC.h"

namespace model {

class SDKSTIDriverBaseC : public sdk::SDKDriverBaseC, public virtual transport::SDKSTIPassthroughC {
public:
    SDKSTIDriverBaseC() = default;
    ~SDKSTIDriverBaseC() override = default;
};

}  // namespace model
