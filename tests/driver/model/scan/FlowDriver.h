#pragma once
// The family's driver with what the model supplies stubbed out, for tests of the scan flow: no
// forward tags, an empty territory from the model's steps, and an INQUIRY that answers `caps`
// (600 dpi, a window of 5100 by 8400 basic units).

#include "model/SDKDriverC.h"

namespace testing_flow {

class FlowDriver : public model::SDKDriverC {
public:
    FlowDriver() {
        caps.basicXResolution = 600;
        caps.basicYResolution = 600;
        caps.windowWidth = 5100;
        caps.windowLength = 8400;
        // The tags take their first values, and the Window tag its place, as a started
        // driver's do.
        for (auto& entry : Tags()) entry.tag->Initialize();
        SetWindowTag(FindTagByName("Window"));
    }
    model::InquiryInfo caps;

    void _ScanForwardTags(std::uint32_t) override {}
    void MakeForwardTags(vlm::filter::FLTPARAM&, bool, std::int32_t, bool, std::int32_t,
                         std::int32_t) override {}
    std::int32_t ComputeTerritoryX(model::ImageTerritory*, model::PagePixelRecord*,
                                   const model::InquiryInfo&, model::ScanAreaPixelData,
                                   std::int32_t, std::int32_t, bool, std::uint32_t) override {
        return 0;
    }
    std::int32_t ComputeTerritoryY(model::ImageTerritory*, model::PagePixelRecord*,
                                   const model::InquiryInfo&, model::ScanAreaPixelData,
                                   std::int32_t, std::int32_t, bool, std::uint32_t) override {
        return 0;
    }
    const model::InquiryInfo* Inquiry(model::InquiryInfo* out, bool) override {
        if (out) *out = caps;
        return &caps;
    }
};

}  // namespace testing_flow
