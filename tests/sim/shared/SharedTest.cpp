// One device for every process of the machine, its sheets (image files and the drawn samples), and
// the control tool.

#include <gtest/gtest.h>

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "../fronts/Transport.h"
#include "../../../sim/src/SharedDevice.h"
#include "imaging/TextDirection.h"
#include "sim/Control.h"
#include "simcore/Bytes.h"

using namespace simtest;

namespace {

/// Runs the control tool of the other word size and answers its exit code.
DWORD RunOtherSimctl(const std::wstring& arguments) {
    wchar_t self[MAX_PATH] = L"";
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;  // ...\build\win32\tests\x.exe -> ...\build\stage\sim64\simctl.exe
    for (int i = 0; i < 3; ++i) path = path.substr(0, path.find_last_of(L'\\'));
#ifdef _WIN64
    path += L"\\stage\\sim\\simctl.exe";
#else
    path += L"\\stage\\sim64\\simctl.exe";
#endif
    std::wstring command = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return 0xFFFFFFFF;
    }
    ::WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 0xFFFFFFFF;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return code;
}

/// Scans the next sheet in grey at 300 dpi with automatic size; answers the size result and the
/// page's darkest share (pixels below half white, per mille).
struct Scanned {
    std::uint32_t width = 0, length = 0;
    int darkPerMille = 0;
};

Scanned ScanNext(const Transport& t) {
    Scanned s;
    const auto page = ScanOnePage(t, 300, false, 8, false);
    if (page.empty()) return s;
    const auto size = t({0x28, 0, 0x80, 0, 0, 0, 0, 0, 16, 0}, 1, 16, {});
    s.width = simcore::GetBE32(size.data, 8);
    s.length = simcore::GetBE32(size.data, 12);
    const auto dark =
        std::count_if(page.begin(), page.end(), [](std::uint8_t v) { return v < 100; });
    s.darkPerMille =
        static_cast<int>(static_cast<long long>(dark) * 1000 / static_cast<long long>(page.size()));
    return s;
}

/// Writes a 24-bit PNG of `width` x `height` through WIC: white with a black band.
bool WritePng(const std::wstring& path, UINT width, UINT height) {
    ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
    Microsoft::WRL::ComPtr<IWICStream> stream;
    Microsoft::WRL::ComPtr<IWICBitmapEncoder> encoder;
    Microsoft::WRL::ComPtr<IWICBitmapFrameEncode> frame;
    bool ok = SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(&factory))) &&
              SUCCEEDED(factory->CreateStream(&stream)) &&
              SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) &&
              SUCCEEDED(frame->Initialize(nullptr)) && SUCCEEDED(frame->SetSize(width, height));
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    ok = ok && SUCCEEDED(frame->SetPixelFormat(&format));
    std::vector<BYTE> pixels(static_cast<std::size_t>(width) * 3 * height, 255);
    for (UINT y = height / 3; y < height / 2; ++y)
        std::fill_n(pixels.begin() + y * width * 3, width * 3, 0);
    return ok &&
           SUCCEEDED(frame->WritePixels(height, width * 3, static_cast<UINT>(pixels.size()),
                                        pixels.data())) &&
           SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

/// A sheet's picture as 1-bit rows, black = 1 below half white, turned clockwise `turns`
/// quarters.
struct Bits {
    int width = 0, height = 0, lineBytes = 0;
    std::vector<std::uint8_t> rows;
};

Bits Threshold(const simcore::FaceImage& face, int turns) {
    const int width = face.width, height = face.height;
    Bits b;
    b.width = turns % 2 ? height : width;
    b.height = turns % 2 ? width : height;
    b.lineBytes = (b.width + 7) / 8;
    b.rows.assign(static_cast<std::size_t>(b.lineBytes) * b.height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = face.Pixel(x, y);
            if (p[0] + 2 * p[1] + p[2] >= 4 * 128) continue;
            int tx = x, ty = y;
            switch (turns) {
            case 1:
                tx = height - 1 - y, ty = x;
                break;
            case 2:
                tx = width - 1 - x, ty = height - 1 - y;
                break;
            case 3:
                tx = y, ty = width - 1 - x;
                break;
            default:
                break;
            }
            b.rows[static_cast<std::size_t>(ty) * b.lineBytes + tx / 8] |=
                static_cast<std::uint8_t>(0x80 >> (tx % 8));
        }
    }
    return b;
}

}  // namespace

TEST(SharedDevice, TheInstalledSystemHasOneSampleSheetInTheFeeder) {
    // Made from feeder.txt when this process first opened the device; no Reset before this test.
    EXPECT_EQ(sim::Control::SheetsInFeeder(), 1);
}

