#pragma once
// The byte buffers behind every command block and page image of the virtual scanner: one array in
// memory, a list of blocks, or a temporary file. Each has a cursor; pieces of a page move between
// buffers by handing blocks over, never by copying their bytes.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "KeptMemory.h"

namespace vscan {

/// A file handle with a count of the bytes written through it. Closed with the object.
class CVlmFile {
public:
    CVlmFile() = default;
    CVlmFile(const CVlmFile&) = delete;
    CVlmFile& operator=(const CVlmFile&) = delete;
    ~CVlmFile() { Close(); }

    /// Opens `path` with a stdio mode; a previous handle is closed first.
    bool Open(const std::string& path, const char* mode);
    /// Always a new file, for writing.
    bool OpenForWriting(const std::string& path) { return Open(path, "wb"); }
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    std::size_t Read(void* destination, std::size_t n);
    std::size_t Write(const void* source, std::size_t n);
    bool SetPosition(std::size_t position);
    bool Flush();
    std::size_t Written() const { return m_written; }

private:
    std::FILE* m_file = nullptr;
    std::size_t m_written = 0;
};

namespace rst {

/// Buffer kinds, as `GetBufferTypeID` answers them.
enum BufferType : int { VECTORBUFFER = 1, LISTBUFFER = 2, FILEBUFFER = 3 };

class CVlmBufferBase;
using BufferPtr = std::unique_ptr<CVlmBufferBase>;

/// Seek origins.
enum SeekOrigin : int { FromStart = 0, FromCursor = 1, FromEnd = 2 };

class CVlmBufferBase {
public:
    virtual ~CVlmBufferBase() = default;
    virtual int GetBufferTypeID() const = 0;
    /// Copies up to n bytes from the cursor and advances it.
    virtual std::size_t Read(void* destination, std::size_t n) = 0;
    /// Overwrites up to n bytes from the cursor and advances it; never grows the buffer.
    virtual std::size_t Write(const void* source, std::size_t n) = 0;
    /// A read that lets go of what it has read where the buffer can (a list drops whole blocks).
    virtual std::size_t ReadAndRelease(void* destination, std::size_t n) = 0;
    /// n > 0: n bytes (new ones zero), cursor at the start; n == 0: empty.
    virtual bool SetSize(std::size_t n) = 0;
    virtual std::size_t GetSize() const = 0;
    virtual void Clear() = 0;
    /// The first byte in one piece of memory, null when there is none.
    virtual std::uint8_t* GetBuffer() = 0;
    /// Takes over the other buffer (the pointer is cleared) and adds its bytes at the end.
    virtual bool Append(BufferPtr& other) = 0;
    /// A list's first block, taken out; null for the other kinds.
    virtual BufferPtr DetachBlock() = 0;
    /// Bytes from the cursor to the end.
    virtual std::size_t GetRest() const = 0;
    /// Moves the cursor, stopping at either end; `moved` gets the distance actually moved.
    virtual bool Seek(std::int64_t offset, int origin, std::size_t* moved = nullptr) = 0;
};

/// A new empty buffer of a kind (0 asks for a vector buffer); null for an unknown kind.
BufferPtr MakeBuffer(int type);

/// One contiguous array.
class CVlmVectorBuffer : public CVlmBufferBase {
public:
    CVlmVectorBuffer() = default;
    explicit CVlmVectorBuffer(const std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes.begin(), bytes.end()) {}

