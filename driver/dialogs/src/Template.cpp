// Dialog template headers, read from the resource bytes with every step bounded.

#include "dialogs/Template.h"

#include <cstring>

namespace sdk {
namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Word(std::uint16_t& value) {
        if (m_at + 2 > m_bytes.size()) return false;
        value = static_cast<std::uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool Long(std::uint32_t& value) {
        std::uint16_t low = 0, high = 0;
        if (!Word(low) || !Word(high)) return false;
        value = low | (static_cast<std::uint32_t>(high) << 16);
        return true;
    }
    /// A name or an ordinal: answers whether one is present.
    bool NameOrOrdinal(bool& present, std::u16string* text = nullptr) {
        std::uint16_t first = 0;
        if (!Word(first)) return false;
        present = first != 0;
        if (first == 0xFFFF) {
            std::uint16_t ordinal = 0;
            return Word(ordinal);
        }
        for (std::uint16_t c = first; c != 0;) {
            if (text) text->push_back(static_cast<char16_t>(c));
            if (!Word(c)) return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

std::optional<SDKTemplateHeader> ReadTemplateHeader(std::span<const std::uint8_t> bytes) {
    SDKTemplateHeader header;
    Reader reader(bytes);
    std::uint16_t version = 0, signature = 0;
    if (!reader.Word(version) || !reader.Word(signature)) return std::nullopt;
    header.extended = version == 1 && signature == 0xFFFF;
    std::uint32_t exStyle = 0, helpId = 0;
    std::uint16_t count = 0, x = 0, y = 0, cx = 0, cy = 0;
    if (header.extended) {
        if (!reader.Long(helpId) || !reader.Long(exStyle) || !reader.Long(header.style))
            return std::nullopt;
    } else {
        header.style = version | (static_cast<std::uint32_t>(signature) << 16);
        if (!reader.Long(exStyle)) return std::nullopt;
    }
    if (!reader.Word(count) || !reader.Word(x) || !reader.Word(y) || !reader.Word(cx) ||
        !reader.Word(cy))
        return std::nullopt;
    header.itemCount = count;
    header.x = static_cast<std::int16_t>(x);
    header.y = static_cast<std::int16_t>(y);
    header.cx = static_cast<std::int16_t>(cx);
    header.cy = static_cast<std::int16_t>(cy);
    bool captionPresent = false;
    if (!reader.NameOrOrdinal(header.hasMenu) || !reader.NameOrOrdinal(header.hasClass) ||
        !reader.NameOrOrdinal(captionPresent, &header.caption))
        return std::nullopt;
    return header;
}

}  // namespace sdk
