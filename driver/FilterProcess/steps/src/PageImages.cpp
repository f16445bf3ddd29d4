// Images of raw page data, the reorder of interleaved sensor halves, the maker's folder and the
// blank JPEG page.

#include "FilterProcess/PageImages.h"

#include "FilterProcess/FilterProcess.h"
#include "FilterProcess/JpegMarkers.h"
#include "FilterProcess/JpegPage.h"
#include "FilterProcess/Packing.h"
#include "FilterProcess/Samples.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageRecord.h"
#include "sdk/Messages.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vlm::filter {
namespace {

// Builds images from bytes held in a message or a large buffer, and builds a message from an
// encoded blank page. CreateImageInfoFromPage picks the route by compression: JPEG data is read
// into memory and decoded by ThawJpegPage, while raw data goes through CreateImageInfoFromBuffer.
// The caller owns each returned object. Failure shows in two ways, a null result or a thrown code,
// so callers have to handle both.
constexpr int kErrBufferRead = -4546;

}  // namespace

// Gives null for a missing or empty message. PeekData reports how many bytes still await their
// complement.
CImageInfo* CreateImageInfoFromMsg(sdk::SDKMsgDataBaseC* message, const FLTPARAM& page, bool normal,
                                   ImageRoom* room) {
    if (!message || message->GetSize() < 1) return nullptr;
    std::int32_t owed = 0;
    const std::uint8_t* data = message->PeekData(owed);
    // A complement owed to only some of the bytes is made first; one owed to all goes into the
    // copy.
    if (owed > 0 && owed < message->GetSize()) {
        data = message->GetData();
        owed = 0;
    }
    const RawBytes bytes{data, static_cast<std::uint32_t>(message->GetSize()), owed > 0};
    return CreateImageInfoFromBytes(bytes, page, normal, room);
}

// A failed allocation gives null, but an exception from the buffer passes through, with the image
// freed on the way. If the buffer holds less than the image, the remaining bytes are not written
// here.
CImageInfo* CreateImageInfoFromBuffer(CLargeBuffer& buffer, int width, int sync, int height,
                                      int bps, int spp, int order) {
    std::unique_ptr<CImageInfo> image;
    try {
        image = std::make_unique<CImageInfo>(width, sync, height, bps, spp, order);
    } catch (...) {
        return nullptr;
    }
    if (!image->Buffer() && image->BufferSize()) return nullptr;
    if (bps == 1 && spp == 1) image->SetInvertedFlag(true);
    // Never more than the image holds.
    const DWORD n = std::min<DWORD>(buffer.GetSize(), image->BufferSize());
    // Reading starts at the buffer's current position, so it is put back to the beginning first.
    buffer.SetPointer(0, nullptr, FILE_BEGIN);
    buffer.Read(image->Buffer(), n);
    return image.release();
}

CImageInfo* CreateImageInfoFromPage(CLargeBuffer& buffer, const FLTPARAM& page,
                                    FilterProcess& driver) {
    const DWORD n = buffer.GetSize();
    const bool pixels = page.Planar == 1 || page.Planar == 5000;
    // For the two Planar values above, TransferWidthSync already covers a whole line; otherwise it
    // counts one sample plane. A sync of 2560 with 3 samples makes 7680 bytes. The cast keeps the
    // product from overflowing 32 bits.
    const std::int64_t lineBytes =
        pixels ? page.TransferWidthSync
               : static_cast<std::int64_t>(page.TransferWidthSync) * page.SamplesPerPixel;
    // Guards the division that derives the raw line count; the check applies to JPEG pages as
    // well.
    if (lineBytes <= 0) QX_FILTER_THROW(kErrSoftware);
    std::unique_ptr<CImageInfo> image;
    if (page.Comp == kCompJpeg) {
        std::vector<std::uint8_t> data;
        try {
            data.assign(n, 0);
        } catch (const std::bad_alloc&) {
            QX_FILTER_THROW(kErrNoMemory);
        }
        buffer.SetPointer(0, nullptr, FILE_BEGIN);
        try {
            buffer.Read(data.data(), n);
        } catch (int) {
            // On the JPEG route, whatever code the read threw is replaced by this one.
            QX_FILTER_THROW(kErrBufferRead);
        }
        // The size is set in the bytes in memory, ahead of decoding; nothing is written back to
        // the buffer.
        JpegSetImageSize(data.data(), static_cast<std::int64_t>(data.size()), page.Width,
                         page.Length, true);
        // ThawJpegPage takes a pointer it may write through, so it gets a copy and the caller's
        // page keeps its values.
        FLTPARAM copy = page;
        image.reset(
            driver.ThawJpegPage(data.data(), static_cast<std::uint32_t>(data.size()), &copy));
    } else {
        // The height comes from the data, not from page.Length: 768000 bytes at 7680 per line make
        // 100 lines, and an incomplete last line is dropped.
        image.reset(CreateImageInfoFromBuffer(buffer, page.Width, page.TransferWidthSync,
                                              static_cast<int>(n / lineBytes), page.BitsPerSample,
                                              page.SamplesPerPixel, pixels ? 0 : 1));
    }
    if (!image) return nullptr;
    ApplyBlockResolution(*image, page);
    return image.release();
}

