// Blank skip: a page read whole is tested for being blank and, when it is, thrown away and the
// next one read; and the prescan preview at the scan panel before a batch.

#include <cstdint>

#include "ScanSupport.h"

namespace model {

std::int32_t SDKDriverC::BlankThreshold(std::int32_t level, std::int32_t maximum) {
    constexpr std::int32_t kKnee = 50;  // the level where the second slope begins
    constexpr std::int32_t kKneeThreshold = 1250;
    if (level < kKnee) return static_cast<std::int32_t>(level * 25.0);
    return static_cast<std::int32_t>(kKneeThreshold +
                                     (level - kKnee) * double(maximum - kKneeThreshold) / kKnee);
}

}  // namespace model
