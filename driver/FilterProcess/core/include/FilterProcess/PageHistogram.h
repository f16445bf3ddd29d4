#pragma once
// The histogram of a page for the automatic exposure, counted on a few threads at once.

#include "VlmClassLib/Histogram.h"
#include "VlmClassLib/ImageInfo.h"

#include <cstdint>
#include <functional>

namespace vlm::filter {

/// Runs pieces of work at the same time.
class WorkSharing {
public:
    /// Runs `work(0)` to `work(count - 1)`, each once, as many at once as it can, and returns once
    /// every one is done. `work` does not throw.
    virtual void Run(int count, const std::function<void(int)>& work) = 0;

protected:
    ~WorkSharing() = default;
};

/// Counts `image` into `histogram` with the counts of `histogram.Compute(image, bits)`. An image
/// of one byte per sample and many lines has its lines counted in up to four stretches through
/// `sharing` (the counts do not depend on the order). Answers the table; null without memory.
std::uint32_t* ComputePageHistogram(CHistogram& histogram, const CImageInfo& image, int bits,
                                    WorkSharing& sharing);

}  // namespace vlm::filter
