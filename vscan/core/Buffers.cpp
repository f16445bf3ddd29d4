#include "Buffers.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "Host.h"

namespace vscan {

bool CVlmFile::Open(const std::string& path, const char* mode) {
    Close();
    m_file = std::fopen(path.c_str(), mode);
    return m_file != nullptr;
}

void CVlmFile::Close() {
    if (m_file != nullptr) std::fclose(m_file);
    m_file = nullptr;
}

std::size_t CVlmFile::Read(void* destination, std::size_t n) {
    if (m_file == nullptr) return 0;
    return std::fread(destination, 1, n, m_file);
}

std::size_t CVlmFile::Write(const void* source, std::size_t n) {
    if (m_file == nullptr) return 0;
    const std::size_t written = std::fwrite(source, 1, n, m_file);
    m_written += written;
    return written;
}

bool CVlmFile::SetPosition(std::size_t position) {
    return m_file != nullptr &&
           position <= static_cast<std::size_t>(std::numeric_limits<long>::max()) &&
           std::fseek(m_file, static_cast<long>(position), SEEK_SET) == 0;
}

bool CVlmFile::Flush() { return m_file != nullptr && std::fflush(m_file) == 0; }

namespace rst {
namespace {

// Where a cursor lands when moved by `offset` from `base` within [0, end], and how far it went.
std::size_t Clamp(std::int64_t base, std::int64_t offset, std::size_t end, std::size_t* moved) {
    const std::int64_t target = base + offset;
    std::int64_t landed = target;
    if (target < 0) landed = 0;
    if (target > static_cast<std::int64_t>(end)) landed = static_cast<std::int64_t>(end);
    if (moved != nullptr)
        *moved = static_cast<std::size_t>(landed > base ? landed - base : base - landed);
    return static_cast<std::size_t>(landed);
}

}  // namespace

BufferPtr MakeBuffer(int type) {
    switch (type) {
    case 0:
    case VECTORBUFFER:
        return std::make_unique<CVlmVectorBuffer>();
    case LISTBUFFER:
        return std::make_unique<CVlmListBuffer>();
    case FILEBUFFER:
        return std::make_unique<CVlmFileBuffer>();
    default:
        return nullptr;
    }
}

// ---- one array ----------------------------------------------------------------------------

std::size_t CVlmVectorBuffer::Read(void* destination, std::size_t n) {
    if (destination == nullptr || m_cursor >= m_bytes.size()) return 0;
    n = std::min(n, m_bytes.size() - m_cursor);
    std::memcpy(destination, m_bytes.data() + m_cursor, n);
    m_cursor += n;
    return n;
}

std::size_t CVlmVectorBuffer::Write(const void* source, std::size_t n) {
    if (source == nullptr || m_cursor >= m_bytes.size()) return 0;
    n = std::min(n, m_bytes.size() - m_cursor);
    std::memcpy(m_bytes.data() + m_cursor, source, n);
    m_cursor += n;
    return n;
}

bool CVlmVectorBuffer::Resize(std::size_t n, bool zeroNewBytes) {
    const std::size_t old = m_bytes.size();
    try {
        if (n == 0) {
            ByteArray().swap(m_bytes);
        } else {
            m_bytes.resize(n);
        }
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (zeroNewBytes && n > old) std::memset(m_bytes.data() + old, 0, n - old);
    m_cursor = 0;
    return true;
}

void CVlmVectorBuffer::Clear() {
    ByteArray().swap(m_bytes);
    m_cursor = 0;
}

bool CVlmVectorBuffer::Append(BufferPtr& other) {
    if (!other) return false;
    const std::size_t add = other->GetSize();
    if (add == 0) {
        other.reset();
        return m_bytes.empty();
    }
    const std::size_t old = m_bytes.size();
    if (old == 0 && other->GetBufferTypeID() == VECTORBUFFER) {
        // Taking the whole array over costs nothing.
        m_bytes = std::move(static_cast<CVlmVectorBuffer&>(*other).m_bytes);
        m_cursor = 0;
        other.reset();
        return true;
    }
    if (!SetSizeForOverwrite(old + add) || !other->Seek(0, FromStart)) {
        m_bytes.resize(old);
        return false;
    }
    std::size_t got = 0;
    while (got < add) {
        const std::size_t n = other->Read(m_bytes.data() + old + got, add - got);
        if (n == 0) break;
        got += n;
    }
    if (got < add) {
        m_bytes.resize(old);
        return false;
    }
    other.reset();
    return true;
}

bool CVlmVectorBuffer::Seek(std::int64_t offset, int origin, std::size_t* moved) {
    if (m_bytes.empty()) return false;
    std::int64_t base = 0;
    switch (origin) {
    case FromStart:
        break;
    case FromCursor:
        base = static_cast<std::int64_t>(m_cursor);
        break;
    case FromEnd:
        base = static_cast<std::int64_t>(m_bytes.size());
        break;
    default:
        return false;
    }
    m_cursor = Clamp(base, offset, m_bytes.size(), moved);
    return true;
}

bool CVlmVectorBuffer::Copy(const void* source, std::size_t n) {
    if (source == nullptr || n == 0) return false;
    if (!SetSizeForOverwrite(n)) return false;
    std::memcpy(m_bytes.data(), source, n);
    return true;
}

// ---- a list of blocks ---------------------------------------------------------------------

std::size_t CVlmListBuffer::Read(void* destination, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < n && m_cursor < m_blocks.size()) {
        done += m_blocks[m_cursor]->Read(out + done, n - done);
        if (done < n) {
            if (m_cursor + 1 >= m_blocks.size()) break;
            ++m_cursor;
            m_blocks[m_cursor]->Seek(0, FromStart);
        }
    }
    return done;
}

std::size_t CVlmListBuffer::Write(const void* source, std::size_t n) {
    const auto* in = static_cast<const std::uint8_t*>(source);
    std::size_t done = 0;
    while (done < n && m_cursor < m_blocks.size()) {
        const std::size_t wrote = m_blocks[m_cursor]->Write(in + done, n - done);
        done += wrote;
        if (done < n) {
            if (m_cursor + 1 >= m_blocks.size()) break;
            ++m_cursor;
            m_blocks[m_cursor]->Seek(0, FromStart);
        }
    }
    return done;
}

std::size_t CVlmListBuffer::ReadAndRelease(void* destination, std::size_t n) {
    if (m_cursor != 0) return 0;
    auto* out = static_cast<std::uint8_t*>(destination);
    std::size_t done = 0;
    while (done < n && !m_blocks.empty()) {
        CVlmBufferBase& block = *m_blocks.front();
        const std::size_t want = std::min(n - done, block.GetRest());
        const std::size_t got = block.Read(out + done, n - done);
        done += got;
        // A block that gave less than it holds failed: it stays, with what it still has.
        if (got < want || block.GetRest() != 0) break;
        m_blocks.pop_front();
        if (!m_blocks.empty()) m_blocks.front()->Seek(0, FromStart);
    }
    // What is left is what lies after the first block's cursor, whatever plain reads came before.
    m_total = GetRest();
    return done;
}

bool CVlmListBuffer::SetSize(std::size_t n) {
    if (n == 0) {
        Clear();
        return true;
    }
    if (n > m_total) {
        BufferPtr grow = std::make_unique<CVlmVectorBuffer>();
        if (!grow->SetSize(n - m_total)) return false;
        m_blocks.push_back(std::move(grow));
    } else if (n < m_total) {
        std::size_t kept = 0;
        std::size_t i = 0;
        while (kept + m_blocks[i]->GetSize() < n) kept += m_blocks[i++]->GetSize();
        if (!m_blocks[i]->SetSize(n - kept)) return false;
        m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_blocks.end());
    }
    m_total = n;
    m_cursor = 0;
    if (!m_blocks.empty()) m_blocks.front()->Seek(0, FromStart);
    return true;
}

void CVlmListBuffer::Clear() {
    m_blocks.clear();
    m_total = 0;
    m_cursor = 0;
}

std::uint8_t* CVlmListBuffer::GetBuffer() {
    if (m_blocks.empty()) return nullptr;
    if (m_blocks.size() == 1 && m_blocks.front()->GetBufferTypeID() == VECTORBUFFER)
        return m_blocks.front()->GetBuffer();
    auto whole = std::make_unique<CVlmVectorBuffer>();
    if (!whole->SetSizeForOverwrite(m_total)) return nullptr;
    // A consuming read may have released the head of the first block: those bytes are gone.
    std::size_t held = 0;
    for (const auto& block : m_blocks) held += block->GetSize();
    const std::size_t released = held > m_total ? held - m_total : 0;
    if (released > m_blocks.front()->GetSize()) return nullptr;
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        CVlmBufferBase& block = *m_blocks[i];
        const std::size_t skip = i == 0 ? released : 0;
        const std::size_t size = block.GetSize() - skip;
        if (!block.Seek(static_cast<std::int64_t>(skip), FromStart) && block.GetSize() != 0)
            return nullptr;
        if (size > m_total - at || block.Read(whole->GetBuffer() + at, size) != size)
            return nullptr;
        at += size;
    }
    m_blocks.clear();
    m_blocks.push_back(std::move(whole));
    m_cursor = 0;
    return m_blocks.front()->GetBuffer();
}

