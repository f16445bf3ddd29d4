/*
 * An in-memory registry for tests, with a tree of keys for each root and hooks to disturb the code
 * that uses it. Paths are split at backslashes and walked from the root by Find, or by Create
 * where missing keys are to be added. A fault hook can make writes and deletes return an error, a
 * read hook can run code just before a read, and a limit on changes makes later ones vanish while
 * success is still reported.
 */
#include "jobstoretest/MemoryRegistry.h"

#include <algorithm>
#include <cstdio>

namespace jobstoretest {
namespace {

// Folds ASCII letters only; other bytes have to match exactly.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// Empty components are dropped, so \"a\\\\b\\\" gives a and b. An empty path gives no parts and so
// stands for the root itself.
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size() && !path.empty()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

// Lets a key be found in any letter case while it keeps the spelling it was created with. It also
// fixes the order of enumeration.
bool MemoryRegistry::NoCase::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

void MemoryRegistry::CallReadHook(std::string_view path, std::string_view name) {
    // The hook may read the registry itself; the flag keeps those reads from calling it again
    // without end.
    if (!m_beforeRead || m_inReadHook) return;
    m_inReadHook = true;
    m_beforeRead(path, name);
    m_inReadHook = false;
}

MemoryRegistry::Key* MemoryRegistry::Find(Root root, std::string_view path) {
    // The index operator adds the root's entry even when this is only a lookup. From then on Dump
    // shows a \"[]\" line for that root.
    Key* key = &m_roots[root];
    for (const auto& part : Split(path)) {
        auto it = key->subkeys.find(part);
        if (it == key->subkeys.end()) return nullptr;
        key = it->second.get();
    }
    return key;
}

MemoryRegistry::Key* MemoryRegistry::Create(Root root, std::string_view path) {
    Key* key = &m_roots[root];
    for (const auto& part : Split(path)) {
        // A new map entry holds a null pointer, which marks the key as one still to be made.
        auto& child = key->subkeys[part];
        if (!child) child = std::make_unique<Key>();
        key = child.get();
    }
    return key;
}

// The pointer goes into the key's vector, so it must not be kept across an added or erased value.
jobstore::RegistryValue* MemoryRegistry::FindValue(Key& key, std::string_view name) {
    for (auto& value : key.values) {
        if (SameName(value.name, name)) return &value;
    }
    return nullptr;
}

// A negative count means no limit. With 2, two changes go through and each later one is refused,
// as the count stays at 0.
bool MemoryRegistry::TakeChange() {
    if (m_changesLeft < 0) return true;
    if (m_changesLeft == 0) return false;
    --m_changesLeft;
    return true;
}

Status MemoryRegistry::KeyExists(Root root, std::string_view path) {
    return Find(root, path) ? jobstore::kOk : jobstore::kFileNotFound;
}

Status MemoryRegistry::CreateKey(Root root, std::string_view path) {
    // A key that exists uses up no change, and a new one takes a single change however many
    // parents are made with it.
    if (!Find(root, path) && TakeChange()) Create(root, path);
    return jobstore::kOk;
}

Status MemoryRegistry::QueryValue(Root root, std::string_view path, std::string_view name,
                                  jobstore::RegistryValue& out) {
    // Runs before the lookup, because the hook may change the registry and leave a key pointer
    // found earlier dangling.
    CallReadHook(path, name);
    Key* key = Find(root, path);
    if (!key) return jobstore::kFileNotFound;
    const auto* value = FindValue(*key, name);
    if (!value) return jobstore::kFileNotFound;
    out = *value;
    return jobstore::kOk;
}

Status MemoryRegistry::SetValue(Root root, std::string_view path, std::string_view name,
                                std::uint32_t type, std::span<const std::uint8_t> data) {
    if (m_fault) {
        // Any status but zero stops the write here, before it counts as a change.
        if (Status status = m_fault(path, name)) return status;
    }
    // Past the limit the write is dropped but reported as done, so the caller carries on unaware,
    // as if its later changes had been lost.
    if (!TakeChange()) return jobstore::kOk;
    Key* key = Create(root, path);
    auto* value = FindValue(*key, name);
    if (!value)
        value = &key->values.emplace_back(jobstore::RegistryValue{std::string(name), 0, {}});
    value->type = type;
    value->data.assign(data.begin(), data.end());
    return jobstore::kOk;
}

Status MemoryRegistry::DeleteValue(Root root, std::string_view path, std::string_view name) {
    if (m_fault) {
        if (Status status = m_fault(path, name)) return status;
    }
    Key* key = Find(root, path);
    if (!key) return jobstore::kFileNotFound;
    auto it = std::find_if(key->values.begin(), key->values.end(),
                           [&](const auto& value) { return SameName(value.name, name); });
    if (it == key->values.end()) return jobstore::kFileNotFound;
    if (TakeChange()) key->values.erase(it);
    return jobstore::kOk;
}

Status MemoryRegistry::DeleteTree(Root root, std::string_view path) {
    if (m_fault) {
        if (Status status = m_fault(path, {})) return status;
    }
    auto parts = Split(path);
    if (parts.empty()) return jobstore::kAccessDenied;  // a root cannot be deleted
    // Copied before pop_back destroys the string it comes from.
    const std::string last = parts.back();
    parts.pop_back();
    std::string parentPath;
    // The trailing backslash does no harm, as Split drops empty parts. For a key directly below
    // the root the parent path stays empty and finds the root.
    for (const auto& part : parts) parentPath += part + "\\";
    Key* parent = Find(root, parentPath);
    if (!parent) return jobstore::kFileNotFound;
    auto it = parent->subkeys.find(last);
    if (it == parent->subkeys.end()) return jobstore::kFileNotFound;
    // The result is not passed on: a delete cut short by the limit also reports success.
    DeleteBelow(*parent, it);
    return jobstore::kOk;
}

// Deletes from the leaves up and counts one change for each key, whose values go with it. When the
// changes run out, the current key and its ancestors stay. With one change left and two subkeys,
// the first goes and the second remains with its parent.
bool MemoryRegistry::DeleteBelow(
    Key& parent, std::map<std::string, std::unique_ptr<Key>, NoCase>::iterator key) {
    Key& doomed = *key->second;
    while (!doomed.subkeys.empty()) {
        if (!DeleteBelow(doomed, doomed.subkeys.begin())) return false;
    }
    if (!TakeChange()) return false;
    parent.subkeys.erase(key);
    return true;
}

Status MemoryRegistry::EnumValues(Root root, std::string_view path,
                                  std::vector<jobstore::RegistryValue>& out) {
    CallReadHook(path, {});
    Key* key = Find(root, path);
    if (!key) return jobstore::kFileNotFound;
    // Replaces what the caller had in the vector; for an absent key it is left as it was.
    out = key->values;
    return jobstore::kOk;
}

Status MemoryRegistry::EnumSubkeys(Root root, std::string_view path,
                                   std::vector<std::string>& out) {
    Key* key = Find(root, path);
    if (!key) return jobstore::kFileNotFound;
    out.clear();
    for (const auto& [name, child] : key->subkeys) out.push_back(name);
    return jobstore::kOk;
}

void MemoryRegistry::DumpKey(const Key& key, const std::string& path, std::string& out) {
    out += "[" + path + "]\n";
    for (const auto& value : key.values) {
        out += "  " + value.name + " " + std::to_string(value.type) + ":";
        for (auto byte : value.data) {
            // Room for a space, two digits and the closing NUL.
            char hex[4];
            std::snprintf(hex, sizeof(hex), " %02x", byte);
            out += hex;
        }
        out += "\n";
    }
    // The root has an empty path, so its subkeys are shown without a leading backslash.
    for (const auto& [name, child] : key.subkeys)
        DumpKey(*child, path.empty() ? name : path + "\\" + name, out);
}

std::string MemoryRegistry::Dump(Root root) const {
    std::string out;
    // Uses find so that dumping does not add the root's entry. A root not yet looked up gives an
    // empty string.
    auto it = m_roots.find(root);
    if (it != m_roots.end()) DumpKey(it->second, "", out);
    return out;
}

}  // namespace jobstoretest
