// What a restore may write: the job trees only, and to each key the file names only the file's
// values.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "jobstore/RegFile.h"
#include "jobstore/StagedKey.h"
#include "jobstore/StoredValue.h"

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

using KeyName = std::pair<Root, std::string>;
/// Folded names of the values that the file gives each key, over all its blocks.
using NamesInFile = std::map<KeyName, std::set<std::string>>;

void Put(std::vector<RegistryValue>& values, const RegistryValue& value) {
    for (RegistryValue& present : values) {
        if (SameValueName(present.name, value.name)) {
            present.type = value.type;
            present.data = value.data;
            return;
        }
    }
    values.push_back(value);
}

void Remove(std::vector<RegistryValue>& values, std::string_view name) {
    std::erase_if(values, [&](const RegistryValue& v) { return SameValueName(v.name, name); });
}

/// The values the key is to hold after one block of the file: of what it holds, only the values
/// that the file gives it, with the block's values set or removed. A restored key thus holds one
/// version, the file's: no value of an earlier version, and no piece of a longer earlier value, is
/// read together with the file's values.
std::vector<RegistryValue> Merged(std::vector<RegistryValue> values, const KeyChange& change,
                                  const std::set<std::string>& inFile) {
    std::erase_if(values, [&](const RegistryValue& v) { return !inFile.count(Folded(v.name)); });
    for (const KeyChange::Value& v : change.values) {
        if (v.remove) {
            Remove(values, v.value.name);
        } else {
            Put(values, v.value);
        }
    }
    return values;
}

/// Applies one block of the file. The values of a key change in one step, so that an end of the
/// restore at any moment leaves each key as it was or as the file has it.
Status ApplyBlock(Registry& registry, const KeyChange& change, const NamesInFile& named) {
    if (change.removeKey) return DeleteStagedTree(registry, change.root, change.path);
    const auto inFile = named.find(KeyName{change.root, Folded(change.path)});
    static const std::set<std::string> kNone;
    const std::set<std::string>& names = inFile == named.end() ? kNone : inFile->second;
    if (change.values.empty()) {
        // A key line alone makes the key; it changes values only where the key holds some that
        // the file does not give it.
        std::vector<RegistryValue> seen;
        const std::string current = CurrentValuesPath(registry, change.root, change.path);
        const Status listed = registry.EnumValues(change.root, current, seen);
        if (listed != kOk && !IsNotFound(listed)) return listed;
        if (Merged(seen, change, names).size() == seen.size())
            return registry.CreateKey(change.root, change.path);
    }
    return ReplaceValues(
        registry, change.root, change.path, [&](const std::string& staging) -> Status {
            std::vector<RegistryValue> present;
            const Status listed = registry.EnumValues(change.root, change.path, present);
            if (listed != kOk && !IsNotFound(listed)) return listed;
            for (const RegistryValue& v : Merged(std::move(present), change, names)) {
                if (Status status = registry.SetValue(change.root, staging, v.name, v.type, v.data))
                    return status;
            }
            return kOk;
        });
}

/// The path names a staging key of the store, or a key below one.
bool NamesAStagingKey(const CodePage& codePage, std::string_view path) {
    while (!path.empty()) {
        const std::string_view name = FirstName(codePage, path);
        if (IsStagingName(name)) return true;
        path.remove_prefix(std::min(path.size(), name.size() + 1));
    }
    return false;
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
    if (!EndsWith(codePage, tree, kJobTreeEnd)) return kOutsideMakerKey;
    // A backup holds what a read of the store finds, never the copies of a write in progress.
    return NamesAStagingKey(codePage, path) ? kInvalidData : kOk;
}

Status RestoreJobTrees(Registry& registry, const CodePage& codePage,
                       std::span<const std::uint8_t> file) {
    const ImportFilter filter = [&codePage](Root& root, std::string_view path,
                                            const RegistryValue* value) {
        return RestoreKeyFilter(codePage, root, path, value);
    };
    std::vector<KeyChange> changes;
    if (Status status = ReadRegistryFile(codePage, file, filter, changes)) return status;
    NamesInFile named;
    for (const KeyChange& change : changes) {
        if (change.removeKey) continue;
        auto& names = named[KeyName{change.root, Folded(change.path)}];
        for (const KeyChange::Value& v : change.values) {
            if (!v.remove) names.insert(Folded(v.value.name));
        }
    }
    for (const KeyChange& change : changes) {
        if (Status status = ApplyBlock(registry, change, named)) return status;
    }
    return kOk;
}

}  // namespace jobstore
