// The bitmap and TIFF dumps, opened by the system's own image decoder.

#include "VlmClassLib/ImageInfo.h"

#include <gtest/gtest.h>
#include <wincodec.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vlm;

namespace {

// Holds one COM reference and gives it back at the end of the scope, on early returns too. The
// overloaded & yields the address of the raw pointer, as creating calls expect, and should be used
// only while p is still null, or the held reference is lost. Do not copy an object of this type:
// both copies would release the same reference.
template <typename T>
struct Released {
    T* p = nullptr;
    ~Released() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() { return p; }
};

struct Decoded {
    UINT width = 0;
    UINT height = 0;
    std::vector<std::uint8_t> bgra;  // 32 bits per pixel, top-down
};

// Goes from factory to decoder to first frame to converter, and gives false at the first step that
// fails. What was created so far is released on return, so the decoder no longer holds the file
// when the caller deletes it.
bool Decode(const std::string& path, Decoded& out) {
    Released<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory)))) {
        return false;
    }
    const std::wstring wide(path.begin(), path.end());
    Released<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder))) {
        return false;
    }
    Released<IWICBitmapFrameDecode> frame;
    Released<IWICFormatConverter> converter;
    // The short-circuit matters: each call uses what the one before it created. Converting to
    // 32-bit BGRA lets bitonal, grey, 16-bit and colour files be compared in one way.
    if (FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0, WICBitmapPaletteTypeCustom)) ||
        FAILED(converter->GetSize(&out.width, &out.height))) {
        return false;
    }
    // Four bytes per pixel need no row padding, so the stride is exactly 4 * width. The null
    // rectangle below asks for the whole picture.
    out.bgra.resize(4 * out.width * out.height);
    return SUCCEEDED(converter->CopyPixels(nullptr, 4 * out.width,
                                           static_cast<UINT>(out.bgra.size()), out.bgra.data()));
}

std::string TempPath(const char* name) {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPathA ends its result with a backslash, so the name can follow directly.
    return std::string(folder) + name;
}

// COM has to be running on the test's thread before Decode creates the factory. Decode releases
// its objects before it returns, so none outlives CoUninitialize.
class SystemDecoder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override { ::CoUninitialize(); }
};

// Blue, green, red of pixel (x, y).
std::vector<int> Bgr(const Decoded& d, UINT x, UINT y) {
    // Rows are top-down without gaps: pixel (2, 1) of a picture 3 wide starts at 4 * (1 * 3 + 2) =
    // 20. The fourth byte, alpha, is left out.
    const std::uint8_t* p = d.bgra.data() + 4 * (y * d.width + x);
    return {p[0], p[1], p[2]};
}

}  // namespace

TEST_F(SystemDecoder, OpensTheBitmapsOfEveryWrittenDepth) {
    CImageInfo bits(10, 3, 1, 1, 0);
    std::memset(bits.Buffer(), 0, bits.BufferSize());
    // The marked pixel is the last one of the last line. A picture written upside down or mirrored
    // would show it elsewhere, and at a width of 10 it sits in the second, partly used byte.
    bits.SetBit(9, 2, 1);
    bits.SetInvertedFlag(true);  // 1 bits are black

    CImageInfo grey(5, 2, 8, 1, 0);
    std::memset(grey.Buffer(), 0, grey.BufferSize());
    grey.SetByte(4, 1, 200);

    CImageInfo planes(3, 2, 8, 3, 1);
    std::memset(planes.Buffer(), 0, planes.BufferSize());
    planes.Buffer()[planes.LineBytes() + 2] = 255;  // red of pixel (2, 1)

    // Expected colours are in blue, green, red order, so the red pixel reads {0, 0, 255}. Each
    // case also names the colour of pixel (0, 0), which shows that the rest was not marked as
    // well.
    const struct {
        const CImageInfo* image;
        const char* name;
        UINT x, y;
        std::vector<int> at, elsewhere;
    } cases[] = {
        {&bits, "vlm-wic-1.bmp", 9, 2, {0, 0, 0}, {255, 255, 255}},
        {&grey, "vlm-wic-8.bmp", 4, 1, {200, 200, 200}, {0, 0, 0}},
        {&planes, "vlm-wic-24.bmp", 2, 1, {0, 0, 255}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        ASSERT_TRUE(c.image->WriteBitmapFile(path.c_str())) << c.name;
        Decoded decoded;
        ASSERT_TRUE(Decode(path, decoded)) << c.name;
        EXPECT_EQ(decoded.width, static_cast<UINT>(c.image->Width())) << c.name;
        EXPECT_EQ(decoded.height, static_cast<UINT>(c.image->Height())) << c.name;
        EXPECT_EQ(Bgr(decoded, c.x, c.y), c.at) << c.name;
        EXPECT_EQ(Bgr(decoded, 0, 0), c.elsewhere) << c.name;
        ::DeleteFileA(path.c_str());
    }
}

TEST_F(SystemDecoder, OpensTheTiffDumps) {
    CImageInfo deep(4, 2, 16, 1, 0);
    std::memset(deep.Buffer(), 0, deep.BufferSize());
    // The writer moves 12-bit samples up by 4 bits, so this becomes 0xFFF0 and decodes to 255.
    // Left unshifted, 0x0FFF would be about a sixteenth of full scale, nearly black.
    deep.SetWord(3, 1, 0x0FFF);  // 12-bit white
    deep.SetResolution(300, 300);

    CImageInfo planes(3, 2, 8, 3, 1);
    std::memset(planes.Buffer(), 0, planes.BufferSize());
    // One Sync further than the red part lies the green part of the same line.
    planes.Buffer()[planes.LineBytes() + planes.Sync() + 2] = 255;  // green of pixel (2, 1)
    // Unequal resolutions describe the print size; the width in pixels must still come back as 3.
    planes.SetResolution(200, 100);

    const struct {
        const CImageInfo* image;
        const char* name;
        UINT x, y;
        std::vector<int> at;
    } cases[] = {
        {&deep, "vlm-wic-16.tif", 3, 1, {255, 255, 255}},
        {&planes, "vlm-wic-rgb.tif", 2, 1, {0, 255, 0}},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        ASSERT_TRUE(c.image->WriteTiffFile(path.c_str())) << c.name;
        Decoded decoded;
        ASSERT_TRUE(Decode(path, decoded)) << c.name;
        EXPECT_EQ(decoded.width, static_cast<UINT>(c.image->Width())) << c.name;
        EXPECT_EQ(Bgr(decoded, c.x, c.y), c.at) << c.name;
        EXPECT_EQ(Bgr(decoded, 0, 0), (std::vector<int>{0, 0, 0})) << c.name;
        ::DeleteFileA(path.c_str());
    }
}
