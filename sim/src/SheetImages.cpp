// Sheet pictures on Windows: image files through WIC, in whatever pixel format they hold, the drawn
// samples, the core's patterns. Each face is decoded or drawn once per process and kept.

#include <wincodec.h>
#include <wrl/client.h>

#include <new>
#include <vector>

#include "SharedDevice.h"
#include "common/ScopeGuard.h"
#include "simcore/DecodedPixels.h"

namespace sim {

namespace {

using Microsoft::WRL::ComPtr;

// A larger picture is refused, not decoded.
constexpr UINT kMostPictureWidth = 20000;
constexpr UINT kMostPictureHeight = 40000;
// Used for a file face that states no resolution; the one stored in the image file is not read.
constexpr int kDefaultSheetDpi = 300;

std::wstring Wide(const char* utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    return out;
}

/// The decoder's pixel formats that are taken as they come, with their layout in the rows.
struct KnownFormat {
    const GUID* format;
    simcore::PixelLayout layout;
    int bitsPerPixel;
};
// The 32-bit BGRA entry has to stay: ReadFrame looks it up after a conversion and uses the result
// without a null check.
constexpr KnownFormat kKnownFormats[] = {
    {&GUID_WICPixelFormatBlackWhite, simcore::PixelLayout::Gray, 1},
    {&GUID_WICPixelFormat2bppGray, simcore::PixelLayout::Gray, 2},
    {&GUID_WICPixelFormat4bppGray, simcore::PixelLayout::Gray, 4},
    {&GUID_WICPixelFormat8bppGray, simcore::PixelLayout::Gray, 8},
    {&GUID_WICPixelFormat1bppIndexed, simcore::PixelLayout::Indexed, 1},
    {&GUID_WICPixelFormat2bppIndexed, simcore::PixelLayout::Indexed, 2},
    {&GUID_WICPixelFormat4bppIndexed, simcore::PixelLayout::Indexed, 4},
    {&GUID_WICPixelFormat8bppIndexed, simcore::PixelLayout::Indexed, 8},
    {&GUID_WICPixelFormat24bppBGR, simcore::PixelLayout::Bgr, 24},
    {&GUID_WICPixelFormat24bppRGB, simcore::PixelLayout::Rgb, 24},
    {&GUID_WICPixelFormat32bppBGR, simcore::PixelLayout::Bgrx, 32},
    {&GUID_WICPixelFormat32bppBGRA, simcore::PixelLayout::Bgra, 32},
};

const KnownFormat* FindFormat(const WICPixelFormatGUID& format) {
    for (const KnownFormat& known : kKnownFormats)
        if (*known.format == format) return &known;
    return nullptr;
}

/// The picture of a frame as RGB. A pixel format of the list above is read as it comes; any
/// other (16-bit grey, 48-bit colour, CMYK, premultiplied alpha...) is first converted by the
/// imaging component to 32-bit BGRA, the one target that it reaches from every format it reads.
bool ReadFrame(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame,
               simcore::FaceImage& image) {
    UINT width = 0, height = 0;
    // The size is checked before any memory is reserved for the pixels, so a file that claims a
    // huge picture costs nothing.
    if (FAILED(frame.GetSize(&width, &height)) || width == 0 || height == 0 ||
        width > kMostPictureWidth || height > kMostPictureHeight)
        return false;
    WICPixelFormatGUID format{};
    if (FAILED(frame.GetPixelFormat(&format))) return false;
    ComPtr<IWICBitmapSource> source(&frame);
    const KnownFormat* known = FindFormat(format);
    if (!known) {
        ComPtr<IWICBitmapSource> converted;
        if (FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, &frame, &converted)))
            return false;
        source = converted;
        known = FindFormat(GUID_WICPixelFormat32bppBGRA);
    }
    std::vector<std::uint32_t> colours;
    // Rows of an indexed picture hold palette positions, not colours, so the palette has to be
    // fetched as well; one without entries is refused.
    if (known->layout == simcore::PixelLayout::Indexed) {
        ComPtr<IWICPalette> palette;
        UINT count = 0;
        if (FAILED(factory.CreatePalette(&palette)) || FAILED(frame.CopyPalette(palette.Get())) ||
            FAILED(palette->GetColorCount(&count)) || count == 0)
            return false;
        colours.resize(count);
        if (FAILED(palette->GetColors(count, colours.data(), &count))) return false;
        // GetColors writes the number of colours it delivered back into count, so entries that
        // were not filled are cut off.
        colours.resize(count);
    }
    simcore::DecodedPixels pixels;
    pixels.width = static_cast<int>(width);
    pixels.height = static_cast<int>(height);
    pixels.layout = known->layout;
    pixels.bitsPerPixel = known->bitsPerPixel;
    // Rows in 4-byte units, as the imaging component's own bitmaps lay them.
    pixels.stride = (static_cast<std::size_t>(width) * known->bitsPerPixel + 31) / 32 * 4;
    // A 1-bit row of 1001 pixels has (1001 + 31) / 32 = 32 units, so 128 bytes. At the size limits
    // with 32 bits per pixel the rows take 80,000 * 40,000 = 3.2 billion bytes, which still fits
    // the UINT that CopyPixels takes.
    std::vector<std::uint8_t> rows(pixels.stride * height);
    if (FAILED(source->CopyPixels(nullptr, static_cast<UINT>(pixels.stride),
                                  static_cast<UINT>(rows.size()), rows.data())))
        return false;
    pixels.rows = rows;
    pixels.colours = colours;
    image.width = pixels.width;
    image.height = pixels.height;
    return simcore::ToFaceRgb(pixels, image.rgb);
}

