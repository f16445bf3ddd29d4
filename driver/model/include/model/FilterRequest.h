#pragma once
// The image that a filter asks the scanner for, as the filter library's default parameter block
// keeps it: 32-bit words at fixed byte offsets, -1 where the filter does not care.

#include <cstdint>

#include "CFilter/Filter.h"
#include "model/ScanRecords.h"

namespace model {

// The offsets stand beside the block in the filter library; the model reads them by the same names.
using enum vlm::FilterRequestOffset;

inline std::int32_t Requested(const vlm::DefaultParamBlock& block,
                              vlm::FilterRequestOffset offset) {
    return block.words[offset / 4];
}

/// The re-scan conditions of a filter's request; the drop-out fields keep their defaults.
inline ImageRequirement RequirementOf(const vlm::DefaultParamBlock& block) {
    ImageRequirement r;
    r.lBitsPerSample = Requested(block, kRequestBitsPerSample);
    r.lSamplesPerPixel = Requested(block, kRequestSamplesPerPixel);
    r.lXResolution = Requested(block, kRequestXResolution);
    r.lYResolution = Requested(block, kRequestYResolution);
    r.lDither = Requested(block, kRequestDither);
    r.lBrightness = Requested(block, kRequestBrightness);
    return r;
}

}  // namespace model
