#include "FilterProcess/PageHistogram.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

namespace vlm::filter {
namespace {

constexpr int kMostStretches = 4;
// Below this many samples a stretch costs less to count than a thread to start.
constexpr std::size_t kLeastStretchSamples = 512 * 1024;

}  // namespace

std::uint32_t* ComputePageHistogram(CHistogram& histogram, const CImageInfo& image, int bits,
                                    WorkSharing& sharing) {
    const bool bytes = image.Bps() == 8 && image.Spp() == 1 && (bits == 0 || bits == 8);
    const std::size_t samples =
        static_cast<std::size_t>(std::max(image.Width(), 0)) * std::max(image.Height(), 0);
    const int stretches =
        static_cast<int>(std::min<std::size_t>(kMostStretches, samples / kLeastStretchSamples));
    if (!bytes || stretches < 2 || !image.Buffer()) return histogram.Compute(image, bits);

    // Every table and view is made before the work is shared; each stretch has a table of its own.
    std::array<CHistogram, kMostStretches> parts;
    std::array<std::optional<CImageInfo>, kMostStretches> views;  // lines of the image, over it
    const int height = image.Height();
    for (int k = 0; k < stretches; ++k) {
        const int first = height * k / stretches, end = height * (k + 1) / stretches;
        views[k].emplace(image);
        views[k]->SetWindow(0, first, image.Width(), end - first);
        if (!(k == 0 ? histogram : parts[k]).Create(8, true)) return nullptr;
    }
    sharing.Run(stretches, [&](int k) { (k == 0 ? histogram : parts[k]).Accumulate(*views[k]); });
    std::uint32_t* table = histogram.GetTable();
    for (int k = 1; k < stretches; ++k) {
        const std::uint32_t* counts = parts[k].GetTable();
        for (std::size_t value = 0; value < histogram.GetCount(); ++value)
            table[value] += counts[value];
    }
    return table;
}

}  // namespace vlm::filter
