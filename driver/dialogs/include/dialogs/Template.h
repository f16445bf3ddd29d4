#pragma once
// Reading the header of a dialog template resource: its form, menu, class and caption.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sdk {

/// The resource type of dialog templates (RT_DIALOG, for the narrow resource calls).
inline constexpr std::uint16_t kDialogResource = 5;

struct SDKTemplateHeader {
    bool extended = false;
    std::uint32_t style = 0;
    std::int32_t itemCount = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    bool hasMenu = false;
    bool hasClass = false;
    std::u16string caption;
    std::int16_t pointSize = 0;  // with the set-font style
    std::u16string font;
};

/// One control of a template: its record, class (an atom as its class name) and title.
struct SDKDlgItemC {
    std::uint32_t helpId = 0, exStyle = 0, style = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t id = 0;
    std::u16string className;
    std::u16string title;
    std::optional<std::uint16_t> titleOrdinal;
};

struct SDKDlgTemplateReaderC {
    SDKTemplateHeader header;
    std::vector<SDKDlgItemC> items;
};

/// The header of a classic or extended dialog template; none when the bytes end too early.
std::optional<SDKTemplateHeader> ReadTemplateHeader(std::span<const std::uint8_t> bytes);
/// The whole template; none when it ends before its last control.
std::optional<SDKDlgTemplateReaderC> ReadTemplate(std::span<const std::uint8_t> bytes);

}  // namespace sdk
