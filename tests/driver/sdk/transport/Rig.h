#pragma once
// What the transport tests share: transports as the model driver would make them, and a way to
// run the simulated scanner's page protocol through any of them.

#include <cstring>
#include <string>

#include "Transport.h"
#include "sdk/Command.h"
#include "sim/Control.h"
#include "transport/SDKSTIPassthroughC.h"

namespace rig {

/// The still-image transport with the driver's test of the device description.
class Device : public transport::SDKSTIPassthroughC {
public:
    Device() { Init(0); }
    ~Device() override { Term(); }
    bool MatchSTI(const char* description) override {
        return description && std::strstr(description, "QX-410") != nullptr;
    }
};

/// A 14-byte sense layout.
struct SenseData : sdk::SDKCmdC {
    sdk::SDKCmdFieldC bytes{sdk::CMDType::Raw, "Sense", 14, nullptr};
    SenseData() { Init("SenseData", {&bytes}); }
};

/// Commands through the transport's ExecuteCommand, reported as the sim's tests expect: a failed
/// command answers status 4 and the sense that the transport kept.
inline simtest::Transport Through(transport::SDKSTIPassthroughC& device) {
    return [&device](const std::vector<std::uint8_t>& cdb, int direction, std::size_t length,
                     const std::vector<std::uint8_t>& data) {
        simtest::Exchange e;
        std::vector<std::uint8_t> buffer =
            direction == 2 ? data : std::vector<std::uint8_t>(length);
        const std::uint8_t flags = direction == 1   ? transport::kDataIn
                                   : direction == 2 ? transport::kDataOut
                                                    : transport::kNoData;
        try {
            device.ExecuteCommand(cdb.data(), static_cast<int>(cdb.size()), buffer.data(),
                                  static_cast<std::uint32_t>(buffer.size()), flags);
            e.status = 1;
        } catch (int) {
            e.status = 4;
            SenseData sense;
            device.RequestSense(sense);
            e.sense.assign(sense.GetBuffer(), sense.GetBuffer() + sense.GetSize());
        }
        if (direction == 1) e.data = buffer;
        return e;
    };
}

inline const simcore::SheetSpec& Sheet() {
    static const simcore::SheetSpec sheet =
        simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars, 0, 100),
                           simcore::PatternFace(simcore::PatternId::Checker, 0, 100), 6000, 4000);
    return sheet;
}

inline void FreshDevice() {
    sim::Control::Reset();
    sim::Control::LoadSheets({Sheet(), Sheet()});
}

}  // namespace rig
