// What the re-read of a kept sheet needs of the filter pipeline: the page block of the re-read,
// the fixed image dumps, and the resize through the platform's bitmaps.

#include "FilterProcess/FilterProcess.h"

#include "FilterProcess/Packing.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"
#include "common/ScopeGuard.h"
#include "common/UniqueHandle.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace vlm::filter {

void PrepareRereadPage(FLTPARAM& page, const DefaultParamBlock& reread, bool final) {
    DefaultParamBlock block = reread;
    const std::int32_t bits = block.At(kRequestBitsPerSample);
    const std::int32_t samples = block.At(kRequestSamplesPerPixel);
    page.XRes = {block.At(kRequestXResolution), 1};
    page.YRes = {block.At(kRequestYResolution), 1};
    page.ScanPageWidth = page.TrueWidth = page.ImageSensorValidWidth = page.AddScaleWidth =
        page.Width;
    page.ScanPageLength = page.TrueLength = page.AddScaleLength = page.Length;
    page.XPosition = page.YPosition = 0;
    page.TransferWidthSync = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(page.Width) * page.BitsPerSample * page.SamplesPerPixel + 7) /
        8);
    page.TrueBitsPerSample = bits;
    page.TrueSamplesPerPixel = samples;
    // A request that leaves the levels open gets the middle ones.
    if (block.At(kRequestBrightness) == -1) page.Brightness = 128;
    const std::int32_t contrast = block.At(kRequestContrast);
    page.Contrast = contrast == -1 ? 4 : contrast;
    if (final && page.TrueBitsPerSample == 1) page.Photo = 0;
    page.ScannerState &= ~std::uint32_t{kStateDeskew | kStateAutoSize};
    page.ScannerState2 &= ~std::uint32_t{kState2DeleteHole};
    page.CropDetect = 0;
}

CImageInfo* FilterProcess::ImageFromRawPage(const std::uint8_t* data, std::uint32_t size,
                                            FLTPARAM* page) {
    constexpr std::uint32_t kHeader = 10;
    if (!data || size < 2) QX_FILTER_THROW(kErrSoftware);
    if (data[0] == 0xFF && data[1] == 0xFF) {
        // The header, then the first line at its offset: both inside the data, in that order.
        if (size < kHeader) QX_FILTER_THROW(kErrSoftware);
        std::uint32_t offset = 0;
        std::memcpy(&offset, data + 6, sizeof offset);
        if (offset < kHeader || offset > size) QX_FILTER_THROW(kErrSoftware);
        page->Comp = kCompNone;
        CImageInfo* image = CreateImageInfoFromBytes(data + offset, size - offset, *page);
        if (!image) QX_FILTER_THROW(kErrNoMemory);
        return image;
    }
    page->Comp = kCompJpeg;
    CImageInfo* image = nullptr;
    try {
        image = ThawJpegPage(data, size, page);
    } catch (int code) {
        DriverLogF("KeptPages.cpp(%d) : throw %d", __LINE__, code);
        QX_FILTER_THROW(kErrNoMemory);
    }
    if (image->XResolution() == 0 || image->YResolution() == 0)
        image->SetResolution(page->XRes.ToLong(), page->YRes.ToLong());
    return image;
}

void FilterProcess::DumpFixedImage(const char* name, const CImageInfo* image) {
    if (!image || !IsWriteImageOn()) return;
    const std::string path = GetTempFolder() + name;
    ::DeleteFileA(path.c_str());
    image->WriteBitmapFile(path.c_str());
}

namespace {

// A device-independent bitmap of the image, rows bottom-up; false for a depth it has no form for.
struct Dib {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

bool Describe(const CImageInfo& image, Dib& dib, std::size_t& rowBytes) {
    const int bits = image.Bps() * image.Spp();
    if (bits != 1 && bits != 8 && bits != 24) return false;
    std::memset(&dib, 0, sizeof dib);
    rowBytes = (static_cast<std::size_t>(image.Width()) * bits + 7) / 8;
    rowBytes = (rowBytes + 3) / 4 * 4;
    dib.header.biSize = sizeof(BITMAPINFOHEADER);
    dib.header.biWidth = image.Width();
    dib.header.biHeight = image.Height();
    dib.header.biPlanes = 1;
    dib.header.biBitCount = static_cast<WORD>(bits);
    dib.header.biCompression = BI_RGB;
    dib.header.biSizeImage =
        static_cast<DWORD>(rowBytes * static_cast<std::size_t>(image.Height()));
    dib.header.biXPelsPerMeter = image.XResolution() * 10000 / 254;
    dib.header.biYPelsPerMeter = image.YResolution() * 10000 / 254;
    if (bits == 1) {
        const BYTE first = image.IsInverted() ? 0xFF : 0x00;
        dib.colours[0] = {first, first, first, 0};
        dib.colours[1] = {static_cast<BYTE>(~first), static_cast<BYTE>(~first),
                          static_cast<BYTE>(~first), 0};
        dib.header.biClrUsed = 2;
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i)
            dib.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        dib.header.biClrUsed = 256;
    }
    return true;
}

/// The image's lines as the bitmap's rows, bottom-up, each `rowBytes` long.
std::vector<std::uint8_t> BottomUpRows(const CImageInfo& image, std::size_t rowBytes) {
    const auto height = static_cast<std::size_t>(image.Height());
    std::vector<std::uint8_t> rows(rowBytes * height);
    const std::size_t line = static_cast<std::size_t>(image.LineBytes());
    const std::size_t copy = std::min(rowBytes, line);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(&rows[rowBytes * (height - 1 - y)], image.Buffer() + y * line, copy);
    return rows;
}

/// Bottom-up rows back into the image's lines; grey from the green sample of 24-bit rows.
void StoreBottomUpRows(CImageInfo& image, const std::vector<std::uint8_t>& rows,
                       std::size_t rowBytes, bool greyFromColour) {
    const auto height = static_cast<std::size_t>(image.Height());
    const std::size_t line = static_cast<std::size_t>(image.LineBytes());
    const std::size_t take = std::min(rowBytes, line);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* out = image.Buffer() + y * line;
        const std::uint8_t* row = &rows[rowBytes * (height - 1 - y)];
        if (greyFromColour) {
            for (int x = 0; x < image.Width(); ++x) out[x] = row[3 * x + 1];
        } else {
            std::memcpy(out, row, take);
        }
    }
}

