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
    bool NameOrOrdinal(bool& present, std::u16string* text = nullptr,
                       std::optional<std::uint16_t>* ordinal = nullptr) {
        std::uint16_t first = 0;
        if (!Word(first)) return false;
        present = first != 0;
        if (first == 0xFFFF) {
            std::uint16_t number = 0;
            if (!Word(number)) return false;
            if (ordinal) *ordinal = number;
            return true;
        }
        for (std::uint16_t c = first; c != 0;) {
            if (text) text->push_back(static_cast<char16_t>(c));
            if (!Word(c)) return false;
        }
        return true;
    }

    bool Text(std::u16string& text) {
        bool present = false;
        return NameOrOrdinal(present, &text);
    }
    bool Skip(std::size_t count) {
        if (m_at + count > m_bytes.size()) return false;
        m_at += count;
        return true;
    }
    void AlignToLong() { m_at = (m_at + 3) & ~std::size_t{3}; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

std::optional<SDKTemplateHeader> ReadHeader(Reader& reader) {
    SDKTemplateHeader header;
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
    constexpr std::uint32_t kSetFont = 0x40;
    if (header.style & kSetFont) {
        std::uint16_t points = 0;
        if (!reader.Word(points)) return std::nullopt;
        header.pointSize = static_cast<std::int16_t>(points);
        if (header.extended && !reader.Skip(4)) return std::nullopt;  // weight, italic, charset
        if (!reader.Text(header.font)) return std::nullopt;
    }
    return header;
}

/// The class atoms of the standard controls.
std::u16string AtomClass(std::uint16_t atom) {
    switch (atom) {
    case 0x80:
        return u"BUTTON";
    case 0x81:
        return u"EDIT";
    case 0x82:
        return u"STATIC";
    case 0x83:
        return u"LISTBOX";
    case 0x84:
        return u"SCROLLBAR";
    case 0x85:
        return u"COMBOBOX";
    default:
        return {};
    }
}

bool ReadItem(Reader& reader, bool extended, SDKDlgItemC& item) {
    reader.AlignToLong();
    std::uint16_t x = 0, y = 0, cx = 0, cy = 0;
    if (extended) {
        if (!reader.Long(item.helpId) || !reader.Long(item.exStyle) || !reader.Long(item.style))
            return false;
    } else if (!reader.Long(item.style) || !reader.Long(item.exStyle)) {
        return false;
    }
    if (!reader.Word(x) || !reader.Word(y) || !reader.Word(cx) || !reader.Word(cy)) return false;
    item.x = static_cast<std::int16_t>(x);
    item.y = static_cast<std::int16_t>(y);
    item.cx = static_cast<std::int16_t>(cx);
    item.cy = static_cast<std::int16_t>(cy);
    if (extended) {
        if (!reader.Long(item.id)) return false;
    } else {
        std::uint16_t id = 0;
        if (!reader.Word(id)) return false;
        item.id = id;
    }
    bool present = false;
    std::optional<std::uint16_t> atom;
    if (!reader.NameOrOrdinal(present, &item.className, &atom)) return false;
    if (atom) item.className = AtomClass(*atom);
    if (!reader.NameOrOrdinal(present, &item.title, &item.titleOrdinal)) return false;
    std::uint16_t extra = 0;
    return reader.Word(extra) && reader.Skip(extra);
}

}  // namespace

std::optional<SDKTemplateHeader> ReadTemplateHeader(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    return ReadHeader(reader);
}

std::optional<SDKDlgTemplateReaderC> ReadTemplate(std::span<const std::uint8_t> bytes) {
    Reader reader(bytes);
    SDKDlgTemplateReaderC result;
    auto header = ReadHeader(reader);
    if (!header) return std::nullopt;
    result.header = std::move(*header);
    for (std::int32_t i = 0; i < result.header.itemCount; ++i) {
        SDKDlgItemC item;
        if (!ReadItem(reader, result.header.extended, item)) return std::nullopt;
        result.items.push_back(std::move(item));
    }
    return result;
}

}  // namespace sdk
