#pragma once
// What the re-sampling flow holds and compares: the image-processing library kept loaded while a
// re-scan's conditions are set up, and names compared without regard to case.

#include <cstdint>

#include "CFilter/Detectors.h"

namespace model {

/// Holds VLMIP.DLL for its life; its construction throws -4702 (after the library's message)
/// when the library cannot be loaded.
class CReSamplingIpLibrary : public vlm::CIpLibrary {
public:
    CReSamplingIpLibrary() = default;
};

/// 0 when the two multibyte texts are equal without regard to case; otherwise the sign of the
/// first differing character.
std::int32_t MbsICmp(const char* a, const char* b);

}  // namespace model
