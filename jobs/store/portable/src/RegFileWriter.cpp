// Writes the registry editor's export format. Every piece is appended to one buffer; in the Unicode
// form it is widened on the way in.

#include <array>
#include <cstdio>

#include "ExportNames.h"
#include "jobstore/RegFile.h"

namespace jobstore {
namespace {

// RootName indexes this table with the numeric value of a Root and RootFromName casts the index
// back, so the order must stay that of the enum.
constexpr std::array<std::string_view, 7> kRootNames = {
    "HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA"};

// A line of bytes is broken after the byte that takes it past this column.
constexpr std::size_t kLineWidth = 76;

// Walks a key tree depth first and appends to the caller's buffer as it goes. Nothing is taken
// back on failure, so the text counts only when the status is kOk.
class ExportWriter {
public:
    ExportWriter(Registry& registry, const CodePage& codePage, bool unicode, std::string& out)
        : m_registry(registry), m_codePage(codePage), m_unicode(unicode), m_out(out) {}

    void Header() {
        if (m_unicode) {
            // The byte order mark goes in raw, since Text would widen each of its bytes to two.
            // The reader chooses its decoding and the header it expects by this mark.
            m_out += "\xFF\xFE";
            Text("Windows Registry Editor Version 5.00\r\n\r\n");
        } else {
            Text("REGEDIT4\r\n\r\n");
        }
    }

    // Writes the key line, the values, a blank line and then each subkey through itself, so a
    // parent precedes its children. Without `contents` only the key line is written. That line is
    // appended before the key is looked up, so it stays in the buffer even when the key is absent.
    Status KeyBlock(Root root, std::string_view path, bool contents) {
        if (!IsExportableName(path)) return kInvalidData;
        std::string line = "[";
        line += RootName(root);
        if (!path.empty()) {
            line += '\\';
            line += path;
        }
        line += "]\r\n";
        Text(line);
        if (Status status = m_registry.KeyExists(root, path)) return status;
        if (!contents) return kOk;

        std::vector<RegistryValue> values;
        if (Status status = m_registry.EnumValues(root, path, values)) return status;
        // A pass of its own, so that a refused name stops the export before any value line of this
        // key is written.
        for (const auto& value : values) {
            if (!IsExportableName(value.name)) return kInvalidData;
        }
        for (const auto& value : values) ValueLine(value);
        Text("\r\n");

        std::vector<std::string> subkeys;
        if (Status status = m_registry.EnumSubkeys(root, path, subkeys)) return status;
        for (const auto& subkey : subkeys) {
            std::string child(path);
            // An empty path is the root itself, whose subkeys take no leading backslash. The
            // child's name is checked by the nested call.
            if (!child.empty()) child += '\\';
            child += subkey;
            if (Status status = KeyBlock(root, child, true)) return status;
        }
        return kOk;
    }

private:
    void Text(std::string_view text) {
        if (!m_unicode) {
            m_out += text;
            return;
        }
        // Each call widens by itself, so a caller must pass whole characters: a double-byte
        // character split over two calls would not convert as one.
        std::u16string wide = m_codePage.ToWide(text);
        AppendWide(wide);
    }

    void AppendWide(std::u16string_view wide) {
        for (char16_t c : wide) {
            // Low byte first, the order in which the reader joins them.
            m_out.push_back(static_cast<char>(c & 0xFF));
            m_out.push_back(static_cast<char>(c >> 8));
        }
    }

