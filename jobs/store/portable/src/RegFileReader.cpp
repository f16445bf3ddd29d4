// Reads the registry editor's export format: the text is widened once and cut into logical lines,
// every line is checked and turned into a change, and only a file that passes whole is applied.

#include <algorithm>
#include <optional>

#include "ExportNames.h"
#include "jobstore/RegFile.h"

namespace jobstore {
namespace {

constexpr std::u16string_view kAnsiHeader = u"REGEDIT4";
constexpr std::u16string_view kUnicodeHeader = u"Windows Registry Editor Version 5.00";

char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
    }
    return true;
}

// Hands out logical lines: a line ends at CR (a LF right after it belongs to the line end), and a
// backslash right before the CR joins the next line, whose leading blanks and tabs are dropped.
class LineReader {
public:
    explicit LineReader(std::u16string_view text) : m_text(text) {}

    std::optional<std::u16string> Next() {
        if (m_position >= m_text.size()) return std::nullopt;
        std::u16string line;
        m_ended = false;
        while (m_position < m_text.size()) {
            const std::size_t end = m_text.find(u'\r', m_position);
            const std::size_t stop = end == std::u16string_view::npos ? m_text.size() : end;
            std::u16string_view piece = m_text.substr(m_position, stop - m_position);
            m_position = stop;
            m_ended = end != std::u16string_view::npos;
            if (m_position < m_text.size()) {
                ++m_position;  // the CR
                if (m_position < m_text.size() && m_text[m_position] == u'\n') ++m_position;
            }
            const bool joined = m_ended && !piece.empty() && piece.back() == u'\\';
            if (joined) m_ended = false;  // the line goes on in the next one
            if (!joined) {
                line += piece;
                break;
            }
            line += piece.substr(0, piece.size() - 1);
            while (m_position < m_text.size() &&
                   (m_text[m_position] == u' ' || m_text[m_position] == u'\t'))
                ++m_position;
        }
        return line;
    }

    /// False when the last line ran into the end of the text without its line end.
    bool Ended() const { return m_ended; }

private:
    std::u16string_view m_text;
    std::size_t m_position = 0;
    bool m_ended = true;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

int HexDigit(char16_t c) {
    c = Lower(c);
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

/// A hexadecimal number between optional blanks, saturated at 0xFFFFFFFF like the C library's
/// conversion; empty when the text holds no digit or anything else besides. A letter past F must
/// not end the number early: the value would be one the file does not hold.
std::optional<std::uint32_t> ParseHex(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t first = i;
    std::uint64_t value = 0;
    for (int digit; i < text.size() && (digit = HexDigit(text[i])) >= 0; ++i) {
        value = std::min<std::uint64_t>(value * 16 + static_cast<unsigned>(digit), 0xFFFFFFFFu);
    }
    if (i == first) return std::nullopt;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i != text.size()) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Removes the quotes of a quoted name or string and the escapes of backslash and quote.
std::u16string Unquoted(std::u16string_view text) {
    std::u16string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"') continue;
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"')) {
            plain += text[++i];
            continue;
        }
        plain += c;
    }
    return plain;
}

// Turns each line into a change of the key that the last key line named.
class Parser {
public:
    Parser(const CodePage& codePage, bool unicode, const ImportFilter& filter,
           std::vector<KeyChange>& out)
        : m_codePage(codePage), m_unicode(unicode), m_filter(filter), m_out(out) {}

