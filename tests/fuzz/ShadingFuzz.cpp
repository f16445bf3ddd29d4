// The records kept on disk between scans: the driver's shading record file and the virtual
// scanner's light-curve cache. The first byte chooses the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FilterProcess/Shading.h"
#include "LightCurve.h"

namespace {

void ReadShadingFile(std::span<const std::uint8_t> bytes) {
    vlm::filter::CShadingFile file;
    file.Assign({bytes.begin(), bytes.end()});
    // Every record in the chain, and each one again by its key.
    int records = 0;
    for (int found = file.Rewind(); found != 0 && records < 1000; found = file.Next()) ++records;
    const struct {
        int kind;
        std::int32_t numerator, denominator;
    } keys[] = {{0, 300, 1}, {7, 600, 2}, {12, 600, 1}, {0x11, 1200, 2}, {-1, 0, 0}};
    for (const auto& key : keys) {
        std::uint32_t length = 0;
        if (file.FindRecord(key.kind, key.numerator, key.denominator, &length) == 0) continue;
        if (length > bytes.size()) {
            std::uint8_t one = 0;
            file.ReadData(&one, 1);
            continue;
        }
        std::vector<std::uint8_t> data(length);
        file.ReadData(data.data(), length);
    }
}

void ReadLightCurves(std::span<const std::uint8_t> bytes) {
    vscan::CLightCurveAdjustData::Check(bytes, 0x12345678);
    vscan::CLightCurveAdjustData curves;
    curves.Load(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    if (data[0] & 1)
        ReadLightCurves(file);
    else
        ReadShadingFile(file);
    return 0;
}
