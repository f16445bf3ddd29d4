#pragma once
// An in-memory registry for tests of the job store: names compare without regard to case, values
// keep their creation order and subkeys are enumerated sorted, as in the system registry. It can be
// told to fail chosen writes.

#include <functional>
#include <map>
#include <memory>

#include "jobstore/Registry.h"

namespace jobstoretest {

using jobstore::Root;
using jobstore::Status;

class MemoryRegistry final : public jobstore::Registry {
public:
    /// Answers a non-zero code for a SetValue, DeleteValue or DeleteTree that is to fail.
    using WriteFault = std::function<Status(std::string_view path, std::string_view name)>;

    Status KeyExists(Root root, std::string_view path) override;
    Status CreateKey(Root root, std::string_view path) override;
    Status QueryValue(Root root, std::string_view path, std::string_view name,
                      jobstore::RegistryValue& out) override;
    Status SetValue(Root root, std::string_view path, std::string_view name, std::uint32_t type,
                    std::span<const std::uint8_t> data) override;
    Status DeleteValue(Root root, std::string_view path, std::string_view name) override;
    Status DeleteTree(Root root, std::string_view path) override;
    Status EnumValues(Root root, std::string_view path,
                      std::vector<jobstore::RegistryValue>& out) override;
    Status EnumSubkeys(Root root, std::string_view path, std::vector<std::string>& out) override;

    void FailWrites(WriteFault fault) { m_fault = std::move(fault); }
    /// Called before each QueryValue or EnumValues looks the key up (`name` empty for EnumValues),
    /// as another process would act between two reads; what the hook itself reads or writes does
    /// not call it again.
    using ReadHook = std::function<void(std::string_view path, std::string_view name)>;
    void BeforeReads(ReadHook hook) { m_beforeRead = std::move(hook); }
    /// After `count` more changes (keys created, values set or deleted, keys of a tree deleted) no
    /// change reaches the registry any more, as when the process making them is ended there; each
    /// call still answers as if it had been made. A negative count lifts the end.
    void EndAfterChanges(int count) { m_changesLeft = count; }
    /// How many of the allowed changes were not used; negative when there is no end.
    int ChangesLeft() const { return m_changesLeft; }
    /// Every key below `root`, as "path" lines with their values, for comparing whole trees.
    std::string Dump(Root root) const;

private:
    struct NoCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    struct Key {
        std::vector<jobstore::RegistryValue> values;
        std::map<std::string, std::unique_ptr<Key>, NoCase> subkeys;
    };
    Key* Find(Root root, std::string_view path);
    Key* Create(Root root, std::string_view path);
    jobstore::RegistryValue* FindValue(Key& key, std::string_view name);
    static void DumpKey(const Key& key, const std::string& path, std::string& out);
    /// False once the allowed changes are used up.
    bool TakeChange();
    void CallReadHook(std::string_view path, std::string_view name);
    /// Deletes `key` of `parent` as the system does, each subkey before its parent, one key a
    /// change; false when the allowed changes ran out on the way.
    bool DeleteBelow(Key& parent,
                     std::map<std::string, std::unique_ptr<Key>, NoCase>::iterator key);

    std::map<Root, Key> m_roots;
    WriteFault m_fault;
    int m_changesLeft = -1;
    ReadHook m_beforeRead;
    bool m_inReadHook = false;
};

}  // namespace jobstoretest