bool CVlmListBuffer::Append(BufferPtr& other) {
    if (!other) return false;
    if (other->GetSize() == 0) {
        other.reset();
        return true;
    }
    if (!other->Seek(0, FromStart)) return false;
    if (m_blocks.empty()) m_cursor = 0;
    m_total += other->GetSize();
    m_blocks.push_back(std::move(other));
    return true;
}

BufferPtr CVlmListBuffer::DetachBlock() {
    if (m_blocks.empty()) return nullptr;
    BufferPtr first = std::move(m_blocks.front());
    m_blocks.pop_front();
    // A consuming read may have released part of the first block already: the total is
    // exactly what the remaining blocks hold.
    m_total = 0;
    for (const auto& block : m_blocks) m_total += block->GetSize();
    m_cursor = 0;
    if (!m_blocks.empty()) m_blocks.front()->Seek(0, FromStart);
    return first;
}

std::size_t CVlmListBuffer::GetRest() const {
    if (m_cursor >= m_blocks.size()) return 0;
    std::size_t rest = m_blocks[m_cursor]->GetRest();
    for (std::size_t i = m_cursor + 1; i < m_blocks.size(); ++i) rest += m_blocks[i]->GetSize();
    return rest;
}

bool CVlmListBuffer::Seek(std::int64_t offset, int origin, std::size_t* moved) {
    if (m_blocks.empty()) return false;
    switch (origin) {
    case FromStart:
        for (auto& block : m_blocks) block->Seek(0, FromStart);
        m_cursor = 0;
        break;
    case FromCursor:
        break;
    case FromEnd:
        m_cursor = m_blocks.size() - 1;
        m_blocks[m_cursor]->Seek(0, FromEnd);
        break;
    default:
        return false;
    }
    std::size_t total = 0;
    std::int64_t left = offset;
    while (left != 0) {
        CVlmBufferBase& block = *m_blocks[m_cursor];
        std::size_t step = 0;
        if (left > 0) {
            const std::size_t room = block.GetRest();
            const std::size_t want = static_cast<std::size_t>(left);
            if (want <= room || m_cursor + 1 >= m_blocks.size()) {
                block.Seek(static_cast<std::int64_t>(std::min(want, room)), FromCursor, &step);
                total += step;
                break;
            }
            block.Seek(0, FromEnd);
            total += room;
            left -= static_cast<std::int64_t>(room);
            m_blocks[++m_cursor]->Seek(0, FromStart);
        } else {
            const std::size_t behind = block.GetSize() - block.GetRest();
            const std::size_t want = static_cast<std::size_t>(-left);
            if (want <= behind || m_cursor == 0) {
                block.Seek(-static_cast<std::int64_t>(std::min(want, behind)), FromCursor, &step);
                total += step;
                break;
            }
            block.Seek(0, FromStart);
            total += behind;
            left += static_cast<std::int64_t>(behind);
            m_blocks[--m_cursor]->Seek(0, FromEnd);
        }
    }
    if (moved != nullptr) *moved = total;
    return true;
}

