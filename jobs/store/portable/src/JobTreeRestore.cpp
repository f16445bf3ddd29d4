// What a restore may write: the job trees only, and of each value kept in pieces only the pieces of
// the file's version.

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "jobstore/RegFile.h"

namespace jobstore {
namespace {

constexpr std::string_view kMakerKey = "SOFTWARE\\Velmo Electronics Inc.\\";
constexpr std::string_view kJobTreeEnd = "-JobKit";

unsigned char FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

/// `text` and `expected` hold the same single-byte characters, without regard to case.
bool SameText(const CodePage& codePage, std::string_view text, std::string_view expected) {
    if (text.size() != expected.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (codePage.IsLeadByte(c)) return false;
        if (FoldCase(c) != FoldCase(static_cast<unsigned char>(expected[i]))) return false;
    }
    return true;
}

/// The first key name of `path`: up to its first backslash that is not the second byte of a
/// double-byte character.
std::string_view FirstName(const CodePage& codePage, std::string_view path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (codePage.IsLeadByte(c)) {
            ++i;
        } else if (c == '\\') {
            return path.substr(0, i);
        }
    }
    return path;
}

/// The name ends with `end` as whole characters.
bool EndsWith(const CodePage& codePage, std::string_view name, std::string_view end) {
    std::size_t i = 0;
    while (i < name.size() && name.size() - i > end.size()) {
        i += codePage.IsLeadByte(static_cast<unsigned char>(name[i])) ? 2 : 1;
    }
    return name.size() - i == end.size() && SameText(codePage, name.substr(i), end);
}

std::string Folded(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
    return out;
}

/// The base name of a value that is piece 0 of a value kept in pieces ("driver" of "driver0").
std::optional<std::string_view> FirstPieceOf(const RegistryValue& value) {
    const std::string_view name = value.name;
    if (value.type != kRegBinary || name.size() < 2 || name.back() != '0') return std::nullopt;
    const char before = name[name.size() - 2];
    if (before >= '0' && before <= '9') return std::nullopt;  // "driver10" is piece 10
    return name.substr(0, name.size() - 1);
}

using KeyName = std::pair<Root, std::string>;

/// Deletes the pieces of `base` that the file does not hold, from piece 1 up to the first absent
/// one, so that a read joins only the file's pieces.
Status RemoveOtherPieces(Registry& registry, const KeyName& key, std::string_view base,
                         const std::set<std::string>& inFile) {
    const auto& [root, path] = key;
    for (std::size_t index = 1;; ++index) {
        const std::string piece = std::string(base) + std::to_string(index);
        if (inFile.count(Folded(piece))) continue;
        const Status status = registry.DeleteValue(root, path, piece);
        if (IsNotFound(status)) return kOk;
        if (status != kOk) return status;
    }
}

}  // namespace

Status RestoreKeyFilter(const CodePage& codePage, Root& root, std::string_view path,
                        const RegistryValue* value) {
    if (value) return kOk;
    if (root == Root::LocalMachine) root = Root::CurrentUser;
    if (root != Root::CurrentUser) return kOutsideMakerKey;
    if (path.size() < kMakerKey.size() ||
        !SameText(codePage, path.substr(0, kMakerKey.size()), kMakerKey))
        return kOutsideMakerKey;
    const std::string_view tree = FirstName(codePage, path.substr(kMakerKey.size()));
    return EndsWith(codePage, tree, kJobTreeEnd) ? kOk : kOutsideMakerKey;
}

Status RestoreJobTrees(Registry& registry, const CodePage& codePage,
                       std::span<const std::uint8_t> file) {
    const ImportFilter filter = [&codePage](Root& root, std::string_view path,
                                            const RegistryValue* value) {
        return RestoreKeyFilter(codePage, root, path, value);
    };
    std::vector<KeyChange> changes;
    if (Status status = ReadRegistryFile(codePage, file, filter, changes)) return status;
    // The new pieces are written before the old ones go, so that an end between the two leaves a
    // value that can still be read.
    if (Status status = ApplyRegistryChanges(registry, changes)) return status;

    std::map<KeyName, std::set<std::string>> named;  // folded value names per folded key path
    std::map<KeyName, std::vector<std::string>> bases;
    for (const KeyChange& change : changes) {
        if (change.removeKey) continue;
        const KeyName key{change.root, Folded(change.path)};
        for (const KeyChange::Value& v : change.values) {
            if (v.remove) continue;
            named[key].insert(Folded(v.value.name));
            if (const auto base = FirstPieceOf(v.value)) bases[key].emplace_back(*base);
        }
    }
    for (const auto& [key, list] : bases) {
        for (const std::string& base : list) {
            if (Status status = RemoveOtherPieces(registry, key, base, named[key])) return status;
        }
    }
    return kOk;
}

}  // namespace jobstore
