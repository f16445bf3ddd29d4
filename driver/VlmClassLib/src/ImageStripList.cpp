#include "VlmClassLib/ImageStripList.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vlm {

std::size_t CImageStripList::TotalBufferSize() const {
    std::size_t total = 0;
    for (Node* node = GetHead(); node; node = node->next) total += node->item->BufferSize();
    return total;
}

std::size_t CImageStripList::TotalHeight() const {
    std::size_t total = 0;
    for (Node* node = GetHead(); node; node = node->next)
        total += static_cast<std::size_t>(node->item->Height());
    return total;
}

CImageStripList::Node* CImageStripList::FindByOffset(std::size_t& offset) const {
    for (Node* node = GetHead(); node; node = node->next) {
        const std::size_t size = node->item->BufferSize();
        if (size > offset) return node;
        offset -= size;
    }
    return nullptr;
}

std::uint8_t* CImageStripList::Read(std::uint8_t* destination, std::size_t offset,
                                    std::size_t count) const {
    std::size_t done = 0;
    for (Node* node = FindByOffset(offset); node && done < count; node = node->next, offset = 0) {
        const std::size_t n = std::min(count - done, node->item->BufferSize() - offset);
        std::memcpy(destination + done, node->item->Buffer() + offset, n);
        done += n;
    }
    return destination;
}

const std::uint8_t* CImageStripList::Write(const std::uint8_t* source, std::size_t offset,
                                           std::size_t count) {
    std::size_t done = 0;
    for (Node* node = FindByOffset(offset); node && done < count; node = node->next, offset = 0) {
        const std::size_t n = std::min(count - done, node->item->BufferSize() - offset);
        std::memcpy(node->item->Buffer() + offset, source + done, n);
        done += n;
    }
    return source;
}

void CImageStripList::Consume(std::uint8_t* destination, std::size_t count) {
    Read(destination, 0, count);
    std::size_t offset = count;
    Node* keep = FindByOffset(offset);
    if (keep) {
        CImageInfo& strip = *keep->item;
        const std::size_t rest = strip.BufferSize() - offset;
        std::memmove(strip.Buffer(), strip.Buffer() + offset, rest);
        const int lineBytes = strip.LineBytes();
        strip.SetHeight(lineBytes > 0 ? static_cast<int>(rest / static_cast<std::size_t>(lineBytes))
                                      : 0);
    }
    while (GetHead() && GetHead() != keep) {
        delete GetHead()->item;
        Remove(GetHead());
    }
}

template <typename Field>
bool CImageStripList::AllAgree(Field field) const {
    if (GetCount() < 2) return true;
    const int first = (GetHead()->item->*field)();
    for (Node* node = GetHead()->next; node; node = node->next) {
        if ((node->item->*field)() != first) return false;
    }
    return true;
}

bool CImageStripList::SameWidth() const { return AllAgree(&CImageInfo::Width); }
bool CImageStripList::SameSync() const { return AllAgree(&CImageInfo::Sync); }
bool CImageStripList::SameHeight() const { return AllAgree(&CImageInfo::Height); }
bool CImageStripList::SameBps() const { return AllAgree(&CImageInfo::Bps); }
bool CImageStripList::SameSpp() const { return AllAgree(&CImageInfo::Spp); }
bool CImageStripList::SameRGBOrder() const { return AllAgree(&CImageInfo::RGBOrder); }

CImageInfo* CImageStripList::Join() {
    if (!SameWidth() || !SameSync() || !SameBps() || !SameSpp() || !SameRGBOrder())
        throw kErrSoftware;
    if (IsEmpty()) return nullptr;
    const CImageInfo& first = *GetHead()->item;
    // Every byte of the page is a strip's.
    auto page = std::make_unique<CImageInfo>(first.Width(), first.Sync(),
                                             static_cast<int>(TotalHeight()), first.Bps(),
                                             first.Spp(), first.RGBOrder(), NewBuffer::Unfilled);
    if (page->BufferSize() != TotalBufferSize()) throw kErrSoftware;
    page->SetResolution(first.XResolution(), first.YResolution());
    page->SetInvertedFlag(first.IsInverted());
    Consume(page->Buffer(), page->BufferSize());
    return page.release();
}

}  // namespace vlm
