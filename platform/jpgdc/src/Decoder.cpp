// VlmJpgDC.dll's decoder object: collects a stream until its end marker, decodes it through
// WIC, reports the page line by line and encodes the page that the callback hands back.

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstring>
#include <new>
#include <vector>

#include "jpgdc/VlmJpgDC.h"

namespace {

using Microsoft::WRL::ComPtr;

/// COM for the calling thread, undone when it was done here.
class ComScope {
public:
    ComScope() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }

private:
    HRESULT m_result;
};

constexpr int kBrokenStream = 2;
constexpr int kNoCodec = 3;
constexpr std::int32_t kModeEncodeAgain = 1;  // JpgDCCallback::mode

/// The first frame of a stream in memory; the stream and its decoder live as long as the frame.
struct OpenedFrame {
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
};

bool OpenFrame(IWICImagingFactory* factory, std::vector<std::uint8_t>& data, OpenedFrame& opened) {
    return SUCCEEDED(factory->CreateStream(&opened.stream)) &&
           SUCCEEDED(
               opened.stream->InitializeFromMemory(data.data(), static_cast<DWORD>(data.size()))) &&
           SUCCEEDED(factory->CreateDecoderFromStream(
               opened.stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &opened.decoder)) &&
           SUCCEEDED(opened.decoder->GetFrame(0, &opened.frame));
}

/// A decoded page: 8-bit grey, or red, green and blue pixels; each line padded to 4 bytes.
struct DecodedPage {
    std::vector<std::uint8_t> pixels;
    UINT width = 0, height = 0, samples = 0, stride = 0;
    double dpiX = 0, dpiY = 0;
};

/// Decodes the frame as grey when it is grey, else as colour; false for an empty or broken frame.
bool DecodeFrame(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, DecodedPage& page) {
    WICPixelFormatGUID format{};
    frame->GetSize(&page.width, &page.height);
    frame->GetResolution(&page.dpiX, &page.dpiY);
    frame->GetPixelFormat(&format);
    if (page.width == 0 || page.height == 0) return false;
    const bool grey = IsEqualGUID(format, GUID_WICPixelFormat8bppGray);
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(
            frame, grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppRGB,
            WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom))) {
        return false;
    }
    page.samples = grey ? 1 : 3;
    page.stride = (page.width * page.samples + 3) & ~3u;
    page.pixels.resize(static_cast<std::size_t>(page.stride) * page.height);
    return SUCCEEDED(converter->CopyPixels(
        nullptr, page.stride, static_cast<UINT>(page.pixels.size()), page.pixels.data()));
}

/// The page record over the decoded pixels, the resolution rounded to whole dots per inch.
IMGINFO PageRecord(DecodedPage& decoded) {
    return {sizeof(IMGINFO),
            decoded.pixels.data(),
            0,
            0,
            decoded.width,
            decoded.height,
            decoded.stride,
            decoded.stride * decoded.height,
            8,
            decoded.samples,
            vlmip::kPixelOrder,
            static_cast<std::uint32_t>(decoded.dpiX + 0.5),
            static_cast<std::uint32_t>(decoded.dpiY + 0.5)};
}

class Decoder final : public IJpgDecoder {
public:
    int QX_STDCALL Release() override {
        delete this;
        return 0;
    }
    int QX_STDCALL SetCallback(const JpgDCCallback* callback) override {
        if (callback == nullptr) return -1;
        m_callback = *callback;
        return 0;
    }
    int QX_STDCALL Reserved3() override { return 0; }
    int QX_STDCALL Reserved4() override { return 0; }
    int QX_STDCALL PutData(const void* data, std::uint32_t length) override {
        if (data == nullptr && length != 0) return -1;
        try {
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            m_stream.insert(m_stream.end(), bytes, bytes + length);
            if (!Complete()) return 0;
            const int result = DecodePage();
            m_stream.clear();
            return result;
        } catch (const std::bad_alloc&) {
            m_stream.clear();
            return 8;
        }
    }

private:
    /// A stream is complete when its end marker closes it (zero padding after it allowed).
    bool Complete() const {
        std::size_t end = m_stream.size();
        while (end > 0 && m_stream[end - 1] == 0) --end;
        return end >= 4 && m_stream[end - 2] == 0xFF && m_stream[end - 1] == 0xD9;
    }

