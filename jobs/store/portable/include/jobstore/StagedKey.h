#pragma once
// A key's values replaced as one change. The new values are written into a staging subkey of the
// key; one last change, the creation of a mark below it, makes them the key's values; only then are
// they copied over the key's own and the staging subkey removed. Whenever the writer is stopped, a
// reader that goes through CurrentValuesPath sees the old values or the new ones, whole, and the
// next writer of the key completes a marked copy or drops an unmarked one.
//
// A key that nobody is writing holds its values as it always has, with no staging subkey: stores
// and backups written before this scheme read as they did, and a reader that knows nothing of it
// reads a finished store as before.

#include <functional>
#include <string>
#include <string_view>

#include "jobstore/Registry.h"

namespace jobstore {

/// The staging subkey of `path`.
std::string StagingPath(std::string_view path);
/// `name` is the name the store keeps for its staging subkeys, or for the mark below one. No key
/// of a stored job tree may take it.
bool IsStagingName(std::string_view name);

/// The key whose values are the current values of `path`: its staging subkey once that is marked,
/// else `path` itself.
std::string CurrentValuesPath(Registry& registry, Root root, std::string_view path);

/// A read gave up: other processes kept replacing the key's values while it was made.
inline constexpr Status kBusy = 170;
/// How often a read of current values is made before it gives up.
inline constexpr int kReadAttempts = 16;

/// Reads the current values of `path`: `read` is given the key that holds them (see
/// CurrentValuesPath) and answers what it read. Another process that applies its staged copy
/// meanwhile removes that copy under the read, or begins to copy it over the key's own values; the
/// key read from is then no longer the current one, and the read is made again from the start.
/// `busy` when that keeps happening. Not seen: a whole write of another process, from its staging
/// to its apply, made inside one read of the key's own values.
template <typename Read>
auto ReadCurrentValues(Registry& registry, Root root, std::string_view path, Read&& read,
                       decltype(read(std::string())) busy) {
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::string from = CurrentValuesPath(registry, root, path);
        auto result = read(from);
        if (CurrentValuesPath(registry, root, path) == from) return result;
    }
    return busy;
}

/// Ends an interrupted replacement of the values of `path`: a marked staged copy is applied, an
/// unmarked one deleted. kOk when there is none.
Status FinishStagedWrite(Registry& registry, Root root, std::string_view path);

/// Deletes `path` with everything below it. A staged copy left below first takes its place, so that
/// a reader never meets a key whose copy is gone while its own values are half replaced.
Status DeleteStagedTree(Registry& registry, Root root, std::string_view path);

/// Writes through `fill` the values that `path` is to hold, into its staging subkey, then marks and
/// applies them: the key ends up with exactly those values (first its old ones that `fill` wrote
/// again, in their places, then the new ones); its subkeys stay. A failure of `fill` or of the mark
/// deletes the staged copy and leaves the key as it was. A failure after the mark is returned, and
/// the new values are read from the staged copy until the next writer of the key applies it.
Status ReplaceValues(Registry& registry, Root root, std::string_view path,
                     const std::function<Status(const std::string& stagingPath)>& fill);

/// The registry as readers of the store see it, for backups: each key shows its current values
/// and no staging subkey. It refuses every change.
class CurrentValuesView final : public Registry {
public:
    explicit CurrentValuesView(Registry& registry) : m_registry(registry) {}

    Status KeyExists(Root root, std::string_view path) override;
    Status CreateKey(Root, std::string_view) override { return kAccessDenied; }
    Status QueryValue(Root root, std::string_view path, std::string_view name,
                      RegistryValue& out) override;
    Status SetValue(Root, std::string_view, std::string_view, std::uint32_t,
                    std::span<const std::uint8_t>) override {
        return kAccessDenied;
    }
    Status DeleteValue(Root, std::string_view, std::string_view) override { return kAccessDenied; }
    Status DeleteTree(Root, std::string_view) override { return kAccessDenied; }
    Status EnumValues(Root root, std::string_view path, std::vector<RegistryValue>& out) override;
    Status EnumSubkeys(Root root, std::string_view path, std::vector<std::string>& out) override;

private:
    Registry& m_registry;
};

}  // namespace jobstore
