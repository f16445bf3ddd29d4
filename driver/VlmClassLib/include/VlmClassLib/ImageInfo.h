#pragma once
// An image held on the host: the record that describes it and the pixel buffer, owned or borrowed.
// Layout: line bytes = sync x spp in line order, else sync; the leftmost pixel of a 1-bit line is
// bit 0x80 of its first byte; "inverted" means the buffer holds the photometric inverse of the
// normal form (normal: 0 is black). Errors are thrown as driver error codes (int).

#include "VlmClassLib/ImageRecord.h"

#include <cstddef>
#include <cstdint>

namespace vlm {

constexpr int kErrSoftware = -4433;
constexpr int kErrNoMemory = -4500;

struct ImageRect {
    std::int32_t x, y, width, height;
};

/// What a new buffer holds: zeros, as fresh pages of the system do, or whatever its memory held
/// before, for a caller that writes every byte of the image before anything reads it (the spare
/// line after the image is zeros either way).
enum class NewBuffer { Zeros, Unfilled };

class CImageInfo {
public:
    CImageInfo();
    /// Borrows `record`; its buffer size becomes line bytes x height.
    explicit CImageInfo(IMGINFO* record);
    /// A view of `other`'s buffer: an own copy of its record, and its inverted flag.
    explicit CImageInfo(const CImageInfo& other);
    CImageInfo(int width, int height, int bps, int spp, int rgbOrder);
    CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
               NewBuffer contents = NewBuffer::Zeros);
    /// Describes a buffer of somebody else's; sync 0 is computed as for the five-value form.
    CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
               std::uint8_t* buffer, std::uint32_t bufferSize);
    CImageInfo(int width, int sync, int height, int bps, int spp, int rgbOrder,
               std::uint8_t* buffer, std::uint32_t bufferSize, bool ownsBuffer, bool pagedBuffer);
    /// A copy in a buffer of its own of the data described by the thirteen values of a record.
    CImageInfo(std::uint32_t size, const std::uint8_t* buffer, std::uint32_t x, std::uint32_t y,
               std::uint32_t width, std::uint32_t height, std::uint32_t sync,
               std::uint32_t bufferSize, std::uint32_t bps, std::uint32_t spp,
               std::uint32_t rgbOrder, std::uint32_t xResolution, std::uint32_t yResolution);
    CImageInfo& operator=(const CImageInfo&) = delete;
    virtual ~CImageInfo();

    virtual std::uint8_t* AllocateMemory(std::size_t bytes, NewBuffer contents = NewBuffer::Zeros);
    virtual void FreeBuffer();
    virtual std::uint8_t* AttachBuffer(std::uint8_t* buffer);
    virtual std::uint8_t* DetachBuffer();
    virtual std::uint8_t* SetBuffer(std::uint8_t* buffer);
    virtual int SetWidth(int width);
    virtual int SetHeight(int height);
    virtual int SetSync(int sync);
    virtual int SetBps(int bps);
    virtual void SetBufferSize(std::uint32_t bytes);
    virtual void SetRGBOrder(int order);
    virtual void SetResolution(int x, int y);

    void AllocateBuffer(int width, int sync, int height, int bps, int spp, int rgbOrder,
                        NewBuffer contents = NewBuffer::Zeros);
    /// Same format and resolution and inverted flag, a buffer of its own holding what `contents`
    /// says (the image is not copied).
    CImageInfo* CreateSameFormat(NewBuffer contents = NewBuffer::Zeros) const;
    CImageInfo* Duplicate() const;
    bool IsEqual(const CImageInfo& other) const;
    bool IsDifferent(const CImageInfo& other) const { return !IsEqual(other); }

    // Accessors of the record.
    std::uint8_t* Buffer() const;
    std::uint8_t* Data() const { return Buffer(); }
    std::uint32_t BufferSize() const;
    std::uint32_t DataSize() const { return BufferSize(); }
    int X() const;
    int Y() const;
    int Width() const;
    int Height() const;
    int Sync() const;
    int Bps() const;
    int Spp() const;
    int RGBOrder() const;
    int XResolution() const;
    int YResolution() const;
    int Resolution() const { return XResolution(); }
    int LineBytes() const;
    int BitsPerPixel() const;
    /// buffer + y x line bytes + x x bps / 8 (the samples per pixel are not counted).
    std::uint8_t* PixelAddress(int x, int y) const;
    bool IsInverted() const { return m_inverted != 0; }
    ImageRect GetRect() const;
    void CopyInfo(IMGINFO* out) const;
    IMGINFO* GetInfo() const { return m_record; }
    bool OwnsBuffer() const { return m_ownsBuffer; }
    bool IsPagedBuffer() const { return m_pagedBuffer; }

    // Photometric sense.
    void InvertBuffer();
    int SetInvert(int want);
    int SetNormal(int want);

    // Filling.
    /// `count` pixels of column x from line y down: a 1-bit pixel is set whatever the value, an
    /// 8-bit grey one takes its low byte, a colour one its bytes 16-23, 8-15 and 0-7. Another
    /// layout of 1 or 8 bits a sample shows the "No Code Here" box; other depths are left alone.
    void FillColumn(int x, int y, int count, std::uint32_t value);

    // Line layout.
    void PackLines(int x);
    void SetLineAlignment(int n, int x);

    // Cutting.
    void CropLeft(int n);
    void CropLeftRight(int left, int right);
    void Shift(int n);
    void DeleteLines(int first, int count);
    void SetWindow(int x, int y, int width, int height);
    void CropCenter(double fraction);

    // Flipping.
    bool FlipVertical();
    bool Mirror();

    // Single pixels and runs (0 or nothing outside the image).
    int GetBit(int x, int y) const;
    void SetBit(int x, int y, int value);
    int GetByte(int x, int y) const;
    void SetByte(int x, int y, int value);
    int GetWord(int x, int y) const;
    void SetWord(int x, int y, int value);
    /// Copies line y (sync bytes; the three plane lines in line order) to `out`; answers the bytes.
    std::size_t GetLine(int y, std::uint8_t* out) const;
    /// Copies column x of an 8- or 16-bit grey image top to bottom; answers the bytes.
    std::size_t GetColumn(int x, std::uint8_t* out) const;
    /// Successive lines of a rectangle (clipped) of whole bytes into `out`; answers the bytes.
    std::size_t CopyRect(const ImageRect& rect, std::uint8_t* out) const;
    /// Mean of an 8-bit grey rectangle clipped to the image; an empty one shows a box "Error".
    int Mean(const ImageRect& rect) const;
    void FillRow(int x, int y, int count, std::uint32_t value);
    /// The bytes between width and sync of every 8-bit line-order line.
    void FillRight(std::uint8_t value);
    void FillRect(const ImageRect& rect, std::uint32_t value);
    void FillFrame(const ImageRect& rect, std::uint32_t value);
    /// Another image of the same bps and spp at (x, y), clipped. 1-bit only at x = 0, colour only
    /// in line order.
    bool Paste(const CImageInfo& other, int x, int y);
    /// 90, 180 or 270 degrees clockwise into a new image; null for other angles and layouts.
    CImageInfo* Rotate(int degrees) const;

    // Image files.
    bool WriteBitmapFile(const char* path) const;
    bool WriteTiffFile(const char* path) const;
    static CImageInfo* ReadBitmapFile(const char* path, bool bitonal);
    static CImageInfo* ReadBitmapMemory(const std::uint8_t* bytes, std::size_t length,
                                        bool bitonal);

    /// Takes `buffer` (from the page allocator when `paged`) as the object's own, replacing the old
    /// one.
    void TakeBuffer(std::uint8_t* buffer, bool paged);
    void SetInvertedFlag(bool inverted) { m_inverted = inverted ? 1 : 0; }

private:
    void ResetFlags();
    IMGINFO& Record() const;
    IMGINFO& EnsureRecord();
    int Planes() const;

    IMGINFO* m_record = nullptr;
    bool m_ownsRecord = false;
    bool m_ownsBuffer = false;
    bool m_pagedBuffer = false;
    std::int32_t m_inverted = 0;
};

/// sync of a new line: bits padded to 32, in bytes.
int PaddedSync(int width, int bps, int samples);

}  // namespace vlm