    int Notify(int event, void* address, std::uint32_t length) const {
        return m_callback.callback ? m_callback.callback(m_callback.context, event, address, length)
                                   : 0;
    }

    int DecodePage();
    /// The page's record, its decoded lines one by one, and the record again, which the
    /// callback may change; the callback's first non-zero answer stops it.
    int Report(IMGINFO& page, DecodedPage& decoded) const;
    int Encode(IWICImagingFactory* factory, const IMGINFO& page);

    JpgDCCallback m_callback{};
    std::vector<std::uint8_t> m_stream;
};

int Decoder::DecodePage() {
    ComScope com;
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory)))) {
        return kNoCodec;
    }
    OpenedFrame opened;
    DecodedPage decoded;
    if (!OpenFrame(factory.Get(), m_stream, opened) ||
        !DecodeFrame(factory.Get(), opened.frame.Get(), decoded)) {
        return kBrokenStream;
    }
    IMGINFO page = PageRecord(decoded);
    if (int stop = Report(page, decoded)) return stop;
    return m_callback.mode == kModeEncodeAgain ? Encode(factory.Get(), page) : 0;
}

int Decoder::Report(IMGINFO& page, DecodedPage& decoded) const {
    if (int stop = Notify(jpgdc::kEventImageInfo, &page, sizeof(page))) return stop;
    for (UINT y = 0; y < decoded.height; ++y) {
        std::uint8_t* line = decoded.pixels.data() + static_cast<std::size_t>(y) * decoded.stride;
        if (int stop = Notify(jpgdc::kEventProgress, line, decoded.stride)) return stop;
    }
    return Notify(jpgdc::kEventOutputInfo, &page, sizeof(page));
}

int Decoder::Encode(IWICImagingFactory* factory, const IMGINFO& page) {
    const bool grey = page.lSpp == 1;
    if (page.lpBuffer == nullptr || page.lWidth == 0 || page.lHeight == 0 || page.lBps != 8 ||
        (page.lSpp != 1 && page.lSpp != 3) || page.lSync < page.lWidth * page.lSpp) {
        return kBrokenStream;
    }
    // WIC's JPEG encoder takes blue, green, red; ours are red, green, blue.
    const UINT stride = (page.lWidth * page.lSpp + 3) & ~3u;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * page.lHeight);
    for (std::uint32_t y = 0; y < page.lHeight; ++y) {
        const std::uint8_t* in = page.lpBuffer + static_cast<std::size_t>(y) * page.lSync;
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * stride;
        if (grey) {
            std::memcpy(out, in, page.lWidth);
        } else {
            for (std::uint32_t x = 0; x < page.lWidth; ++x) {
                out[3 * x] = in[3 * x + 2], out[3 * x + 1] = in[3 * x + 1],
                        out[3 * x + 2] = in[3 * x];
            }
        }
    }
    ComPtr<IStream> memory;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &options)) ||
        FAILED(frame->Initialize(options.Get()))) {
        return kNoCodec;
    }
    WICPixelFormatGUID format = grey ? GUID_WICPixelFormat8bppGray : GUID_WICPixelFormat24bppBGR;
    frame->SetSize(page.lWidth, page.lHeight);
    frame->SetResolution(page.lXResolution ? page.lXResolution : 200,
                         page.lYResolution ? page.lYResolution : 200);
    if (FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WritePixels(page.lHeight, stride, static_cast<UINT>(pixels.size()),
                                  pixels.data())) ||
        FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
        return kNoCodec;
    }
    HGLOBAL global = nullptr;
    if (FAILED(GetHGlobalFromStream(memory.Get(), &global))) return kNoCodec;
    STATSTG stat{};
    memory->Stat(&stat, STATFLAG_NONAME);
    const auto size = static_cast<std::uint32_t>(stat.cbSize.QuadPart);
    void* bytes = GlobalLock(global);
    const int result = bytes ? Notify(jpgdc::kEventData, bytes, size) : kNoCodec;
    GlobalUnlock(global);
    return result;
}

}  // namespace

extern "C" IJpgDecoder* QX_CDECL CreateJpgDCClassObject() { return new (std::nothrow) Decoder; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
