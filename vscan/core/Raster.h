#pragma once
// Page images: a description and the bytes. A piece from the scanner is one block; a page that a
// stage collects is a list of them, handed over without copying.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <span>
#include <vector>

#include "Buffers.h"

namespace vscan {

/// Pixel order of a colour image: the samples of a pixel together, or each line holding its three
/// planes one after another.
enum class Order : int { Pixel = 0, Line = 1 };

struct ImageInfo {
    int width = 0;   // pixels
    int height = 0;  // lines
    int sync = 0;    // bytes of one line of one plane
    int bps = 0;     // bits per sample
    int spp = 0;     // samples per pixel
    Order order = Order::Pixel;
    int xres = 0;
    int yres = 0;

    int Planes() const { return order == Order::Line ? spp : 1; }
    /// Bytes of one whole image line, all planes.
    std::size_t LineBytes() const { return static_cast<std::size_t>(sync) * Planes(); }
};

namespace rst {

/// An owned buffer of any kind, with the operations every page, table and piece goes through.
class CVlmRaster {
public:
    CVlmRaster() = default;
    CVlmRaster(const CVlmRaster&) = delete;
    CVlmRaster& operator=(const CVlmRaster&) = delete;
    CVlmRaster(CVlmRaster&&) = default;
    CVlmRaster& operator=(CVlmRaster&&) = default;
    virtual ~CVlmRaster() = default;

    /// Switches the buffer's kind, keeping its bytes; a failure keeps the old buffer.
    virtual bool SetType(int type);
    virtual int GetBufferTypeID() const { return m_buffer ? m_buffer->GetBufferTypeID() : 0; }
    virtual void SetBuffer(BufferPtr buffer);
    virtual void TakeBuffer(CVlmRaster& other) { SetBuffer(other.DetachBuffer()); }
    virtual BufferPtr DetachBuffer() { return std::move(m_buffer); }
    virtual bool Seek(std::int64_t offset, int origin) {
        return m_buffer && m_buffer->Seek(offset, origin);
    }
    virtual std::size_t GetRest() const { return m_buffer ? m_buffer->GetRest() : 0; }
    virtual std::size_t Read(void* destination, std::size_t n) {
        return m_buffer ? m_buffer->Read(destination, n) : 0;
    }
    virtual std::size_t Write(const void* source, std::size_t n) {
        return m_buffer ? m_buffer->Write(source, n) : 0;
    }
    virtual std::size_t ReadAndRelease(void* destination, std::size_t n) {
        return m_buffer ? m_buffer->ReadAndRelease(destination, n) : 0;
    }
    /// Sizes the buffer, making one of the current kind (a vector) when there is none.
    virtual bool SetSize(std::size_t n);
    virtual std::size_t GetSize() const { return m_buffer ? m_buffer->GetSize() : 0; }
    /// Hands a buffer to the own buffer's Append (the raster becomes a list when it has none).
    virtual bool AppendBuffer(BufferPtr& buffer);
    /// Appends the other raster's buffer (or takes it over) and deletes the other raster.
    virtual bool AppendRaster(std::unique_ptr<CVlmRaster>& other);
    virtual bool AppendRasterBuffer(CVlmRaster& other) {
        BufferPtr detached = other.DetachBuffer();
        return AppendBuffer(detached);
    }
    /// Moves the first block of this raster's list into an empty other raster.
    virtual bool TakeFirstBlock(CVlmRaster& other);
    virtual BufferPtr* BufferSlot() { return &m_buffer; }
    /// The bytes in one piece of memory; a file buffer is read into memory first.
    virtual std::uint8_t* GetBuffer();
    const std::uint8_t* GetBuffer() const;

    /// Pins the kind: SetType refuses others and SetBuffer ignores a buffer of another kind.
    void FixType(int type);
    const CVlmBufferBase* Buffer() const { return m_buffer.get(); }

protected:
    BufferPtr m_buffer;
    bool m_fixedType = false;
};

}  // namespace rst

/// Pieces above this many bytes, or pieces joining a page above it, go to temporary files.
constexpr std::size_t kSpillThreshold = 0x4000000;

/// A page image: its description and its bytes.
class CVlmImageRaster : public rst::CVlmRaster {
public:
    CVlmImageRaster() = default;
    CVlmImageRaster(CVlmImageRaster&&) = default;
    CVlmImageRaster& operator=(CVlmImageRaster&&) = default;

    /// What a fresh image's bytes hold: zeros, or whatever the memory held, for a caller that
    /// writes every byte of every line.
    enum class Fill { Zeros, Overwritten };
    /// A fresh image of `info.height` lines in one block, zeroed unless told; traced as the library
    /// traces it either way.
    bool CreateImageEx(const ImageInfo& info, Fill fill = Fill::Zeros);
    /// The same for a caller that writes every byte of every line: the bytes are not zeroed.
    bool CreateImageForOverwrite(const ImageInfo& info);
    const ImageInfo& Info() const { return m_info; }
    ImageInfo& Info() { return m_info; }
    int GetWidth() const { return m_info.width; }
    int GetHeight() const { return m_info.height; }
    int GetBps() const { return m_info.bps; }
    int GetSpp() const { return m_info.spp; }

    /// Sizing to 0 also clears the description.
    bool SetSize(std::size_t n) override;
    /// Sizes the bytes to the description's lines.
    bool Resize();
    bool Empty() const { return GetSize() == 0; }
    /// Empties the image and clears its description.
    virtual void Clear();
    using rst::CVlmRaster::GetBuffer;
    std::uint8_t* Line(int y) { return GetBuffer() + y * m_info.LineBytes(); }
    const std::uint8_t* Line(int y) const { return GetBuffer() + y * m_info.LineBytes(); }
    /// Blocks of a list buffer (1 for any other kind that holds bytes).
    std::size_t BlockCount() const;

    /// Appends a piece: its lines join this page and its buffer becomes a block of this one's
    /// list, in a temporary file once either side is above the spill threshold. The piece is
    /// left empty.
    bool PutContent(CVlmImageRaster& piece);
    /// Copies bytes and description into this image, as one block.
    bool CopyFrom(const CVlmImageRaster& other);
    /// Keeps `count` lines from line `first`.
    bool CropLines(int first, int count);
    /// Keeps `width` pixels from column `start` on every line and plane (8 or 16 bits per sample).
    bool CropColumns(int start, int width);
    /// Blocks that lie in temporary files, and those files.
    std::size_t SpilledBlocks() const;
    std::vector<std::string> SpillPaths() const;

private:
    bool SizeForOverwrite();

    ImageInfo m_info;
};

/// The destination takes the source's description and bytes; the source is left empty.
void MoveTo(CVlmImageRaster& source, CVlmImageRaster& destination);
/// A whole copy into one block, with a trace of the step that failed.
bool Copy(CVlmImageRaster& destination, CVlmImageRaster& source);
/// Moves the page's first block, with its lines, into an empty piece.
bool TakeFirstPiece(CVlmImageRaster& page, CVlmImageRaster& piece);
/// Inverts every byte of the image; false when its bytes cannot be had in one piece.
bool InvertAll(CVlmImageRaster& raster);

/// An image that a stage collects for the driver, with a flag for a whole image received.
class CVlmStoreImage : public CVlmImageRaster {
public:
    CVlmStoreImage() { SetType(rst::LISTBUFFER); }
    /// Consuming read: what was read is dropped from the list.
    std::size_t Read(void* destination, std::size_t n) override {
        return ReadAndRelease(destination, n);
    }
    void Clear() override {
        CVlmImageRaster::Clear();
        m_complete = false;
    }
    bool m_complete = false;
};

}  // namespace vscan
