#include "jobstore/StagedKey.h"

#include <algorithm>

#include "jobstore/StoredValue.h"

namespace jobstore {
namespace {

// Names no job or common value key has ever used, and that a backup never holds.
constexpr std::string_view kStagingName = "~JobKit staged";
constexpr std::string_view kMarkName = "~JobKit complete";

std::string MarkPath(std::string_view path) {
    return StagingPath(path) + "\\" + std::string(kMarkName);
}

bool IsMarked(Registry& registry, Root root, std::string_view path) {
    return registry.KeyExists(root, MarkPath(path)) == kOk;
}

std::string_view LastName(std::string_view path) {
    const auto slash = path.rfind('\\');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

/// Copies the marked staged values over the key's own, deletes the key's others, then the staged
/// copy. Each step may be repeated after an interruption.
Status ApplyStaged(Registry& registry, Root root, std::string_view path) {
    const std::string staging = StagingPath(path);
    std::vector<RegistryValue> staged;
    if (Status status = registry.EnumValues(root, staging, staged)) return status;
    for (const RegistryValue& value : staged) {
        if (Status status = registry.SetValue(root, path, value.name, value.type, value.data))
            return status;
    }
    std::vector<RegistryValue> present;
    if (Status status = registry.EnumValues(root, path, present)) return status;
    for (const RegistryValue& value : present) {
        const bool kept = std::any_of(staged.begin(), staged.end(), [&](const RegistryValue& s) {
            return SameValueName(s.name, value.name);
        });
        if (kept) continue;
        const Status status = registry.DeleteValue(root, path, value.name);
        if (status != kOk && !IsNotFound(status)) return status;
    }
    // The mark goes first with the tree, so an end in between leaves an unmarked copy of values
    // the key already holds.
    const Status status = registry.DeleteTree(root, staging);
    return IsNotFound(status) ? kOk : status;
}

}  // namespace

std::string StagingPath(std::string_view path) {
    return std::string(path) + "\\" + std::string(kStagingName);
}

bool IsStagingName(std::string_view name) {
    return SameValueName(name, kStagingName) || SameValueName(name, kMarkName);
}

std::string CurrentValuesPath(Registry& registry, Root root, std::string_view path) {
    return IsMarked(registry, root, path) ? StagingPath(path) : std::string(path);
}

Status FinishStagedWrite(Registry& registry, Root root, std::string_view path) {
    if (registry.KeyExists(root, StagingPath(path)) != kOk) return kOk;
    if (IsMarked(registry, root, path)) return ApplyStaged(registry, root, path);
    const Status status = registry.DeleteTree(root, StagingPath(path));
    return IsNotFound(status) ? kOk : status;
}

Status DeleteStagedTree(Registry& registry, Root root, std::string_view path) {
    std::vector<std::string> subkeys;
    const Status listed = registry.EnumSubkeys(root, path, subkeys);
    if (IsNotFound(listed)) return kOk;
    if (listed != kOk) return listed;
    if (Status status = FinishStagedWrite(registry, root, path)) return status;
    for (const std::string& subkey : subkeys) {
        if (IsStagingName(subkey)) continue;
        const std::string child = std::string(path) + "\\" + subkey;
        if (Status status = DeleteStagedTree(registry, root, child)) return status;
    }
    const Status status = registry.DeleteTree(root, path);
    return IsNotFound(status) ? kOk : status;
}

Status ReplaceValues(Registry& registry, Root root, std::string_view path,
                     const std::function<Status(const std::string& stagingPath)>& fill) {
    if (Status status = FinishStagedWrite(registry, root, path)) return status;
    const bool existed = registry.KeyExists(root, path) == kOk;
    const std::string staging = StagingPath(path);
    Status status = registry.CreateKey(root, staging);
    if (status == kOk) status = fill(staging);
    if (status == kOk) status = registry.CreateKey(root, MarkPath(path));
    if (status != kOk) {
        // A key that this write created goes with its copy.
        registry.DeleteTree(root, existed ? staging : std::string(path));
        return status;
    }
    return ApplyStaged(registry, root, path);
}

Status CurrentValuesView::KeyExists(Root root, std::string_view path) {
    if (IsStagingName(LastName(path))) return kFileNotFound;
    return m_registry.KeyExists(root, path);
}

Status CurrentValuesView::QueryValue(Root root, std::string_view path, std::string_view name,
                                     RegistryValue& out) {
    const auto read = [&](const std::string& from) {
        return m_registry.QueryValue(root, from, name, out);
    };
    return ReadCurrentValues(m_registry, root, path, read, kBusy);
}

Status CurrentValuesView::EnumValues(Root root, std::string_view path,
                                     std::vector<RegistryValue>& out) {
    const auto read = [&](const std::string& from) {
        out.clear();
        return m_registry.EnumValues(root, from, out);
    };
    return ReadCurrentValues(m_registry, root, path, read, kBusy);
}

Status CurrentValuesView::EnumSubkeys(Root root, std::string_view path,
                                      std::vector<std::string>& out) {
    if (Status status = m_registry.EnumSubkeys(root, path, out)) return status;
    std::erase_if(out, [](const std::string& name) { return IsStagingName(name); });
    return kOk;
}

}  // namespace jobstore