    int GetBufferTypeID() const override { return VECTORBUFFER; }
    std::size_t Read(void* destination, std::size_t n) override;
    std::size_t Write(const void* source, std::size_t n) override;
    std::size_t ReadAndRelease(void* destination, std::size_t n) override {
        return Read(destination, n);
    }
    bool SetSize(std::size_t n) override { return Resize(n, true); }
    /// SetSize for a caller that writes every byte itself: new bytes are left as they come.
    bool SetSizeForOverwrite(std::size_t n) { return Resize(n, false); }
    std::size_t GetSize() const override { return m_bytes.size(); }
    void Clear() override;
    std::uint8_t* GetBuffer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const std::uint8_t* GetBuffer() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    bool Append(BufferPtr& other) override;
    BufferPtr DetachBlock() override { return nullptr; }
    std::size_t GetRest() const override {
        return m_cursor < m_bytes.size() ? m_bytes.size() - m_cursor : 0;
    }
    bool Seek(std::int64_t offset, int origin, std::size_t* moved = nullptr) override;

    /// Byte i; an index at or past the end raises std::out_of_range.
    std::uint8_t& At(std::size_t i) { return m_bytes.at(i); }
    std::uint8_t At(std::size_t i) const { return m_bytes.at(i); }
    /// Takes n bytes from `source`; fails for no source or n == 0.
    bool Copy(const void* source, std::size_t n);
    bool CopyBuffer(const CVlmVectorBuffer& other) {
        return Copy(other.GetBuffer(), other.GetSize());
    }
    bool Empty() const { return m_bytes.empty(); }

protected:
    ByteArray m_bytes;
    std::size_t m_cursor = 0;

private:
    bool Resize(std::size_t n, bool zeroNewBytes);
};

/// An ordered list of blocks (vector or file buffers) read and written as one run of bytes.
class CVlmListBuffer : public CVlmBufferBase {
public:
    int GetBufferTypeID() const override { return LISTBUFFER; }
    std::size_t Read(void* destination, std::size_t n) override;
    std::size_t Write(const void* source, std::size_t n) override;
    std::size_t ReadAndRelease(void* destination, std::size_t n) override;
    bool SetSize(std::size_t n) override;
    std::size_t GetSize() const override { return m_total; }
    void Clear() override;
    /// With one vector block, its memory; otherwise every block is gathered into one first.
    std::uint8_t* GetBuffer() override;
    bool Append(BufferPtr& other) override;
    BufferPtr DetachBlock() override;
    std::size_t GetRest() const override;
    bool Seek(std::int64_t offset, int origin, std::size_t* moved = nullptr) override;

    std::size_t BlockCount() const { return m_blocks.size(); }
    const CVlmBufferBase& Block(std::size_t i) const { return *m_blocks[i]; }

private:
    std::deque<BufferPtr> m_blocks;
    std::size_t m_total = 0;
    std::size_t m_cursor = 0;  // index of the current block
};

/// Bytes kept in a temporary file, made at the first SetSize and deleted with the buffer.
class CVlmFileBuffer : public CVlmBufferBase {
public:
    CVlmFileBuffer() = default;
    CVlmFileBuffer(const CVlmFileBuffer&) = delete;
    CVlmFileBuffer& operator=(const CVlmFileBuffer&) = delete;
    ~CVlmFileBuffer() override;

    int GetBufferTypeID() const override { return FILEBUFFER; }
    std::size_t Read(void* destination, std::size_t n) override;
    std::size_t Write(const void* source, std::size_t n) override;
    std::size_t ReadAndRelease(void*, std::size_t) override { return 0; }
    bool SetSize(std::size_t n) override;
    std::size_t GetSize() const override { return m_size; }
    void Clear() override {}
    std::uint8_t* GetBuffer() override { return nullptr; }
    bool Append(BufferPtr& other) override;
    BufferPtr DetachBlock() override { return nullptr; }
    std::size_t GetRest() const override { return m_size - m_position; }
    bool Seek(std::int64_t offset, int origin, std::size_t* moved = nullptr) override;

    const std::string& Path() const { return m_path; }

private:
    bool MakeFile();
    bool PlaceFile();

    std::string m_path;
    CVlmFile m_file;
    std::uint32_t m_position = 0;
    std::uint32_t m_size = 0;
    std::size_t m_unflushed = 0;
};

}  // namespace rst
}  // namespace vscan
