#pragma once
// Growable byte buffers, and the page store that moves to a temporary file past its memory limit.

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace vlm {

constexpr int kErrNoTempFile = -4510;
constexpr int kErrFileWrite = -4512;
constexpr int kErrFileSeek = -4517;
constexpr int kErrBufferRead = -4546;

/// Bytes in heap blocks up to 1 MB, in virtual memory above. A failed allocation is retried by the
/// machine's retry policy; when all attempts fail the old contents stay.
class CBuffer {
public:
    enum Kind : std::uint32_t { kNone = 0, kHeap = 1, kVirtual = 2 };

    CBuffer() = default;
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;
    virtual ~CBuffer();
    /// Complements every used byte.
    virtual void Invert();

    /// True when the used size is `n` afterwards; 0 releases the storage.
    bool SetSize(std::size_t n);
    bool Assign(const void* data, std::size_t n);
    void Fill(std::uint8_t value);
    void Clear() { Fill(0); }
    std::uint8_t* GetPtr() const { return m_data; }
    std::size_t GetSize() const { return m_size; }
    std::size_t GetCapacity() const { return m_capacity; }
    Kind GetKind() const { return m_kind; }

private:
    struct Block {
        std::uint8_t* data;
        Kind kind;
    };
    Block AllocateMemory(std::size_t n);
    void Release();

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    Kind m_kind = kNone;
    std::uint32_t m_handle = 0;
};

/// A CBuffer read as 32-bit unsigned counters.
class CUIntBuffer : public CBuffer {
public:
    bool SetCount(std::size_t n) { return SetSize(4 * n); }
    std::size_t Count() const;
    std::uint32_t* Counters() const { return reinterpret_cast<std::uint32_t*>(GetPtr()); }
    /// All counters added, wrapping at 32 bits.
    std::uint32_t Sum() const;
    /// Adds byte i to counter i, for min(n, Count()) counters.
    void AddBytes(const std::uint8_t* bytes, std::size_t n);
    /// The low byte of each of the first min(n, Count()) counters; answers that number.
    std::size_t ToBytes(std::uint8_t* destination, std::size_t n) const;
};

/// A byte store in reserved address space up to its memory limit (1 MB unless set), then whole in
/// a temporary file that is deleted when the store goes. Write, Read, Empty and Attach lock, so one
/// thread may fill while another reads; the others are for a moment when nobody else works on it.
/// Failures are thrown as driver error codes.
class CLargeBuffer {
public:
    CLargeBuffer();
    CLargeBuffer(const CLargeBuffer&) = delete;
    CLargeBuffer& operator=(const CLargeBuffer&) = delete;
    ~CLargeBuffer();

    void Init();
    HANDLE CreateTempFile(const char* folder);
    void SetMemoryLimit(DWORD bytes) { m_dwLimit = bytes; }
    DWORD GetMemoryLimit() const { return m_dwLimit; }

    /// Stores `size` bytes at the position; with `rewind` the position goes back to 0 after.
    const void* Write(const void* data, DWORD size, bool rewind = false);
    void* Read(void* buffer, DWORD n);
    DWORD SetPointer(LONG distance, LONG* high, DWORD origin);
    DWORD GetPointer() const { return m_dwOffset; }
    /// The highest position ever written.
    DWORD GetSize() const { return m_dwSize; }
    /// Forgets the contents; memory and file stay as they are.
    void Clear();
    /// Forgets the contents: decommits the owned memory (the range stays reserved), forgets
    /// attached memory and empties the file; the position stays.
    void Empty();
    /// Moves to the file at once when `expected` will not fit the memory limit.
    void Reserve(DWORD expected);
    /// Uses the caller's memory as the contents, without owning it.
    void Attach(void* data, DWORD size);

    bool IsFileMode() const { return m_bFileMode; }
    /// The contents lie in memory that the buffer reserved itself (not attached).
    bool OwnsMemory() const { return m_bOwned; }
    bool HasTempFile() const { return m_hFile != nullptr; }
    const char* GetTempFileName() const { return m_szFileName; }
    /// The address of the contents in memory mode, else null.
    const std::uint8_t* GetMemory() const { return m_bFileMode ? nullptr : m_lpPointer; }

private:
    void MoveToFile();
    void ReleaseRange();
    void CloseTempFile();
    void SeekFile(DWORD position);
    void WriteFileAt(DWORD position, const std::uint8_t* data, DWORD size, int error);
    void EnsureRange();
    void CommitThrough(DWORD end);

    std::uint8_t* m_lpPointer = nullptr;
    bool m_bOwned = false;
    DWORD m_dwRange = 0;      // bytes of the reserved or attached range
    DWORD m_dwCommitted = 0;  // bytes committed from the start of an owned range, whole pages
    DWORD m_dwOffset = 0;
    DWORD m_dwLimit = 0;
    DWORD m_dwSize = 0;
    HANDLE m_hFile = nullptr;
    char m_szFileName[MAX_PATH] = {};
    bool m_bFileMode = false;
    CRITICAL_SECTION m_lock;
};

}  // namespace vlm
