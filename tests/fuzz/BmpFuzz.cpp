// BMP files that the driver reads from memory or disk (overlay pictures, stored pages), as colour
// or grey and as bitonal images.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "VlmClassLib/ImageInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (bool bitonal : {false, true}) {
        std::unique_ptr<vlm::CImageInfo> image(
            vlm::CImageInfo::ReadBitmapMemory(data, size, bitonal));
        if (!image) return 0;
    }
    return 0;
}
