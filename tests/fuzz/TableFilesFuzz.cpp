// Gamma table and dither pattern files, as the user picks them: the first byte chooses the kind.

#include <cstddef>
#include <cstdint>

#include "sdk/TableFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    try {
        if (data[0] & 1)
            sdk::ParseDitherFile(file);
        else
            sdk::ParseGammaFile(file);
    } catch (int) {
        // a damaged file is refused with its code
    }
    return 0;
}