    Status Line(std::u16string_view line) {
        if (line.empty()) return kOk;
        if (line.front() == u'[') return KeyLine(line);
        if (!m_current) return kInvalidData;
        return ValueLine(line);
    }

private:
    Status KeyLine(std::u16string_view line) {
        m_current = nullptr;
        if (line.size() < 2 || line.back() != u']') return kInvalidData;
        std::u16string_view inner = line.substr(1, line.size() - 2);
        const bool removal = !inner.empty() && inner.front() == u'-';
        if (removal) inner.remove_prefix(1);
        const std::size_t slash = inner.find(u'\\');
        const auto root = RootFromName(inner.substr(0, slash));
        if (!root) return kInvalidData;
        KeyChange change;
        change.root = *root;
        change.removeKey = removal;
        if (slash != std::u16string_view::npos) {
            const std::u16string_view path = inner.substr(slash + 1);
            if (!IsExportableName(path)) return kInvalidData;
            change.path = m_codePage.ToAnsi(path);
        }
        if (m_filter) {
            if (Status status = m_filter(change.root, change.path, nullptr)) return status;
        }
        m_out.push_back(std::move(change));
        if (!removal) m_current = &m_out.back();  // a removed key takes no values
        return kOk;
    }

    Status ValueLine(std::u16string_view line) {
        std::u16string name;
        std::u16string_view data;
        const bool isDefault = line.substr(0, 2) == u"@=";
        if (isDefault) {
            data = line.substr(2);
        } else {
            bool quoted = false;
            std::size_t end = 0;
            for (; end < line.size(); ++end) {
                const char16_t c = line[end];
                if (c == u'\\' && quoted && end + 1 < line.size()) {
                    ++end;
                } else if (c == u'"') {
                    quoted = !quoted;
                } else if (!quoted && (c == u'=' || c == u',' || c == u':')) {
                    break;
                }
            }
            name = Unquoted(line.substr(0, end));
            data = end < line.size() ? line.substr(end + 1) : std::u16string_view();
        }
        if (!IsExportableName(name)) return kInvalidData;
        KeyChange::Value change;
        change.value.name = m_codePage.ToAnsi(name);
        if (data == u"-") {
            change.remove = true;
        } else {
            if (Status status = ParseData(data, change.value)) return status;
            if (!isDefault && m_filter) {
                Root root = m_current->root;
                if (Status status = m_filter(root, m_current->path, &change.value)) return status;
            }
        }
        m_current->values.push_back(std::move(change));
        return kOk;
    }

    Status ParseData(std::u16string_view data, RegistryValue& value) const {
        if (data.size() >= 2 && data.front() == u'"' && data.back() == u'"') {
            std::string text = m_codePage.ToAnsi(Unquoted(data));
            value.type = kRegSz;
            value.data.assign(text.begin(), text.end());
            value.data.push_back(0);
            return kOk;
        }
        const std::size_t colon = data.find(u':');
        const std::u16string_view word = data.substr(0, colon);
        const std::u16string_view rest =
            colon == std::u16string_view::npos ? std::u16string_view() : data.substr(colon + 1);
        if (EqualsNoCase(word, u"dword")) {
            const auto parsed = ParseHex(rest);
            if (!parsed) return kInvalidData;
            const std::uint32_t number = *parsed;
            value.type = kRegDword;
            value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                          static_cast<std::uint8_t>(number >> 16),
                          static_cast<std::uint8_t>(number >> 24)};
            return kOk;
        }
        if (word.size() < 3 || !EqualsNoCase(word.substr(0, 3), u"hex")) return kInvalidData;
        const std::size_t parenthesis = word.find(u'(');
        if (parenthesis == std::u16string_view::npos) {
            value.type = kRegBinary;
        } else {
            const std::u16string_view number = word.substr(parenthesis + 1);
            const auto type = ParseHex(number.substr(0, number.find(u')')));
            if (!type) return kInvalidData;
            value.type = *type;
        }
        if (Status status = ParseBytes(rest, value.data)) return status;
        if (m_unicode && (value.type == kRegExpandSz || value.type == kRegMultiSz)) {
            if (value.data.size() % 2) return kInvalidData;  // a character cut in two
            std::u16string wide;
            for (std::size_t i = 0; i + 1 < value.data.size(); i += 2)
                wide.push_back(static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8)));
            std::string text = m_codePage.ToAnsi(wide);
            value.data.assign(text.begin(), text.end());
        }
        return kOk;
    }

    // Comma-separated bytes, each a number cut to its low 8 bits; a comma may end the list.
    static Status ParseBytes(std::u16string_view text, std::vector<std::uint8_t>& bytes) {
        bytes.clear();
        bytes.reserve(text.size() / 3 + 1);
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t comma = text.find(u',', start);
            if (comma == std::u16string_view::npos) comma = text.size();
            const auto byte = ParseHex(text.substr(start, comma - start));
            if (!byte) return kInvalidData;
            bytes.push_back(static_cast<std::uint8_t>(*byte));
            start = comma + 1;
        }
        return kOk;
    }

    const CodePage& m_codePage;
    bool m_unicode;
    const ImportFilter& m_filter;
    std::vector<KeyChange>& m_out;
    KeyChange* m_current = nullptr;  // an element of m_out, which grows only at a key line
};

