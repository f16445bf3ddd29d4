#include "VlmClassLib/Buffers.h"

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>

namespace vlm {
namespace {

constexpr std::size_t kHeapLimit = 0x100000;   // a block with its owner word up to here is heap
constexpr std::size_t kVirtualUnit = 0x10000;  // larger blocks in whole 64 KB
constexpr std::size_t kOwnerWord = sizeof(void*);

}  // namespace

CBuffer::~CBuffer() { Release(); }

void CBuffer::Invert() { InvertBytes(m_data, m_size); }

// The block holds the owning buffer in its first word; the data follows it.
CBuffer::Block CBuffer::AllocateMemory(std::size_t n) {
    if (n > SIZE_MAX - kVirtualUnit - kOwnerWord) return {nullptr, kNone};
    const std::size_t bytes = n + kOwnerWord;
    int pause = 0;
    int attempts = GetMemoryRetryCount(&pause);
    while (attempts > 0) {
        void* block = nullptr;
        Kind kind = kHeap;
        if (bytes <= kHeapLimit) {
            block = ::HeapAlloc(::GetProcessHeap(), 0, bytes);
        } else {
            kind = kVirtual;
            const std::size_t rounded = (bytes + kVirtualUnit - 1) / kVirtualUnit * kVirtualUnit;
            block = ::VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        }
        if (block) {
            CBuffer* owner = this;
            std::memcpy(block, &owner, sizeof owner);
            return {static_cast<std::uint8_t*>(block) + kOwnerWord, kind};
        }
        RetryPause(static_cast<std::uint32_t>(pause), "retry CBuffer::AllocateMemory\r\n");
        --attempts;
    }
    return {nullptr, kNone};
}

void CBuffer::Release() {
    if (m_data) {
        void* block = m_data - kOwnerWord;
        if (m_kind == kVirtual) {
            ::VirtualFree(block, 0, MEM_RELEASE);
        } else {
            ::HeapFree(::GetProcessHeap(), 0, block);
        }
    }
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_kind = kNone;
}

bool CBuffer::SetSize(std::size_t n) {
    if (m_capacity < n) {
        const Block block = AllocateMemory(n);
        if (!block.data) return false;
        if (m_size) std::memcpy(block.data, m_data, m_size);
        Release();
        m_data = block.data;
        m_kind = block.kind;
        m_size = n;
        m_capacity = n;
    } else if (n != 0) {
        m_size = n;
    } else {
        Release();
    }
    return m_size == n;
}

bool CBuffer::Assign(const void* data, std::size_t n) {
    if (!SetSize(n)) return false;
    if (n && data) std::memcpy(m_data, data, n);
    return true;
}

void CBuffer::Fill(std::uint8_t value) {
    if (m_data && m_size) std::memset(m_data, value, m_size);
}

std::size_t CUIntBuffer::Count() const {
    DebugAssert(GetSize() % 4 == 0, "uintbuffer: GetSize() % 4 == 0");
    return GetSize() / 4;
}

std::uint32_t CUIntBuffer::Sum() const {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Count(); ++i) sum += Counters()[i];
    return sum;
}

void CUIntBuffer::AddBytes(const std::uint8_t* bytes, std::size_t n) {
    if (!bytes) return;
    const std::size_t count = std::min(n, Count());
    for (std::size_t i = 0; i < count; ++i) Counters()[i] += bytes[i];
}

std::size_t CUIntBuffer::ToBytes(std::uint8_t* destination, std::size_t n) const {
    if (!destination) return 0;
    const std::size_t count = std::min(n, Count());
    for (std::size_t i = 0; i < count; ++i)
        destination[i] = static_cast<std::uint8_t>(Counters()[i]);
    return count;
}

}  // namespace vlm
