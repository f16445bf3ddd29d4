// Replacing the font of a dialog template. Both template forms are read: a header, the menu, class
// and title fields, then (with DS_SETFONT) the font block, then the items, each on a 4-byte
// boundary. The copy gets the new font block and the items unchanged.

#include <cstddef>
#include <cstring>

#include "enrollui/base/LocalDialog.h"

namespace enrollui {

namespace {

constexpr WORD kExtendedSignature = 0xFFFF;

#pragma pack(push, 2)
struct ExtendedHeader {
    WORD version;
    WORD signature;
    DWORD helpId;
    DWORD exStyle;
    DWORD style;
    WORD itemCount;
    short x, y, cx, cy;
};
static_assert(sizeof(ExtendedHeader) == 26);

struct PlainHeader {
    DWORD style;
    DWORD exStyle;
    WORD itemCount;
    short x, y, cx, cy;
};
#pragma pack(pop)
static_assert(sizeof(PlainHeader) == 18);

/// Reads the template as a sequence of words, never past its end.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t Offset() const { return m_offset; }
    bool Ok() const { return m_ok; }
    WORD Word() {
        if (m_offset + 2 > m_size) {
            m_ok = false;
            return 0;
        }
        WORD w;
        std::memcpy(&w, m_data + m_offset, 2);
        m_offset += 2;
        return w;
    }
    void Skip(std::size_t bytes) {
        if (m_offset + bytes > m_size) m_ok = false;
        m_offset += bytes;
    }
    /// A string, or an ordinal after 0xFFFF, or nothing after 0.
    void SkipNameOrOrdinal() {
        const WORD first = Word();
        if (first == 0xFFFF) {
            Word();
        } else if (first != 0) {
            SkipString();
        }
    }
    void SkipString() {
        while (m_ok && Word() != 0) {
        }
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    bool m_ok = true;
};

void AppendWord(std::vector<unsigned char>& out, WORD w) {
    out.push_back(static_cast<unsigned char>(w & 0xFF));
    out.push_back(static_cast<unsigned char>(w >> 8));
}

std::size_t AlignUp(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

}  // namespace

std::vector<unsigned char> LocalisedTemplate(HMODULE module, UINT id, const std::wstring& face,
                                             WORD points) {
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
    if (!resource) return {};
    HGLOBAL loaded = ::LoadResource(module, resource);
    const auto* data = static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
    const std::size_t size = ::SizeofResource(module, resource);
    if (!data || size < sizeof(PlainHeader)) return {};

    WORD signature = 0;
    std::memcpy(&signature, data + 2, 2);
    const bool extended = signature == kExtendedSignature;
    if (extended && size < sizeof(ExtendedHeader)) return {};

    DWORD style = 0;
    const std::size_t styleOffset = extended ? offsetof(ExtendedHeader, style) : 0;
    std::memcpy(&style, data + styleOffset, 4);

    Reader reader(data, size);
    reader.Skip(extended ? sizeof(ExtendedHeader) : sizeof(PlainHeader));
    reader.SkipNameOrOrdinal();  // menu
    reader.SkipNameOrOrdinal();  // class
    reader.SkipString();         // title
    const std::size_t fontStart = reader.Offset();
    WORD weight = FW_NORMAL;
    WORD italicAndCharset = DEFAULT_CHARSET << 8;
    if (style & DS_SETFONT) {
        reader.Word();  // point size
        if (extended) {
            weight = reader.Word();
            italicAndCharset = reader.Word();
        }
        reader.SkipString();
    }
    const std::size_t itemsStart = AlignUp(reader.Offset());
    if (!reader.Ok() || itemsStart > size) return {};

    std::vector<unsigned char> out(data, data + fontStart);
    style |= DS_SETFONT;
    std::memcpy(out.data() + styleOffset, &style, 4);
    AppendWord(out, points);
    if (extended) {
        AppendWord(out, weight);
        AppendWord(out, italicAndCharset);
    }
    for (wchar_t c : face) AppendWord(out, static_cast<WORD>(c));
    AppendWord(out, 0);
    out.resize(AlignUp(out.size()), 0);
    out.insert(out.end(), data + itemsStart, data + size);
    return out;
}

}  // namespace enrollui