// Returns a Win32 error code and does not throw for a bad kind or a registry failure. A path that
// is too long is cut to fit: a maximum of 10 keeps 9 characters and the terminator. With a null
// buffer or a maximum of 0, nothing is copied.
long GetMakerFolder(char* buffer, std::size_t maximum, int kind) {
    const char* tails[] = {"\\Velmo Electronics\\", "\\Velmo Electronics\\Shared Files\\",
                           "\\Velmo Electronics\\Help\\"};
    if (kind < 0 || kind > 2) return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    LONG r = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                             KEY_READ, &key);
    if (r != ERROR_SUCCESS) return r;
    char folder[MAX_PATH] = {};
    // One byte is held back so that the zeroed array still ends the string when the registry value
    // has no terminator.
    DWORD size = sizeof folder - 1;
    r = ::RegQueryValueExA(key, "ProgramFilesDir", nullptr, nullptr,
                           reinterpret_cast<BYTE*>(folder), &size);
    ::RegCloseKey(key);
    if (r != ERROR_SUCCESS) return r;
    const std::string path = std::string(folder) + tails[kind];
    if (buffer && maximum) {
        const std::size_t n = std::min(maximum - 1, path.size());
        std::memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return ERROR_SUCCESS;
}

// 8-bit data is reordered in place and keeps its pointer; 16-bit data is reordered in a duplicate
// and the original is freed. Other depths come back unchanged.
CImageInfo* FilterProcess::ReorderInterleavedHalves(CImageInfo* image, FLTPARAM* page) {
    if (!image || !(page->ScannerState & kStateInterleaved)) return image;
    if (image->Bps() == 8) {
        if (!SplitEvenOdd8(image->Buffer(), image->LineBytes(),
                           static_cast<int>(image->BufferSize() / std::max(image->LineBytes(), 1))))
            QX_FILTER_THROW(kErrNoMemory);
        return image;
    }
    if (image->Bps() != 16) return image;
    std::unique_ptr<CImageInfo> source(image);
    std::unique_ptr<CImageInfo> reordered(source->Duplicate());
    if (!reordered || !reordered->Buffer()) QX_FILTER_THROW(kErrNoMemory);
    // LineBytes counts bytes while the 16-bit split counts samples, so 5100 bytes are 2550
    // samples.
    const int samples = reordered->LineBytes() / 2;
    SplitEvenOdd16(reinterpret_cast<std::uint16_t*>(reordered->Buffer()), samples,
                   static_cast<int>(reordered->BufferSize() / std::max(reordered->LineBytes(), 1)));
    DriverLogF("delete pImg 0x%08x",
               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(source.get())));
    source.reset();
    // The width is narrowed only after the reorder, which needs the full line; 0 leaves it alone.
    if (page->ImageSensorValidWidth != 0) reordered->SetWidth(page->ImageSensorValidWidth);
    return reordered.release();
}

sdk::SDKMsgDataBaseC* FilterProcess::CreateBlankJpegData(int width, int length, int bps, int spp) {
    CJpegBlankEncoder encoder(width, length, bps, spp);
    CImageInfo& image = encoder.Image();
    // 0xFF, 0x00 pairs while more than two bytes remain; the last one or two stay as made.
    std::uint8_t* data = image.Buffer();
    const std::uint32_t size = image.BufferSize();
    // The size test comes first because size - 2 is unsigned and would wrap for sizes below 2.
    // With 10 bytes, i runs 0, 2, 4, 6 and bytes 8 and 9 stay; with 9 bytes, only byte 8 stays.
    for (std::uint32_t i = 0; size > 2 && i < size - 2; i += 2) {
        data[i] = 0xFF;
        data[i + 1] = 0x00;
    }
    std::size_t templateSize = 0;
    const std::uint8_t* stream = JpegSubstituteStream(&templateSize);
    encoder.Feed(stream, static_cast<std::uint32_t>(templateSize));
    CLargeBuffer& output = encoder.GetOutput();
    // The message is sized from the encoder's finished output, so it is created after Feed.
    std::unique_ptr<sdk::SDKMsgDataBaseC> message(
        CreateDataMessage(static_cast<std::int32_t>(output.GetSize())));
    if (!message) QX_FILTER_THROW(kErrNoMemory);
    output.SetPointer(0, nullptr, FILE_BEGIN);
    output.Read(message->GetData(), output.GetSize());
    return message.release();
}

}  // namespace vlm::filter
