// What the re-read of a kept sheet needs of the filter pipeline: the page block of the re-read,
// the fixed image dumps, and the resize through the platform's bitmaps.

#include "FilterProcess/FilterProcess.h"

#include "FilterProcess/Packing.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace vlm::filter {

void PrepareRereadPage(FLTPARAM& page, const DefaultParamBlock& reread, bool final) {
    DefaultParamBlock block = reread;
    const std::int32_t bits = block.At(8), samples = block.At(12);
    page.XRes = {block.At(20), 1};
    page.YRes = {block.At(24), 1};
    page.ScanPageWidth = page.TrueWidth = page.ImageSensorValidWidth = page.AddScaleWidth =
        page.Width;
    page.ScanPageLength = page.TrueLength = page.AddScaleLength = page.Length;
    page.XPosition = page.YPosition = 0;
    page.TransferWidthSync = static_cast<std::int32_t>(
        (static_cast<std::int64_t>(page.Width) * page.BitsPerSample * page.SamplesPerPixel + 7) /
        8);
    page.TrueBitsPerSample = bits;
    page.TrueSamplesPerPixel = samples;
    if (block.At(32) == -1) page.Brightness = 128;
    page.Contrast = block.At(36) == -1 ? 4 : block.At(36);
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

}  // namespace

bool StretchImageGdi(CImageInfo& destination, const CImageInfo& source, unsigned long rop,
                     int mode) {
    Dib from{}, to{};
    std::size_t fromRow = 0, toRow = 0;
    if (!Describe(source, from, fromRow) || !Describe(destination, to, toRow)) throw kErrSoftware;
    std::vector<std::uint8_t> rows(fromRow * static_cast<std::size_t>(source.Height()));
    const std::size_t copy =
        std::min<std::size_t>(fromRow, static_cast<std::size_t>(source.LineBytes()));
    for (int y = 0; y < source.Height(); ++y)
        std::memcpy(&rows[fromRow * static_cast<std::size_t>(source.Height() - 1 - y)],
                    source.Buffer() + static_cast<std::size_t>(y) * source.LineBytes(), copy);
    HDC screen = ::GetDC(nullptr);
    HDC sourceDc = ::CreateCompatibleDC(screen);
    HDC targetDc = ::CreateCompatibleDC(screen);
    HBITMAP sourceBitmap = ::CreateCompatibleBitmap(screen, source.Width(), source.Height());
    HBITMAP targetBitmap =
        ::CreateCompatibleBitmap(screen, destination.Width(), destination.Height());
    bool ok = sourceDc && targetDc && sourceBitmap && targetBitmap;
    HGDIOBJ oldSource = ok ? ::SelectObject(sourceDc, sourceBitmap) : nullptr;
    HGDIOBJ oldTarget = ok ? ::SelectObject(targetDc, targetBitmap) : nullptr;
    ok = ok && ::SetDIBitsToDevice(sourceDc, 0, 0, source.Width(), source.Height(), 0, 0, 0,
                                   source.Height(), rows.data(),
                                   reinterpret_cast<BITMAPINFO*>(&from), DIB_RGB_COLORS) != 0;
    if (ok) {
        ::SetStretchBltMode(targetDc, mode);
        ok = ::StretchBlt(targetDc, 0, 0, destination.Width(), destination.Height(), sourceDc, 0, 0,
                          source.Width(), source.Height(), rop) != 0;
    }
    // Grey comes back through 24-bit rows: an 8-bit read-back would answer in the system's
    // palette, not in grey levels.
    const bool grey = destination.Bps() * destination.Spp() == 8;
    if (grey) {
        to.header.biBitCount = 24;
        to.header.biClrUsed = 0;
        toRow = (static_cast<std::size_t>(destination.Width()) * 3 + 3) / 4 * 4;
    }
    std::vector<std::uint8_t> back(toRow * static_cast<std::size_t>(destination.Height()));
    if (ok) {
        ::SelectObject(targetDc, oldTarget);
        oldTarget = nullptr;
        ok = ::GetDIBits(targetDc, targetBitmap, 0, static_cast<UINT>(destination.Height()),
                         back.data(), reinterpret_cast<BITMAPINFO*>(&to), DIB_RGB_COLORS) != 0;
    }
    if (ok) {
        const std::size_t take =
            std::min<std::size_t>(toRow, static_cast<std::size_t>(destination.LineBytes()));
        for (int y = 0; y < destination.Height(); ++y) {
            std::uint8_t* line =
                destination.Buffer() + static_cast<std::size_t>(y) * destination.LineBytes();
            const std::uint8_t* row =
                &back[toRow * static_cast<std::size_t>(destination.Height() - 1 - y)];
            if (grey) {
                for (int x = 0; x < destination.Width(); ++x) line[x] = row[3 * x + 1];
            } else {
                std::memcpy(line, row, take);
            }
        }
        if (destination.Bps() * destination.Spp() == 1) {
            const RGBQUAD& c0 = to.colours[0];
            const RGBQUAD& c1 = to.colours[1];
            const bool normal = c0.rgbRed == 0 && c0.rgbGreen == 0 && c0.rgbBlue == 0 &&
                                c1.rgbRed == 0xFF && c1.rgbGreen == 0xFF && c1.rgbBlue == 0xFF;
            destination.SetInvertedFlag(!normal);
        }
    }
    if (oldSource) ::SelectObject(sourceDc, oldSource);
    if (oldTarget) ::SelectObject(targetDc, oldTarget);
    if (sourceBitmap) ::DeleteObject(sourceBitmap);
    if (targetBitmap) ::DeleteObject(targetBitmap);
    if (sourceDc) ::DeleteDC(sourceDc);
    if (targetDc) ::DeleteDC(targetDc);
    ::ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace vlm::filter