// ---- a temporary file ---------------------------------------------------------------------

CVlmFileBuffer::~CVlmFileBuffer() {
    m_file.Close();
    if (!m_path.empty()) std::remove(m_path.c_str());
}

bool CVlmFileBuffer::MakeFile() {
    if (!m_path.empty()) return true;
    std::string path = GetHost().MakeTempFile("CA");
    if (path.empty()) return false;
    if (!m_file.Open(path, "w+b")) {
        std::remove(path.c_str());
        return false;
    }
    m_path = std::move(path);
    return true;
}

bool CVlmFileBuffer::SetSize(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) return false;
    if (!MakeFile()) return false;
    m_size = static_cast<std::uint32_t>(n);
    m_position = 0;
    return PlaceFile();
}

bool CVlmFileBuffer::PlaceFile() {
    if (m_file.SetPosition(m_position)) return true;
    return false;
}

bool CVlmFileBuffer::Seek(std::int64_t offset, int origin, std::size_t* moved) {
    if (m_size == 0) return false;
    std::int64_t base = 0;
    switch (origin) {
    case FromStart:
        break;
    case FromCursor:
        base = m_position;
        break;
    case FromEnd:
        base = m_size;
        break;
    default:
        return false;
    }
    m_position = static_cast<std::uint32_t>(Clamp(base, offset, m_size, moved));
    return PlaceFile();
}

