#pragma once
// A translation file: one entry a line, "English text<TAB>translation". Lines that start with ';'
// and blank lines are skipped. In either text "\t", "\n" and "\\" stand for a tab, a line break
// and a backslash. Texts are bytes in the system's code page; nothing is converted.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace isis {

class TranslationTable {
public:
    /// Reads the entries of a file's bytes; malformed lines (no tab, empty source) are skipped.
    static TranslationTable Parse(std::string_view bytes);

    /// The translation of `key`, or none.
    const std::string* Find(std::string_view key) const;
    std::size_t Size() const { return m_entries.size(); }

private:
    std::map<std::string, std::string, std::less<>> m_entries;
};

/// The part of a key shown when it has no translation: everything before its "~" suffix.
std::string_view VisiblePart(std::string_view key);

}  // namespace isis
