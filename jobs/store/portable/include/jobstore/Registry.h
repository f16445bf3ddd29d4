#pragma once
// The registry as the job store sees it: keys named by a root and an ANSI path, values as typed
// bytes. The store and the backup code go through this interface only, so that they build on the
// build machine and a test can put an in-memory registry, or one that fails, in its place.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jobstore {

/// A Win32 error code: 0 for success.
using Status = std::uint32_t;
inline constexpr Status kOk = 0;
inline constexpr Status kFileNotFound = 2;
inline constexpr Status kAccessDenied = 5;
inline constexpr Status kNotEnoughMemory = 8;
inline constexpr Status kInvalidData = 13;
inline constexpr Status kInvalidParameter = 87;
inline constexpr Status kMoreData = 234;

/// The predefined keys, in the order of their names in a registry export.
enum class Root : std::uint8_t {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;

struct RegistryValue {
    std::string name;  ///< empty for the unnamed default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

/// Every operation opens its own key and closes it before it returns. Names compare without regard
/// to case, as in the system registry.
class Registry {
public:
    virtual ~Registry() = default;

    /// kOk when the key exists.
    virtual Status KeyExists(Root root, std::string_view path) = 0;
    /// Creates the key and every missing parent; an existing key is kOk.
    virtual Status CreateKey(Root root, std::string_view path) = 0;
    /// The value's type and whole data.
    virtual Status QueryValue(Root root, std::string_view path, std::string_view name,
                              RegistryValue& out) = 0;
    /// Creates the key when it is absent, then sets the value.
    virtual Status SetValue(Root root, std::string_view path, std::string_view name,
                            std::uint32_t type, std::span<const std::uint8_t> data) = 0;
    /// kFileNotFound when the key or the value is absent.
    virtual Status DeleteValue(Root root, std::string_view path, std::string_view name) = 0;
    /// Deletes the key with all its subkeys, deepest first; kFileNotFound when it is absent.
    virtual Status DeleteTree(Root root, std::string_view path) = 0;
    /// The key's values in the registry's enumeration order.
    virtual Status EnumValues(Root root, std::string_view path,
                              std::vector<RegistryValue>& out) = 0;
    /// The names of the key's direct subkeys in the registry's enumeration order.
    virtual Status EnumSubkeys(Root root, std::string_view path, std::vector<std::string>& out) = 0;
};

/// "Not found" in the sense of the job store's callers: the value or the key is absent.
constexpr bool IsNotFound(Status status) { return (status & 0xFFFF) == kFileNotFound; }

}  // namespace jobstore
