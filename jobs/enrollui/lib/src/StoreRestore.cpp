#include "StoreRestore.h"

#include <set>
#include <vector>

#include "common/Format.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Services.h"
#include "jobstore/RegFile.h"

namespace enrollui {
namespace {

bool IsAbsent(HRESULT hr) { return (hr & 0xFFFF) == ERROR_FILE_NOT_FOUND; }

HRESULT FromCode(jobstore::Status status) { return status ? HRESULT_FROM_WIN32(status) : S_OK; }

class AnsiCodePage final : public jobstore::CodePage {
public:
    std::u16string ToWide(std::string_view text) const override {
        if (text.empty()) return {};
        const int size = static_cast<int>(text.size());
        const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
        std::u16string wide(static_cast<std::size_t>(length), u'\0');
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, reinterpret_cast<wchar_t*>(wide.data()),
                              length);
        return wide;
    }
    std::string ToAnsi(std::u16string_view text) const override {
        if (text.empty()) return {};
        const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
        const int size = static_cast<int>(text.size());
        const int length =
            ::WideCharToMultiByte(CP_ACP, 0, wide, size, nullptr, 0, nullptr, nullptr);
        std::string ansi(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_ACP, 0, wide, size, ansi.data(), length, nullptr, nullptr);
        return ansi;
    }
    bool IsLeadByte(unsigned char byte) const override { return ::IsDBCSLeadByte(byte) != 0; }
};

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw ComError{HRESULT_FROM_WIN32(::GetLastError())};
    std::vector<std::uint8_t> bytes;
    LARGE_INTEGER size{};
    DWORD read = 0;
    bool ok = ::GetFileSizeEx(file, &size) != 0;
    if (ok && size.QuadPart >= 0x100000000LL) {
        ::CloseHandle(file);
        throw ComError{E_OUTOFMEMORY};
    }
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        ok = bytes.empty() ||
             ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        bytes.resize(read);
    }
    const DWORD error = ok ? 0 : ::GetLastError();
    ::CloseHandle(file);
    if (!ok) throw ComError{HRESULT_FROM_WIN32(error)};
    return bytes;
}

/// A key path as the registry compares it: without regard to case.
std::wstring KeyName(const std::string& path) {
    std::wstring wide = Widen(path);
    if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}

/// The keys that a restore of `file` leaves, in the order of their lines. A file that the store
/// would refuse raises the store's code before anything is written.
std::vector<jobstore::KeyChange> KeysOf(const std::vector<std::uint8_t>& file) {
    static const AnsiCodePage codePage;
    const auto filter = [&](jobstore::Root& root, std::string_view path,
                            const jobstore::RegistryValue* value) {
        return jobstore::RestoreKeyFilter(codePage, root, path, value);
    };
    std::vector<jobstore::KeyChange> changes;
    if (jobstore::Status status = jobstore::ReadRegistryFile(codePage, file, filter, changes))
        throw ComError{FromCode(status)};
    return changes;
}

/// Names, without regard to case, of the keys that exist after the file's lines are applied, and
/// of the keys above them.
std::set<std::wstring> KeysLeftBy(const std::vector<jobstore::KeyChange>& changes) {
    std::set<std::wstring> left;
    for (const auto& change : changes) {
        const std::wstring name = KeyName(change.path);
        if (!change.removeKey) {
            // The keys above it stay with it, whether the file names them or not.
            for (auto slash = name.find(L'\\'); slash != std::wstring::npos;
                 slash = name.find(L'\\', slash + 1))
                left.insert(name.substr(0, slash));
            left.insert(name);
            continue;
        }
        std::erase_if(left, [&](const std::wstring& key) {
            return key == name ||
                   (key.size() > name.size() && key.compare(0, name.size(), name) == 0 &&
                    key[name.size()] == L'\\');
        });
    }
    return left;
}

/// Makes the store's keys those of the backup `file`: the file is restored over the store, each key
/// taking the file's values in one step, and then the keys of `stored` (a backup of the store, or
/// nothing) that the file does not hold are deleted, deepest first, each in one step. An end at any
/// moment thus leaves each job as it was or as the file has it, never gone.
HRESULT RestoreOver(IJobs& jobs, const std::string& file, const std::vector<std::uint8_t>& stored) {
    CBstr path(file);
    if (const HRESULT hr = jobs.restore(path.Get()); FAILED(hr)) return hr;
    if (stored.empty()) return S_OK;
    const std::set<std::wstring> kept = KeysLeftBy(KeysOf(ReadWholeFile(file)));
    std::string removals = "REGEDIT4\r\n\r\n";
    bool any = false;
    const auto storedKeys = KeysOf(stored);
    for (auto key = storedKeys.rbegin(); key != storedKeys.rend(); ++key) {
        if (key->removeKey || kept.count(KeyName(key->path))) continue;
        removals += "[-" + std::string(jobstore::RootName(key->root)) + "\\" + key->path + "]\r\n";
        any = true;
    }
    if (!any) return S_OK;
    const std::string removalFile =
        TempFolderPath(qx::Format("JobKitRemove%lu.reg", ::GetCurrentProcessId()));
    HANDLE out = ::CreateFileA(removalFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (out == INVALID_HANDLE_VALUE) return HRESULT_FROM_WIN32(::GetLastError());
    DWORD written = 0;
    const bool whole =
        ::WriteFile(out, removals.data(), static_cast<DWORD>(removals.size()), &written, nullptr) &&
        written == removals.size();
    const DWORD error = whole ? 0 : ::GetLastError();
    ::CloseHandle(out);
    HRESULT hr = whole ? S_OK : (error ? HRESULT_FROM_WIN32(error) : E_FAIL);
    if (whole) {
        CBstr removalPath(removalFile);
        hr = jobs.restore(removalPath.Get());
    }
    ::DeleteFileA(removalFile.c_str());
    return hr;
}

}  // namespace

// The store's own copy, taken first, is what a failed restore puts back. It holds the passwords, so
// it is deleted unless putting it back failed too.
void RestoreJobStore(IJobs& jobs, const std::string& path) {
    // A file the store would refuse changes nothing.
    KeysOf(ReadWholeFile(path));
    const std::string copy =
        TempFolderPath(qx::Format("JobKitRestore%lu.reg", ::GetCurrentProcessId()));
    CBstr copyFile(copy);
    bool haveCopy = false;
    if (const HRESULT hr = jobs.backup(copyFile.Get()); SUCCEEDED(hr)) {
        haveCopy = true;
    } else if (!IsAbsent(hr)) {
        ::DeleteFileA(copy.c_str());
        throw ComError{hr};
    }
    std::vector<std::uint8_t> stored;
    HRESULT failure = S_OK;
    try {
        if (haveCopy) stored = ReadWholeFile(copy);
        failure = RestoreOver(jobs, path, stored);
    } catch (const ComError& error) {
        failure = error.hr;
    }
    if (SUCCEEDED(failure)) {
        if (haveCopy) ::DeleteFileA(copy.c_str());
        return;
    }
    // Without a copy the store was absent before, and deleting what was imported restores that.
    bool putBack = false;
    try {
        putBack = haveCopy ? SUCCEEDED(RestoreOver(jobs, copy, ReadWholeFile(path)))
                           : SUCCEEDED(jobs.AllDelete());
    } catch (const ComError&) {
    }
    jobs.read();
    if (haveCopy && putBack) ::DeleteFileA(copy.c_str());
    throw ComError{failure};
}

}  // namespace enrollui