Status ApplyKey(Registry& registry, const KeyChange& change) {
    if (change.removeKey) {
        const Status status = registry.DeleteTree(change.root, change.path);
        return IsNotFound(status) ? kOk : status;
    }
    if (Status status = registry.CreateKey(change.root, change.path)) return status;
    for (const KeyChange::Value& v : change.values) {
        if (v.remove) {
            const Status status = registry.DeleteValue(change.root, change.path, v.value.name);
            if (!IsNotFound(status) && status != kOk) return status;
        } else if (Status status = registry.SetValue(change.root, change.path, v.value.name,
                                                     v.value.type, v.value.data)) {
            return status;
        }
    }
    return kOk;
}

}  // namespace

Status ReadRegistryFile(const CodePage& codePage, std::span<const std::uint8_t> file,
                        const ImportFilter& filter, std::vector<KeyChange>& out) {
    out.clear();
    const bool unicode = file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE;
    std::u16string text;
    if (unicode) {
        if (file.size() % 2) return kInvalidData;  // cut inside a character
        text.reserve((file.size() - 2) / 2);
        for (std::size_t i = 2; i + 1 < file.size(); i += 2)
            text.push_back(static_cast<char16_t>(file[i] | (file[i + 1] << 8)));
    } else {
        text = codePage.ToWide(
            std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    }
    // The text ends at its first NUL, as the terminated buffer it is read into would; anything but
    // NULs behind it is a spoilt file whose rest would be lost.
    if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) {
        if (text.find_first_not_of(u'\0', nul) != std::u16string::npos) return kInvalidData;
        text.resize(nul);
    }
    LineReader lines(text);
    const auto header = lines.Next();
    if (!header || *header != (unicode ? kUnicodeHeader : kAnsiHeader)) return kInvalidData;
    if (!lines.Ended()) return kInvalidData;  // a file cut short
    // A file that ends in a CR alone was cut inside a line end, unless its lines end in CR alone.
    const bool crOnly = text.size() > header->size() + 1 && text[header->size() + 1] != u'\n';
    if (!crOnly && text.back() == u'\r') return kInvalidData;
    Parser parser(codePage, unicode, filter, out);
    while (const auto line = lines.Next()) {
        if (!lines.Ended()) return kInvalidData;
        if (Status status = parser.Line(*line)) return status;
    }
    return kOk;
}

Status ApplyRegistryChanges(Registry& registry, const std::vector<KeyChange>& changes) {
    for (const KeyChange& change : changes) {
        if (Status status = ApplyKey(registry, change)) return status;
    }
    return kOk;
}

Status ImportRegFile(Registry& registry, const CodePage& codePage,
                     std::span<const std::uint8_t> file, const ImportFilter& filter) {
    std::vector<KeyChange> changes;
    if (Status status = ReadRegistryFile(codePage, file, filter, changes)) return status;
    return ApplyRegistryChanges(registry, changes);
}

}  // namespace jobstore
