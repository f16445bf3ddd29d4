#pragma once
// Writes a page as a PNG file through the Windows imaging component.

#include <cstdint>
#include <string>
#include <vector>

namespace scanhost {

struct PageImage {
    std::int32_t width = 0;
    std::int32_t length = 0;
    std::int32_t bitsPerSample = 8;
    std::int32_t samplesPerPixel = 1;
    std::int32_t photometric = 1;  // 0: white is zero
    const std::vector<std::uint8_t>* bytes = nullptr;
};

/// Answers an empty text, or what went wrong.
std::string WritePng(const std::wstring& path, const PageImage& page);

}  // namespace scanhost
