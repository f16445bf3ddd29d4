#include "VlmClassLib/VlmFile.h"

#include "VlmClassLib/Platform.h"
#include "VlmClassLib/TextHelpers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vlm {

CVlmFile::CVlmFile(const char* name) {
    DefaultParameters();
    if (name) SetName(name);
}

CVlmFile::~CVlmFile() {
    Close();
    delete[] m_name;
}

void CVlmFile::DefaultParameters() {
    m_access = GENERIC_READ | GENERIC_WRITE;
    m_share = FILE_SHARE_READ;
    m_security = nullptr;
    m_creation = OPEN_ALWAYS;
    m_attributes = FILE_ATTRIBUTE_NORMAL;
    m_template = nullptr;
}

// Runs `work` on this file when open, else on a moment's read-only opening of the named file.
template <typename R, typename F>
R CVlmFile::WithOpenFile(F work, R fallback) {
    if (m_handle) return work(*this);
    if (!m_name) return fallback;
    CVlmFile reader;
    reader.m_access = GENERIC_READ;
    reader.m_creation = OPEN_EXISTING;
    if (!reader.Open(m_name)) return fallback;
    return work(reader);
}

BOOL CVlmFile::Flush() { return m_handle ? ::FlushFileBuffers(m_handle) : FALSE; }

DWORD CVlmFile::Read(void* buffer, DWORD n) {
    return WithOpenFile(
        [&](CVlmFile& file) -> DWORD {
            DWORD done = 0;
            return ::ReadFile(file.m_handle, buffer, n, &done, nullptr) ? done : 0;
        },
        DWORD{0});
}

DWORD CVlmFile::Write(const void* buffer, DWORD n) {
    DWORD done = 0;
    if (!m_handle || !::WriteFile(m_handle, buffer, n, &done, nullptr)) return 0;
    return done;
}

DWORD CVlmFile::Tell() {
    return m_handle ? ::SetFilePointer(m_handle, 0, nullptr, FILE_CURRENT) : 0;
}

DWORD CVlmFile::Seek(DWORD distance, DWORD origin) {
    if (!m_handle) return INVALID_SET_FILE_POINTER;
    LONG high = 0;
    return ::SetFilePointer(m_handle, static_cast<LONG>(distance), &high, origin);
}

BOOL CVlmFile::SetEnd() { return m_handle ? ::SetEndOfFile(m_handle) : FALSE; }

LONG CVlmFile::RemoveRange(DWORD position, DWORD count, DWORD origin) {
    const DWORD end = Seek(0, FILE_END);
    const DWORD after = Seek(position + count, origin);
    const DWORD tail = after < end ? end - after : 0;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[tail ? tail : 1]);
    if (!bytes) return -1;
    const DWORD read = tail ? Read(bytes.get(), tail) : 0;
    Seek(position, origin);
    if (read) Write(bytes.get(), read);
    SetEnd();
    return static_cast<LONG>(Tell());
}

const char* CVlmFile::GetName() const { return m_name; }

DWORD CVlmFile::GetSize() {
    return WithOpenFile(
        [](CVlmFile& file) -> DWORD {
            DWORD high = 0;
            const DWORD low = ::GetFileSize(file.m_handle, &high);
            return (low == INVALID_FILE_SIZE || high != 0) ? 0 : low;
        },
        DWORD{0});
}

const SYSTEMTIME* CVlmFile::GetTime() {
    FILETIME written{};
    const bool ok = WithOpenFile(
        [&](CVlmFile& file) {
            return ::GetFileTime(file.m_handle, nullptr, nullptr, &written) != FALSE;
        },
        false);
    if (!ok || !::FileTimeToSystemTime(&written, &m_time)) return nullptr;
    return &m_time;
}

BOOL CVlmFile::Lock(DWORD offset, DWORD length) {
    return m_handle ? ::LockFile(m_handle, offset, 0, length, 0) : FALSE;
}

BOOL CVlmFile::Unlock(DWORD offset, DWORD length) {
    return m_handle ? ::UnlockFile(m_handle, offset, 0, length, 0) : FALSE;
}

const char* CVlmFile::SetName(const char* name) {
    if (name) {
        const std::size_t length = std::strlen(name);
        if (char* copy = new (std::nothrow) char[length + 1]) {
            std::memcpy(copy, name, length + 1);
            delete[] m_name;
            m_name = copy;
        }
    }
    return m_name;
}

HANDLE CVlmFile::Open(const char* name) {
    DebugAssert(m_handle == nullptr, "m_hFile == NULL");
    DebugAssert(name != nullptr || m_name != nullptr, "lpName != NULL || m_lpName != NULL");
    if (m_handle) return m_handle;
    if (name) SetName(name);
    return Create();
}

HANDLE CVlmFile::Create() {
    if (!m_name) return nullptr;
    if (m_access & (GENERIC_WRITE | GENERIC_ALL)) {
        char folder[MAX_PATH];
        if (*GetFolder(folder)) ::CreateDirectoryA(folder, nullptr);  // an existing folder is fine
    }
    HANDLE handle =
        ::CreateFileA(m_name, m_access, m_share, m_security, m_creation, m_attributes, m_template);
    m_handle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    return m_handle;
}

void CVlmFile::Close() {
    if (m_handle) ::CloseHandle(m_handle);
    m_handle = nullptr;
    DefaultParameters();
}

char* CVlmFile::GetFolder(char* buffer) {
    if (!buffer) return buffer;
    buffer[0] = '\0';
    if (!m_name) return buffer;
    const char* slash = StrFindLastChar(m_name, '\\');
    if (slash && slash != m_name) {
        const std::size_t length = std::min<std::size_t>(slash - m_name, MAX_PATH - 1);
        std::memcpy(buffer, m_name, length);
        buffer[length] = '\0';
    }
    return buffer;
}

}  // namespace vlm
