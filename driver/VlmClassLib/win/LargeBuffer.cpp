#include "VlmClassLib/Buffers.h"

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>

namespace vlm {
namespace {

constexpr DWORD kDefaultLimit = 0x100000;
constexpr DWORD kFilePiece = 0x800000;  // file writes go out in pieces of at most 8 MB

class Locked {
public:
    explicit Locked(CRITICAL_SECTION& section) : m_section(section) {
        ::EnterCriticalSection(&m_section);
    }
    ~Locked() { ::LeaveCriticalSection(&m_section); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

// position + n, or the error when it leaves the 32-bit range.
DWORD CheckedEnd(DWORD position, DWORD n, int error) {
    if (n > 0xFFFFFFFFu - position) throw error;
    return position + n;
}

DWORD PageDown(DWORD value) { return value & ~DWORD{0xFFF}; }
DWORD PageUp(DWORD value) { return value > 0xFFFFF000u ? 0xFFFFF000u : PageDown(value + 0xFFF); }

}  // namespace

CLargeBuffer::CLargeBuffer() {
    ::InitializeCriticalSection(&m_lock);
    Init();
}

CLargeBuffer::~CLargeBuffer() {
    ReleaseRange();
    CloseTempFile();
    ::DeleteCriticalSection(&m_lock);
}

void CLargeBuffer::Init() {
    ReleaseRange();
    m_lpPointer = nullptr;
    m_bOwned = false;
    m_dwRange = 0;
    m_dwOffset = 0;
    m_dwSize = 0;
    m_bFileMode = false;
    m_dwLimit = kDefaultLimit;
    char folder[MAX_PATH];
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length > 0 && length < MAX_PATH) {
        CreateTempFile(folder);
    } else {
        CloseTempFile();  // no folder: the store holds only its limit
    }
}

void CLargeBuffer::CloseTempFile() {
    if (m_hFile) ::CloseHandle(m_hFile);
    m_hFile = nullptr;
    if (m_szFileName[0]) ::DeleteFileA(m_szFileName);
    m_szFileName[0] = '\0';
}

HANDLE CLargeBuffer::CreateTempFile(const char* folder) {
    CloseTempFile();
    char name[MAX_PATH];
    if (!folder || !::GetTempFileNameA(folder, "CA", 0, name)) return nullptr;
    lstrcpynA(m_szFileName, name, MAX_PATH);
    HANDLE file = ::CreateFileA(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ::DeleteFileA(name);
        m_szFileName[0] = '\0';
        return nullptr;
    }
    m_hFile = file;
    return m_hFile;
}

void CLargeBuffer::ReleaseRange() {
    if (m_bOwned && m_lpPointer) ::VirtualFree(m_lpPointer, 0, MEM_RELEASE);
    m_lpPointer = nullptr;
    m_bOwned = false;
    m_dwRange = 0;
    m_dwCommitted = 0;
}

void CLargeBuffer::SeekFile(DWORD position) {
    LONG high = 0;
    if (::SetFilePointer(m_hFile, static_cast<LONG>(position), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        ::GetLastError() != NO_ERROR) {
        throw kErrFileSeek;
    }
}

void CLargeBuffer::WriteFileAt(DWORD position, const std::uint8_t* data, DWORD size, int error) {
    SeekFile(position);
    for (DWORD done = 0; done < size;) {
        const DWORD piece = std::min(size - done, kFilePiece);
        DWORD written = 0;
        if (!::WriteFile(m_hFile, data + done, piece, &written, nullptr) || written != piece)
            throw error;
        done += piece;
    }
}

void CLargeBuffer::MoveToFile() {
    if (m_dwSize && m_lpPointer) WriteFileAt(0, m_lpPointer, m_dwSize, kErrFileWrite);
    ReleaseRange();
    m_bFileMode = true;
}

void CLargeBuffer::EnsureRange() {
    if (m_lpPointer) return;
    int pause = 0;
    int attempts = GetMemoryRetryCount(&pause);
    while (!m_lpPointer && attempts > 0) {
        m_lpPointer = static_cast<std::uint8_t*>(
            ::VirtualAlloc(nullptr, m_dwLimit, MEM_RESERVE, PAGE_NOACCESS));
        if (!m_lpPointer) {
            RetryPause(static_cast<std::uint32_t>(pause), "retry CLargeBuffer::Write\r\n");
            --attempts;
        }
    }
    if (!m_lpPointer) throw kErrNoMemory;
    m_bOwned = true;
    m_dwRange = m_dwLimit;
}

void CLargeBuffer::CommitThrough(DWORD end) {
    if (end <= m_dwCommitted) return;
    // The committed pages always run from the start of the range without a hole.
    if (!::VirtualAlloc(m_lpPointer + m_dwCommitted, end - m_dwCommitted, MEM_COMMIT,
                        PAGE_READWRITE))
        throw kErrNoMemory;
    m_dwCommitted = std::min(PageUp(end), m_dwRange);
}

const void* CLargeBuffer::Write(const void* data, DWORD size, bool rewind) {
    Locked locked(m_lock);
    if (size != 0) {
        const DWORD end = CheckedEnd(m_dwOffset, size, kErrNoMemory);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (!m_bFileMode && m_hFile) {
            // Past the limit, or past the memory actually held: the contents move to the file.
            const DWORD newSize = std::max(m_dwSize, end);
            if (newSize > m_dwLimit || (m_lpPointer && end > m_dwRange)) MoveToFile();
        }
        if (m_bFileMode) {
            if (!m_hFile) throw kErrNoTempFile;
            WriteFileAt(m_dwOffset, bytes, size, kErrFileWrite);
        } else {
            EnsureRange();
            if (end > m_dwRange) throw kErrNoMemory;
            if (m_bOwned) CommitThrough(end);
            // A write past the stored end leaves a gap that reads and the move to the file cover
            // too: it reads as zeros, also where pages kept from an earlier page hold its bytes.
            if (m_dwOffset > m_dwSize && m_dwSize < m_dwRange)
                std::memset(m_lpPointer + m_dwSize, 0, m_dwOffset - m_dwSize);
            std::memcpy(m_lpPointer + m_dwOffset, bytes, size);
        }
        m_dwSize = std::max(m_dwSize, end);
    }
    m_dwOffset = rewind ? 0 : m_dwOffset + size;
    return data;
}

void* CLargeBuffer::Read(void* buffer, DWORD n) {
    Locked locked(m_lock);
    if (n == 0) return buffer;
    if (n > m_dwSize || m_dwOffset > m_dwSize - n) throw kErrBufferRead;
    if (m_bFileMode) {
        if (!m_hFile) throw kErrNoTempFile;
        SeekFile(m_dwOffset);
        DWORD read = 0;
        if (!::ReadFile(m_hFile, buffer, n, &read, nullptr) || read != n) throw kErrBufferRead;
    } else {
        if (!m_lpPointer) throw kErrBufferRead;
        std::memcpy(buffer, m_lpPointer + m_dwOffset, n);
    }
    m_dwOffset += n;
    return buffer;
}

DWORD CLargeBuffer::SetPointer(LONG distance, LONG* high, DWORD origin) {
    DWORD base = 0;
    if (origin == FILE_CURRENT) {
        base = m_dwOffset;
    } else if (origin == FILE_END) {
        base = m_dwSize;
    }
    m_dwOffset = base + static_cast<DWORD>(distance);
    if (high) *high = 0;
    // The file is always read and written at the position; this only proves that it can seek.
    if (m_bFileMode && m_hFile) SeekFile(m_dwOffset);
    return m_dwOffset;
}

void CLargeBuffer::Clear() {
    m_dwOffset = 0;
    m_dwSize = 0;
    m_bFileMode = false;
}

void CLargeBuffer::Empty() {
    Locked locked(m_lock);
    if (m_bOwned && m_lpPointer) {
        ::VirtualFree(m_lpPointer, m_dwRange, MEM_DECOMMIT);
        m_dwCommitted = 0;
    } else if (!m_bOwned) {
        m_lpPointer = nullptr;
        m_dwRange = 0;
    }
    if (m_hFile) {
        SeekFile(0);
        ::SetEndOfFile(m_hFile);
    }
    m_bFileMode = false;
    m_dwSize = 0;
}

void CLargeBuffer::Reserve(DWORD expected) {
    if (expected > m_dwLimit && !m_bFileMode && m_hFile) {
        Locked locked(m_lock);
        MoveToFile();
    }
}

void CLargeBuffer::Attach(void* data, DWORD size) {
    Locked locked(m_lock);
    ReleaseRange();
    m_lpPointer = static_cast<std::uint8_t*>(data);
    m_bOwned = false;
    m_dwRange = size;
    m_dwSize = size;
    m_dwOffset = 0;
    m_bFileMode = false;
}

}  // namespace vlm
