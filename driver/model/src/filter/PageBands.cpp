// The kept bands of a processed page, laid one after another in one block of page memory.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "FilterRun.h"
#include "VlmClassLib/Platform.h"

namespace model {

PageBandList::~PageBandList() {
    DeleteBands();
    vlm::FreePages(m_block);
}

void PageBandList::DeleteBands() {
    for (Node* node = GetHead(); node; node = node->next) delete node->item;
    RemoveAll();
}

void PageBandList::Expect(std::size_t lines, std::size_t lineBytes) {
    // With the spare line that the joined page keeps after its last.
    if (!m_block && lines && lineBytes) Grow((lines + 1) * lineBytes);
}

std::uint8_t* PageBandList::Take(std::size_t bytes, std::size_t lineBytes) {
    if (bytes == 0 || lineBytes == 0) return nullptr;
    // Bands of another line length would not join; they keep buffers of their own.
    if (m_lineBytes != 0 && lineBytes != m_lineBytes) return nullptr;
    const std::size_t need = m_used + bytes + lineBytes;  // and the page's spare line
    if (need > m_capacity && !Grow(std::max(need, m_capacity + m_capacity / 2))) return nullptr;
    m_lineBytes = lineBytes;
    std::uint8_t* at = m_block + m_used;
    m_used += bytes;
    return at;
}

bool PageBandList::Grow(std::size_t bytes) {
    auto* grown = static_cast<std::uint8_t*>(vlm::AllocateUnfilledPages(bytes));
    if (!grown) return false;
    if (m_used) std::memcpy(grown, m_block, m_used);
    // The bands that lie in the old block move with their bytes.
    for (Node* node = GetHead(); node; node = node->next) {
        vlm::CImageInfo& band = *node->item;
        if (band.OwnsBuffer() || band.Buffer() < m_block || band.Buffer() >= m_block + m_used)
            continue;
        band.SetBuffer(grown + (band.Buffer() - m_block));
    }
    vlm::FreePages(m_block);
    m_block = grown;
    m_capacity = bytes;
    return true;
}

bool PageBandList::BandsFillTheBlock() const {
    if (!m_block || IsEmpty()) return false;
    std::size_t offset = 0;
    for (Node* node = GetHead(); node; node = node->next) {
        const vlm::CImageInfo& band = *node->item;
        if (band.OwnsBuffer() || band.Buffer() != m_block + offset) return false;
        offset += band.BufferSize();
    }
    return offset + m_lineBytes <= m_capacity;
}

vlm::CImageInfo* PageBandList::JoinPage() {
    if (!BandsFillTheBlock() || !SameWidth() || !SameSync() || !SameBps() || !SameSpp() ||
        !SameRGBOrder())
        return Join();
    const vlm::CImageInfo& first = *GetHead()->item;
    const std::size_t size = TotalBufferSize();
    std::unique_ptr<vlm::CImageInfo> page;
    try {
        page = std::make_unique<vlm::CImageInfo>(
            first.Width(), first.Sync(), static_cast<int>(TotalHeight()), first.Bps(), first.Spp(),
            first.RGBOrder(), m_block, static_cast<std::uint32_t>(size), false, true);
    } catch (const std::bad_alloc&) {
        throw vlm::kErrNoMemory;
    }
    // The lines must be what a buffer of the page's own would hold, with its spare line of zeros.
    if (static_cast<std::size_t>(page->LineBytes()) * page->Height() != size ||
        static_cast<std::size_t>(page->LineBytes()) != m_lineBytes)
        return Join();
    std::memset(m_block + size, 0, m_lineBytes);
    page->TakeBuffer(std::exchange(m_block, nullptr), true);
    page->SetResolution(first.XResolution(), first.YResolution());
    page->SetInvertedFlag(first.IsInverted());
    DeleteBands();
    m_capacity = m_used = m_lineBytes = 0;
    return page.release();
}

}  // namespace model
