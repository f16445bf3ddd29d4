// A page's JPEG stream as the scanner delivers it: the marker walk and the repair of the filter
// pipeline, and the size and search functions over the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FilterProcess/JpegMarkers.h"

using namespace vlm::filter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;  // a length of 0 means "no limit" to these functions
    const auto n = static_cast<std::int64_t>(size);
    JpegIsEmpty(data, n);
    JpegGetLength(data, n);
    JpegFindMarker(data, n, kJpegSOS);
    std::int64_t streamLength = n;
    JpegFindStream(data, streamLength);
    std::int64_t frameLength = n;
    JpegFindSOF0(data, frameLength);
    int width = 0, height = 0;
    JpegGetImageSize(data, n, &width, &height, true);
    JpegGetImageSize(data, n, &width, &height, false);

    // The repair works in place with room behind the data, as the page step gives it.
    std::vector<std::uint8_t> page(data, data + size);
    page.resize(size + 1024);
    JpegSetImageSize(page.data(), n, 1700, 2200, true);
    JpegSetImageSize(page.data(), n, 1700, 2200, false);
    std::memcpy(page.data(), data, size);
    try {
        JpegMarkerWalker walker(page.data(), size, page.size());
        if (!walker.Walk()) return 0;
        if (!walker.HasApp0()) walker.InsertApp0(300, 300);
        if (!walker.Walk() || !walker.HasFrame()) return 0;
        walker.FixEnd();
    } catch (int) {
        // no room or no start of image: the page step refuses the page
    }
    return 0;
}
