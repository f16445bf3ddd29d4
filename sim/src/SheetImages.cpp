// Sheet pictures on Windows: image files through WIC, the drawn samples, the core's patterns. Each
// face is decoded or drawn once per process and kept.

#include <wincodec.h>

#include <vector>

#include "SharedDevice.h"
#include "common/ScopeGuard.h"

namespace sim {

namespace {

// A larger picture is refused, not decoded.
constexpr UINT kMostPictureWidth = 20000;
constexpr UINT kMostPictureHeight = 40000;
constexpr int kDefaultSheetDpi = 300;

template <typename T>
struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** Put() { return &p; }
    T* operator->() const { return p; }
};

std::wstring Wide(const char* utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
    return out;
}

/// Decodes the first frame of an image file into 24-bit RGB.
std::shared_ptr<const simcore::FaceImage> DecodeFile(const simcore::FaceSpec& face,
                                                     std::string& error) {
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    auto uninit = qx::ScopeExit([&] {
        if (SUCCEEDED(init)) ::CoUninitialize();
    });
    const std::wstring path = Wide(face.path);
    const std::string name = face.path;
    ComPtr<IWICImagingFactory> factory;
    HRESULT hr =
        ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Put()));
    if (FAILED(hr)) {
        error = "no image codecs available to read " + name;
        return nullptr;
    }
    ComPtr<IWICBitmapDecoder> decoder;
    hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                            WICDecodeMetadataCacheOnDemand, decoder.Put());
    if (FAILED(hr)) {
        error = "cannot read the image " + name;
        return nullptr;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> converted;
    UINT width = 0, height = 0;
    if (FAILED(decoder->GetFrame(0, frame.Put())) ||
        FAILED(::WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.p, converted.Put())) ||
        FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0 ||
        width > kMostPictureWidth || height > kMostPictureHeight) {
        error = "cannot decode the image " + name;
        return nullptr;
    }
    auto image = std::make_shared<simcore::FaceImage>();
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->dpi = face.dpi > 0 ? face.dpi : kDefaultSheetDpi;
    image->rgb.resize(static_cast<std::size_t>(width) * height * 3);
    const UINT stride = width * 3;
    if (FAILED(converted->CopyPixels(nullptr, stride, static_cast<UINT>(image->rgb.size()),
                                     image->rgb.data()))) {
        error = "cannot decode the image " + name;
        return nullptr;
    }
    for (std::size_t i = 0; i + 2 < image->rgb.size(); i += 3)
        std::swap(image->rgb[i], image->rgb[i + 2]);
    return image;
}

class PlatformSheets : public simcore::SheetSource {
public:
    std::shared_ptr<const simcore::FaceImage> Face(const simcore::FaceSpec& face,
                                                   std::string& error) override {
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
            image = DrawSample(static_cast<simcore::SampleId>(face.id));
            if (!image) error = "no such sample sheet";
            break;
        default:
            image = m_patterns.Face(face, error);
            break;
        }
        if (image) {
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