/// A 1-bit image is inverted unless the palette GDI answered is black, then white.
void TakePolarity(CImageInfo& image, const Dib& dib) {
    const RGBQUAD& c0 = dib.colours[0];
    const RGBQUAD& c1 = dib.colours[1];
    const bool normal = c0.rgbRed == 0 && c0.rgbGreen == 0 && c0.rgbBlue == 0 &&
                        c1.rgbRed == 0xFF && c1.rgbGreen == 0xFF && c1.rgbBlue == 0xFF;
    image.SetInvertedFlag(!normal);
}

/// A GDI object selected into a device context until the scope ends or `Undo`.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(::SelectObject(dc, object)) {}
    ~Selection() { Undo(); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    void Undo() {
        if (m_old) ::SelectObject(m_dc, std::exchange(m_old, nullptr));
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

/// Draws the source rows stretched into a bitmap of the target's size and reads its rows back
/// in the target's form; false when GDI fails on the way.
bool StretchRows(const CImageInfo& source, Dib& from, const std::vector<std::uint8_t>& rows,
                 const CImageInfo& target, Dib& to, std::vector<std::uint8_t>& back,
                 unsigned long rop, int mode) {
    HDC screen = ::GetDC(nullptr);
    const auto release = qx::ScopeExit([screen] { ::ReleaseDC(nullptr, screen); });
    qx::UniqueDc sourceDc(::CreateCompatibleDC(screen)), targetDc(::CreateCompatibleDC(screen));
    qx::UniqueGdiObject sourceBitmap(
        ::CreateCompatibleBitmap(screen, source.Width(), source.Height()));
    qx::UniqueGdiObject targetBitmap(
        ::CreateCompatibleBitmap(screen, target.Width(), target.Height()));
    if (!sourceDc || !targetDc || !sourceBitmap || !targetBitmap) return false;
    Selection sourceSelected(sourceDc.Get(), sourceBitmap.Get());
    Selection targetSelected(targetDc.Get(), targetBitmap.Get());
    if (::SetDIBitsToDevice(sourceDc.Get(), 0, 0, source.Width(), source.Height(), 0, 0, 0,
                            source.Height(), rows.data(), reinterpret_cast<BITMAPINFO*>(&from),
                            DIB_RGB_COLORS) == 0)
        return false;
    ::SetStretchBltMode(targetDc.Get(), mode);
    if (!::StretchBlt(targetDc.Get(), 0, 0, target.Width(), target.Height(), sourceDc.Get(), 0, 0,
                      source.Width(), source.Height(), rop))
        return false;
    targetSelected.Undo();  // GetDIBits reads a bitmap that no device context holds
    return ::GetDIBits(targetDc.Get(), static_cast<HBITMAP>(targetBitmap.Get()), 0,
                       static_cast<UINT>(target.Height()), back.data(),
                       reinterpret_cast<BITMAPINFO*>(&to), DIB_RGB_COLORS) != 0;
}

}  // namespace

bool StretchImageGdi(CImageInfo& destination, const CImageInfo& source, unsigned long rop,
                     int mode) {
    Dib from{}, to{};
    std::size_t fromRow = 0, toRow = 0;
    if (!Describe(source, from, fromRow) || !Describe(destination, to, toRow)) throw kErrSoftware;
    const std::vector<std::uint8_t> rows = BottomUpRows(source, fromRow);
    // Grey comes back through 24-bit rows: an 8-bit read-back would answer in the system's
    // palette, not in grey levels.
    const int bits = destination.Bps() * destination.Spp();
    const bool grey = bits == 8;
    if (grey) {
        to.header.biBitCount = 24;
        to.header.biClrUsed = 0;
        toRow = (static_cast<std::size_t>(destination.Width()) * 3 + 3) / 4 * 4;
    }
    std::vector<std::uint8_t> back(toRow * static_cast<std::size_t>(destination.Height()));
    if (!StretchRows(source, from, rows, destination, to, back, rop, mode)) return false;
    StoreBottomUpRows(destination, back, toRow, grey);
    if (bits == 1) TakePolarity(destination, to);
    return true;
}

}  // namespace vlm::filter
