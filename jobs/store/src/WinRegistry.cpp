/*
 * Carries out the job store's registry and code page interfaces with the ANSI Win32 calls. Callers
 * get their registry from StoreRegistry(), which answers the override pointer if one is set and
 * otherwise a single system object. That object holds no state: each operation turns its root into
 * an HKEY through RootKey(), opens the path anew and hands back the Win32 error code as its
 * status. Reads whose size can change between two calls are repeated with larger buffers. The code
 * page half converts in two passes, one to measure and one to fill.
 */
#include "WinRegistry.h"

#include <array>
#include <string>

#include "common/UniqueHandle.h"

namespace jobstore {
namespace {

using qx::UniqueKey;

// A string_view need not end in a null, yet the Win32 calls take C strings, hence the copy. Used
// inline, the temporary lives until the end of the full call expression; a c_str() pointer kept
// beyond that would dangle.
std::string Terminated(std::string_view text) { return std::string(text); }

// Opens the key or answers why not.
Status Open(Root root, std::string_view path, REGSAM access, UniqueKey& key) {
    return ::RegOpenKeyExA(RootKey(root), Terminated(path).c_str(), 0, access, key.Put());
}

class SystemRegistry final : public Registry {
public:
    // Existence is tested by opening for reading, so a key that is there but may not be read also
    // gives a nonzero status, such as access denied.
    Status KeyExists(Root root, std::string_view path) override {
        UniqueKey key;
        return Open(root, path, KEY_READ, key);
    }

    // RegCreateKeyExA opens a key that already exists and creates missing keys along the path, so
    // repeating the call is no error.
    Status CreateKey(Root root, std::string_view path) override {
        UniqueKey key;
        return ::RegCreateKeyExA(RootKey(root), Terminated(path).c_str(), 0, nullptr,
                                 REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Put(), nullptr);
    }

    // Fills `out` completely only on kOk. After a failure its data may already have been resized
    // while name and type are still the old ones.
    Status QueryValue(Root root, std::string_view path, std::string_view name,
                      RegistryValue& out) override {
        UniqueKey key;
        if (Status status = Open(root, path, KEY_READ, key)) return status;
        const std::string valueName = Terminated(name);
        // The first call asks for the size, the second fetches the data. Another process may
        // enlarge the value between them; the loop then measures again rather than returning
        // cut-off data.
        for (;;) {
            DWORD type = 0;
            DWORD size = 0;
            if (Status status = ::RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type,
                                                   nullptr, &size))
                return status;
            out.data.resize(size);
            Status status = ::RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, &type,
                                               out.data.data(), &size);
            if (status == ERROR_MORE_DATA) continue;  // it grew in between
            if (status) return status;
            // The value may also have shrunk since it was measured: 20 bytes measured and 12 read
            // leave 12.
            out.data.resize(size);
            out.type = type;
            out.name = valueName;
            return kOk;
        }
    }

    // Creates the key when it is missing, so callers need no CreateKey first. The bytes are stored
    // as given; for string types the caller supplies the terminating null.
    Status SetValue(Root root, std::string_view path, std::string_view name, std::uint32_t type,
                    std::span<const std::uint8_t> data) override {
        UniqueKey key;
        if (Status status =
                ::RegCreateKeyExA(RootKey(root), Terminated(path).c_str(), 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Put(), nullptr))
            return status;
        return ::RegSetValueExA(key.Get(), Terminated(name).c_str(), 0, type, data.data(),
                                static_cast<DWORD>(data.size()));
    }

    // Opens without creating: a missing key and a missing value both come back as the system's
    // not-found error.
    Status DeleteValue(Root root, std::string_view path, std::string_view name) override {
        UniqueKey key;
        if (Status status = Open(root, path, KEY_SET_VALUE, key)) return status;
        return ::RegDeleteValueA(key.Get(), Terminated(name).c_str());
    }

    // Splits the path at its last backslash, because a key is deleted by name through its parent:
    // "A\B\C" gives parent "A\B" and name "C". A path without a backslash has the root itself as
    // parent.
    Status DeleteTree(Root root, std::string_view path) override {
        const std::string full = Terminated(path);
        const auto slash = full.rfind('\\');
        UniqueKey parent;
        const std::string parentPath =
            slash == std::string::npos ? std::string() : full.substr(0, slash);
        const std::string name = slash == std::string::npos ? full : full.substr(slash + 1);
        // An empty path or one ending in a backslash has no last name. Opening an empty name
        // yields the parent again, so going on would empty the parent key or the whole root.
        if (name.empty()) return kAccessDenied;
        if (Status status = Open(root, parentPath, KEY_ALL_ACCESS, parent)) return status;
        return DeleteBelow(parent.Get(), name);
    }

