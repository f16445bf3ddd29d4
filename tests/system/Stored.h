#pragma once
// What the system keeps between runs, read, written back and spoilt: files and registry values.

#include <windows.h>

#include <string>
#include <vector>

namespace systemtest {

using Bytes = std::vector<char>;

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);

struct Mutation {
    std::string name;
    Bytes bytes;
};

/// The cuts and changes of one stored file: nothing left, the first byte, half, all but the
/// last byte, bytes turned over through the file, everything 0xFF, and for text every value
/// after "=" replaced by an empty, a huge, a negative, a formatting and a very long one.
std::vector<Mutation> Mutations(const Bytes& original);

/// A value below a key of the user's registry.
struct RegistryValue {
    std::string key, name;
    DWORD type;
    Bytes data;
};

/// Every value below `key` of the user's registry, key by key.
void ReadValues(const std::string& key, std::vector<RegistryValue>& values);
void Put(const std::string& key, const std::string& name, DWORD type, const Bytes& data);
void Remove(const std::string& key, const std::string& name);

/// The ways a registry value is spoilt: missing, the wrong type, one byte, a number at its end,
/// far too much.
struct ValueMutation {
    const char* name;
    bool remove;
    DWORD type;
    Bytes data;
};
const std::vector<ValueMutation>& ValueMutations();

/// Spoils every value of `key` among `values` as `m` tells.
void Spoil(const std::vector<RegistryValue>& values, const std::string& key,
           const ValueMutation& m);
/// Puts every value of `key` among `values` back as it was.
void Mend(const std::vector<RegistryValue>& values, const std::string& key);
/// The keys of `values`, each once, in their order.
std::vector<std::string> KeysOf(const std::vector<RegistryValue>& values);

}  // namespace systemtest