TEST(SharedDevice, BothWordSizesSeeOneDevice) {
    sim::Control::Reset();
    ASSERT_TRUE(sim::Control::LoadSheets(sim::SampleSheets()));
    EXPECT_EQ(RunOtherSimctl(L"feeder"), 4u);
    EXPECT_EQ(RunOtherSimctl(L"press 2"), 0u);
    StillImage sti;
    ASSERT_TRUE(sti.Ok()) << sti.Error();
    const auto panel = sti.Packed()({0x28, 0, 0x84, 0, 0, 0, 0, 0, 8, 0}, 1, 8, {});
    EXPECT_EQ(panel.data[0], 0x40);
    EXPECT_EQ(RunOtherSimctl(L"load \"sample receipt\""), 0u);
    EXPECT_EQ(sim::Control::SheetsInFeeder(), 5);
    EXPECT_EQ(RunOtherSimctl(L"load \"sample nothing\""), 1u);
}

TEST(SharedDevice, SampleSheetsLookLikePaperWithText) {
    sim::Control::Reset();
    ASSERT_TRUE(sim::Control::LoadSheets(sim::SampleSheets()));
    StillImage sti;
    ASSERT_TRUE(sti.Ok());
    const struct {
        const char* name;
        std::uint32_t width, length;
    } expected[] = {{"letter", 10200, 13200},
                    {"form", 9924, 14028},
                    {"receipt", 3780, 7560},
                    {"punched", 10200, 13200}};
    for (const auto& e : expected) {
        const Scanned s = ScanNext(sti.Packed());
        EXPECT_NEAR(s.width, e.width, 12) << e.name;
        EXPECT_NEAR(s.length, e.length, 12) << e.name;
        EXPECT_GT(s.darkPerMille, 5) << e.name << ": text, holes and the roller beside the sheet";
    }
}

TEST(SharedDevice, ImageFilesAreSheetsAndUnreadableOnesAreRefused) {
    sim::Control::Reset();
    wchar_t folder[MAX_PATH] = L"";
    ::GetTempPathW(MAX_PATH, folder);
    const std::wstring png = std::wstring(folder) + L"sheet.png";
    ASSERT_TRUE(WritePng(png, 600, 900));  // 3 x 4.5 inches at 200 dpi
    char narrow[MAX_PATH] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, png.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr);
    sim::SheetSpec sheet;
    ASSERT_TRUE(sim::ParseSheet(std::string("file ") + narrow + " dpi 200", sheet));
    std::string error;
    ASSERT_TRUE(sim::Control::LoadSheets({sheet}, &error)) << error;
    StillImage sti;
    ASSERT_TRUE(sti.Ok());
    const Scanned s = ScanNext(sti.Packed());
    EXPECT_EQ(s.width, 3600u);
    EXPECT_EQ(s.length, 5400u);
    ASSERT_TRUE(sim::Control::LoadSheets({sim::ImageSheet(png, {}, 100)}, &error)) << error;
    EXPECT_EQ(ScanNext(sti.Packed()).width, 7200u)
        << "the same picture at 100 dpi is twice as wide";

    const std::wstring bogus = std::wstring(folder) + L"bogus.png";
    std::ofstream(bogus.c_str()) << "not an image";
    ::WideCharToMultiByte(CP_UTF8, 0, bogus.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr);
    ASSERT_TRUE(sim::ParseSheet(std::string("file ") + narrow, sheet));
    EXPECT_FALSE(sim::Control::LoadSheets({sheet}, &error));
    EXPECT_NE(error.find("bogus.png"), std::string::npos) << error;
    EXPECT_EQ(sim::Control::SheetsInFeeder(), 0);
}

TEST(SharedDevice, SampleSheetsReadUprightAndTurned) {
    // Each sample sheet with text, at each quarter turn: the text direction finder names the turn.
    const struct {
        const char* name;
        simcore::SampleId id;
    } samples[] = {{"letter", simcore::SampleId::Letter},
                   {"form", simcore::SampleId::ColourForm},
                   {"receipt", simcore::SampleId::Receipt},
                   {"punched", simcore::SampleId::PunchedSheet}};
    for (const auto& sample : samples) {
        const auto face = sim::DrawSample(sample.id);
        ASSERT_TRUE(face) << sample.name;
        for (int turns = 0; turns < 4; ++turns) {
            const Bits b = Threshold(*face, turns);
            const auto found = qx::imaging::FindTextDirection(b.rows.data(), b.lineBytes, b.width,
                                                              b.height, face->dpi, true);
            EXPECT_EQ(found.verdict, qx::imaging::DirectionVerdict::Found)
                << sample.name << " " << turns;
            EXPECT_EQ(found.degrees, 90 * turns) << sample.name;
        }
    }
}