std::size_t CVlmFileBuffer::Read(void* destination, std::size_t n) {
    if (destination == nullptr) return 0;
    n = std::min<std::size_t>(n, m_size - m_position);
    if (n == 0) return 0;
    // Bytes that were sized but never written read as zero, as in memory.
    const std::size_t got = m_file.Read(destination, n);
    if (got < n) std::memset(static_cast<std::uint8_t*>(destination) + got, 0, n - got);
    m_position += static_cast<std::uint32_t>(n);
    return PlaceFile() ? n : 0;
}

std::size_t CVlmFileBuffer::Write(const void* source, std::size_t n) {
    if (source == nullptr) return 0;
    n = std::min<std::size_t>(n, m_size - m_position);
    if (n == 0) return 0;
    const std::size_t wrote = m_file.Write(source, n);
    m_unflushed += wrote;
    if (m_unflushed > 1024) {
        m_file.Flush();
        m_unflushed = 0;
    }
    if (wrote != n) return 0;
    m_position += static_cast<std::uint32_t>(n);
    return n;
}

bool CVlmFileBuffer::Append(BufferPtr& other) {
    if (!other) return false;
    const std::size_t add = other->GetSize();
    if (add == 0) {
        other.reset();
        return true;
    }
    if (static_cast<std::uint64_t>(m_size) + add > std::numeric_limits<std::uint32_t>::max())
        return false;
    if (!MakeFile()) return false;
    const std::uint8_t* bytes = other->GetBuffer();
    std::vector<std::uint8_t> read;
    if (bytes == nullptr) {
        // A list of file blocks or another file: read it whole into memory first.
        try {
            read.resize(add);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!other->Seek(0, FromStart) || other->Read(read.data(), add) != add) return false;
        bytes = read.data();
    }
    const std::uint32_t keep = m_position;
    const std::uint32_t oldSize = m_size;
    m_size = static_cast<std::uint32_t>(oldSize + add);
    m_position = oldSize;
    if (!PlaceFile() || Write(bytes, add) != add || !m_file.Flush()) {
        m_size = oldSize;
        m_position = keep;
        PlaceFile();
        return false;
    }
    m_unflushed = 0;
    m_position = keep;
    PlaceFile();
    other.reset();
    return true;
}

}  // namespace rst
}  // namespace vscan
