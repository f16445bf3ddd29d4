/*
 * Brings a page's raw rows into the layout the Windows imaging component (WIC) expects and encodes
 * them as a PNG file. Format and size are checked first, then the pixels are copied and converted,
 * and only then is COM started. From there each step runs only while `hr` is good, so the first
 * failure is the one reported.
 */
#include "PngWriter.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>

namespace scanhost {

using Microsoft::WRL::ComPtr;

std::string WritePng(const std::wstring& path, const PageImage& page) {
    const std::int64_t bits = std::int64_t{page.bitsPerSample} * page.samplesPerPixel;
    WICPixelFormatGUID format;
    if (bits == 1) {
        format = GUID_WICPixelFormatBlackWhite;
    } else if (bits == 8) {
        format = GUID_WICPixelFormat8bppGray;
    } else if (bits == 24) {
        format = GUID_WICPixelFormat24bppBGR;
    } else {
        return "cannot write " + std::to_string(bits) + " bits per pixel";
    }
    // Rows are rounded up to whole bytes: 2550 pixels at 1 bit make (2550 + 7) / 8 = 319 bytes.
    const std::int64_t stride = (page.width * bits + 7) / 8;
    // Must precede the allocation, where a negative size would turn into a huge unsigned one.
    if (page.width <= 0 || page.length <= 0 || !page.bytes) return "the page has no size";
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride * page.length), 0);
    // The buffer is sized by the page's dimensions, not by the data: missing bytes stay 0 and
    // surplus ones are cut off.
    std::copy_n(page.bytes->begin(), std::min(pixels.size(), page.bytes->size()), pixels.begin());
    if (bits == 24) {
        // WIC's format is blue first, so bytes 10, 20, 30 become 30, 20, 10. The loop can ignore
        // row ends because a 24-bit row is exactly width * 3 bytes.
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) std::swap(pixels[i], pixels[i + 2]);
    }
    // The WIC formats used here take 0 as black, so a page with white as zero is inverted: 0x00
    // becomes 0xFF. Rows missing from such a page thereby turn white.
    if (page.photometric == 0) {
        for (auto& b : pixels) b = static_cast<std::uint8_t>(~b);
    }
    // Fails when the thread already runs COM in another mode; COM is usable then, but only a
    // successful call may be balanced by CoUninitialize.
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct Uninit {
        bool on;
        ~Uninit() {
            if (on) ::CoUninitialize();
        }
    } uninit{SUCCEEDED(init)};
    // Declared after `uninit` so that these pointers release their objects before COM is shut
    // down.
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    HRESULT hr = ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
    if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
    if (SUCCEEDED(hr))
        hr = frame->SetSize(static_cast<UINT>(page.width), static_cast<UINT>(page.length));
    WICPixelFormatGUID chosen = format;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&chosen);
    // SetPixelFormat may replace `chosen` with another format the encoder supports; the pixels are
    // laid out for `format` only.
    if (SUCCEEDED(hr) && chosen != format) hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        hr = frame->WritePixels(static_cast<UINT>(page.length), static_cast<UINT>(stride),
                                static_cast<UINT>(pixels.size()), pixels.data());
    }
    // The frame has to be committed before its encoder.
    if (SUCCEEDED(hr)) hr = frame->Commit();
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    if (FAILED(hr)) {
        char text[64];
        wsprintfA(text, "the imaging component failed (0x%08lx)", static_cast<unsigned long>(hr));
        return text;
    }
    return {};
}

}  // namespace scanhost
