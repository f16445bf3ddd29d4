#pragma once
// Reading the header of a dialog template resource: its form, menu, class and caption.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sdk {

struct SDKTemplateHeader {
    bool extended = false;
    std::uint32_t style = 0;
    std::int32_t itemCount = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasMenu = false;
    bool hasClass = false;
    std::u16string caption;
};

/// The header of a classic or extended dialog template; none when the bytes end too early.
std::optional<SDKTemplateHeader> ReadTemplateHeader(std::span<const std::uint8_t> bytes);

}  // namespace sdk