    // `out` is cleared only once the key is open and measured, so an earlier failure leaves it
    // untouched. A failure during the enumeration leaves the values read so far.
    Status EnumValues(Root root, std::string_view path, std::vector<RegistryValue>& out) override {
        UniqueKey key;
        if (Status status = Open(root, path, KEY_READ, key)) return status;
        DWORD nameLength = 0;
        DWORD dataLength = 0;
        if (Status status =
                ::RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &nameLength, &dataLength, nullptr, nullptr))
            return status;
        out.clear();
        // The reported longest name excludes the terminating null, but the buffer size given to
        // RegEnumValueA must include it: a longest name of 10 needs 11.
        std::string name(nameLength + 1, '\0');
        std::vector<std::uint8_t> data(dataLength + 16);
        for (DWORD index = 0;;) {
            // Both sizes are input and output, so they are set to the full buffer sizes again on
            // each pass; otherwise a short value would limit the next one.
            DWORD nameSize = static_cast<DWORD>(name.size());
            DWORD dataSize = static_cast<DWORD>(data.size());
            DWORD type = 0;
            Status status = ::RegEnumValueA(key.Get(), index, name.data(), &nameSize, nullptr,
                                            &type, data.data(), &dataSize);
            if (status == ERROR_NO_MORE_ITEMS) return kOk;
            if (status == ERROR_MORE_DATA) {
                // A value was added meanwhile: grow the buffers and ask again.
                name.resize(name.size() * 2);
                data.resize(std::max<std::size_t>(data.size(), dataSize) + 16);
                // The index has not moved, so the same value is asked for again and none is
                // skipped.
                continue;
            }
            if (status) return status;
            out.push_back(
                {name.substr(0, nameSize), type, {data.begin(), data.begin() + dataSize}});
            ++index;
        }
    }

    Status EnumSubkeys(Root root, std::string_view path, std::vector<std::string>& out) override {
        UniqueKey key;
        if (Status status = Open(root, path, KEY_READ, key)) return status;
        out.clear();
        // Starts small and doubles on demand. A name of 32 characters needs 33 with its null, so
        // it fails once and succeeds with 64.
        std::string name(32, '\0');
        for (DWORD index = 0;;) {
            DWORD size = static_cast<DWORD>(name.size());
            Status status = ::RegEnumKeyExA(key.Get(), index, name.data(), &size, nullptr, nullptr,
                                            nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) return kOk;
            if (status == ERROR_MORE_DATA) {
                name.resize(name.size() * 2);
                continue;
            }
            if (status) return status;
            out.push_back(name.substr(0, size));
            ++index;
        }
    }

private:
    // Deletes the subkey `name` of `parent` with everything below it, deepest first.
    static Status DeleteBelow(HKEY parent, const std::string& name) {
        // The recursion needs this key open to list and delete its children, and `parent` open to
        // delete the key itself.
        UniqueKey key;
        if (Status status = ::RegOpenKeyExA(parent, name.c_str(), 0, KEY_ALL_ACCESS, key.Put()))
            return status;
        // Key names are limited to 255 characters, so 256 holds any of them with its null.
        std::array<char, 256> child;
        for (;;) {
            DWORD size = static_cast<DWORD>(child.size());
            // Always index 0: each pass deletes the first child and the rest move up. Counting
            // upwards would skip every other child. A child that cannot be deleted ends the loop
            // with its error, so it cannot run forever.
            Status status = ::RegEnumKeyExA(key.Get(), 0, child.data(), &size, nullptr, nullptr,
                                            nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS) break;
            if (status) return status;
            if (Status deleted = DeleteBelow(key.Get(), std::string(child.data(), size)))
                return deleted;
        }
        // Windows removes a deleted key only when its last handle is closed, so ours is given up
        // first.
        key.Reset();
        return ::RegDeleteKeyA(parent, name.c_str());
    }
};

class AnsiCodePage final : public CodePage {
public:
    std::u16string ToWide(std::string_view text) const override {
        // The conversion calls treat a length of 0 as an error, so empty text is answered here.
        if (text.empty()) return {};
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(),
                                                 static_cast<int>(text.size()), nullptr, 0);
        // With an explicit input length no terminating null is counted, so `length` is exactly the
        // size of the result.
        std::u16string wide(static_cast<std::size_t>(length), u'\0');
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                              reinterpret_cast<wchar_t*>(wide.data()), length);
        return wide;
    }
    std::string ToAnsi(std::u16string_view text) const override {
        if (text.empty()) return {};
        // wchar_t is 16 bits wide on Windows, so UTF-16 text can be passed on without conversion.
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int length = ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()),
                                                 nullptr, 0, nullptr, nullptr);
        std::string ansi(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), ansi.data(), length,
                              nullptr, nullptr);
        return ansi;
    }
    // On a single-byte code page this is false for all bytes.
    bool IsLeadByte(unsigned char byte) const override { return ::IsDBCSLeadByte(byte) != FALSE; }
};

// Not owned: whoever sets it keeps the object alive while it is in use.
Registry* g_override = nullptr;

}  // namespace

// The choice is made at each call, so a reference kept from earlier does not follow a later
// SetStoreRegistry().
Registry& StoreRegistry() {
    static SystemRegistry system;
    return g_override ? *g_override : system;
}

void SetStoreRegistry(Registry* registry) { g_override = registry; }

const CodePage& SystemCodePage() {
    static const AnsiCodePage codePage;
    return codePage;
}

HKEY RootKey(Root root) {
    // Indexed by the numeric value of Root, so the order must match its enumerators: value 2 gives
    // HKEY_LOCAL_MACHINE.
    static const HKEY kRoots[] = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,     HKEY_LOCAL_MACHINE,
                                  HKEY_USERS,        HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
                                  HKEY_DYN_DATA};
    return kRoots[static_cast<std::size_t>(root)];
}

}  // namespace jobstore