/// Decodes the first frame of an image file into the face's RGB picture.
std::shared_ptr<const simcore::FaceImage> DecodeFile(const simcore::FaceSpec& face,
                                                     std::string& error) {
    // This fails when the thread already runs COM in another mode. COM can be used all the same,
    // so decoding goes on, but that call must not be matched by a CoUninitialize.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Declared before the COM pointers, so it runs after they have been released, on every return
    // path.
    auto uninit = qx::ScopeExit([&] {
        if (SUCCEEDED(init)) ::CoUninitialize();
    });
    const std::wstring path = Wide(face.path);
    const std::string name = face.path;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory)))) {
        error = "no image codecs available to read " + name;
        return nullptr;
    }
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder))) {
        error = "cannot read the image " + name;
        return nullptr;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    auto image = std::make_shared<simcore::FaceImage>();
    image->dpi = face.dpi > 0 ? face.dpi : kDefaultSheetDpi;
    // The row buffer, the palette and the RGB picture all depend on the file's size. Running out
    // of memory becomes an error text here instead of an exception that leaves through the device.
    try {
        if (FAILED(decoder->GetFrame(0, &frame)) ||
            !ReadFrame(*factory.Get(), *frame.Get(), *image)) {
            error = "cannot decode the image " + name;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        error = "the image " + name + " is too large";
        return nullptr;
    }
    return image;
}

// Finds or makes the picture of a face and keeps the latest ones. The cache has no lock of its
// own: SharedDevice holds m_local whenever it calls Face or lets a Device use this source.
class PlatformSheets : public simcore::SheetSource {
public:
    std::shared_ptr<const simcore::FaceImage> Face(const simcore::FaceSpec& face,
                                                   std::string& error) override {
        // Null without an error text means that the face has no picture. A caller that wants to
        // know about a failure has to look at `error`, as CheckFace does.
        if (face.kind == simcore::FaceKind::Empty) return nullptr;
        for (const auto& entry : m_cache) {
            if (simcore::SameFace(entry.description, face)) return entry.image;
        }
        std::shared_ptr<const simcore::FaceImage> image;
        switch (face.kind) {
        case simcore::FaceKind::File:
            image = DecodeFile(face, error);
            break;
        case simcore::FaceKind::Sample:
            // The id is cast unchecked; DrawSample answers null for a number it does not know.
            image = DrawSample(static_cast<simcore::SampleId>(face.id));
            if (!image) error = "no such sample sheet";
            break;
        default:
            image = m_patterns.Face(face, error);
            break;
        }
        // Failures are not kept, so a file that could not be read is tried again the next time. A
        // file that was read is not looked at again while its entry lasts, even if it changes on
        // disk.
        if (image) {
            // Drops the entry added first, however recently it was used. Whoever still holds its
            // picture keeps it alive through the shared pointer.
            if (m_cache.size() >= 16) m_cache.erase(m_cache.begin());
            m_cache.push_back({face, image});
        }
        return image;
    }

private:
    struct Entry {
        simcore::FaceSpec description;
        std::shared_ptr<const simcore::FaceImage> image;
    };
    std::vector<Entry> m_cache;
    simcore::PatternSource m_patterns;
};

}  // namespace

std::unique_ptr<simcore::SheetSource> MakePlatformSheets() {
    return std::make_unique<PlatformSheets>();
}

}  // namespace sim