    // Quotes and backslashes get a backslash; a double-byte character passes as a pair.
    std::string Escaped(std::string_view text) const {
        std::string escaped;
        escaped.reserve(text.size() + 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // A trail byte may have the value of a backslash; escaping it would put a stray
            // character into the text. Single characters are escaped: a"b\c becomes a\"b\\c.
            if (m_codePage.IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
                escaped += c;
                escaped += text[++i];
                continue;
            }
            if (c == '"' || c == '\\') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    std::string NamePart(const RegistryValue& value) const {
        // The unnamed value is a bare @ without quotes, which the reader tells apart from a quoted
        // name by the leading "@=".
        if (value.name.empty()) return "@";
        return "\"" + Escaped(value.name) + "\"";
    }

    // A string is written as text only when it reads back the same and stays on its line for any
    // reader: one terminating NUL, no other, and no CR or LF, either of which ends a line for the
    // registry editor even inside the quotes.
    static bool WritableAsText(const std::vector<std::uint8_t>& data) {
        if (data.empty() || data.back() != 0) return false;
        // The bound leaves out the final NUL. Data refused here is written as hex bytes instead,
        // which keeps it exactly.
        for (std::size_t i = 0; i + 1 < data.size(); ++i) {
            if (data[i] == 0 || data[i] == '\r' || data[i] == '\n') return false;
        }
        return true;
    }

    void ValueLine(const RegistryValue& value) {
        std::string line = NamePart(value);
        if (value.type == kRegSz && WritableAsText(value.data)) {
            line += "=\"";
            line += Escaped(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                             value.data.size() - 1));
            line += "\"\r\n";
            Text(line);
            return;
        }
        if (value.type == kRegDword && value.data.size() == 4) {
            // Stored low byte first: 10 00 00 00 gives dword:00000010. The top byte is cast before
            // its shift so that a value from 0x80 up does not reach the sign bit of an int. A
            // number of another length than 4 goes out as hex bytes.
            const std::uint32_t number = value.data[0] | (value.data[1] << 8) |
                                         (value.data[2] << 16) |
                                         (static_cast<std::uint32_t>(value.data[3]) << 24);
            char digits[24];
            std::snprintf(digits, sizeof(digits), "=dword:%08x\r\n", static_cast<unsigned>(number));
            Text(line + digits);
            return;
        }
        char word[24];
        if (value.type == kRegBinary) {
            std::snprintf(word, sizeof(word), "=hex:");
        } else {
            std::snprintf(word, sizeof(word), "=hex(%x):", static_cast<unsigned>(value.type));
        }
        line += word;
        std::vector<std::uint8_t> widened;
        const std::vector<std::uint8_t>* bytes = &value.data;
        // The reader narrows these two types back to code page bytes in a Unicode file, so they
        // must be widened here; other types keep their stored bytes.
        if (m_unicode && (value.type == kRegExpandSz || value.type == kRegMultiSz)) {
            std::u16string wide = m_codePage.ToWide(std::string_view(
                reinterpret_cast<const char*>(value.data.data()), value.data.size()));
            for (char16_t c : wide) {
                widened.push_back(static_cast<std::uint8_t>(c & 0xFF));
                widened.push_back(static_cast<std::uint8_t>(c >> 8));
            }
            bytes = &widened;
        }
        static constexpr char kHex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < bytes->size(); ++i) {
            line += kHex[(*bytes)[i] >> 4];
            line += kHex[(*bytes)[i] & 0xF];
            const bool more = i + 1 < bytes->size();
            // No comma or break follows the last byte, and empty data leaves nothing after the
            // colon, which reads back as no bytes.
            if (!more) break;
            line += ',';
            // The break comes after a comma, so joining the lines without the backslash and the
            // blanks restores the list. A continuation line starts with 2 blanks and gains 3
            // characters a byte, so it breaks after 25 bytes, at 77.
            if (line.size() > kLineWidth) {
                line += "\\\r\n";
                Text(line);
                line = "  ";
            }
        }
        line += "\r\n";
        Text(line);
    }

    Registry& m_registry;
    const CodePage& m_codePage;
    bool m_unicode;
    std::string& m_out;
};

}  // namespace

std::string_view RootName(Root root) { return kRootNames[static_cast<std::size_t>(root)]; }

std::optional<Root> RootFromName(std::u16string_view name) {
    for (std::size_t i = 0; i < kRootNames.size(); ++i) {
        const auto& candidate = kRootNames[i];
        // The sizes are compared first because std::equal reads as many characters of `name` as
        // the candidate has. The match is exact, including case.
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin()))
            return static_cast<Root>(i);
    }
    return std::nullopt;
}

// Appends to `out` without clearing it, so for the Unicode form it must come in empty for the mark
// to be at the start.
Status ExportRegFile(Registry& registry, const CodePage& codePage, Root root, std::string_view path,
                     unsigned flags, std::string& out) {
    ExportWriter writer(registry, codePage, (flags & kExportUnicode) != 0, out);
    writer.Header();
    return writer.KeyBlock(root, path, (flags & kExportContents) != 0);
}

}  // namespace jobstore
