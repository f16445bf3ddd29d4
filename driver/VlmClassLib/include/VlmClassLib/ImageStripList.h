#pragma once
// The strips of one page, in page order: one CImageInfo per band of lines. The list does not delete
// its strips when destroyed; Consume and Join do, and the owner deletes what is left.

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/LinkList.h"

#include <cstddef>
#include <cstdint>

namespace vlm {

class CImageStripList : public CLinkList<CImageInfo> {
public:
    std::size_t TotalBufferSize() const;
    std::size_t TotalHeight() const;
    /// The strip that holds byte `offset` of the joined data; `offset` becomes relative to it.
    Node* FindByOffset(std::size_t& offset) const;
    std::uint8_t* Read(std::uint8_t* destination, std::size_t offset, std::size_t count) const;
    const std::uint8_t* Write(const std::uint8_t* source, std::size_t offset, std::size_t count);
    /// Reads `count` bytes from the start, then drops what was read: whole strips are deleted, and
    /// a strip read in part keeps its rest at the start of its buffer.
    void Consume(std::uint8_t* destination, std::size_t count);

    bool SameWidth() const;
    bool SameSync() const;
    bool SameHeight() const;
    bool SameBps() const;
    bool SameSpp() const;
    bool SameRGBOrder() const;

    /// One page image of all strips (the caller owns it); the list is empty afterwards. Null for an
    /// empty list; -4433 when the strips disagree in format or their sizes do not add up.
    CImageInfo* Join();

private:
    template <typename Field>
    bool AllAgree(Field field) const;
};

}  // namespace vlm
