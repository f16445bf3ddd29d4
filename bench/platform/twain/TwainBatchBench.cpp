// A batch through TWAIN against the same batch through the driver directly: the scanner's data
// source over the framework's test driver, read by the client classes with memory transfers.
// Start-up (loading, opening, probing) is left out of both figures.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "enrollui/twain/Scan.h"
#include "host/IsisHost.h"
#include "TestDriverSource.h"

namespace {

constexpr int kPages = 32;
constexpr int kRuns = 5;
constexpr int kResolution = 200;
constexpr int kImageTypeGray = 1800;
constexpr const char* kPageSize = "A4 - 210 x 297 mm";
constexpr std::uint16_t kTagBits = 258, kTagSamples = 277, kTagXRes = 282, kTagYRes = 283;
constexpr std::uint16_t kTagPageSize = 1294, kTagSheets = 1800;
constexpr double kReference = 1.3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Folder(const char* path) {
    const std::string text(path);
    return text.substr(0, text.find_last_of('\\') + 1);
}

std::string TestDriverPath() {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    return Folder(self) + "..\\tests\\SDKTest.pxn";
}

/// The installed source over the test driver.
bool InstallSource() {
    char windows[MAX_PATH] = {}, staged[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    if (!::SearchPathA(nullptr, "VelmoQX410.ds", nullptr, MAX_PATH, staged, nullptr)) return false;
    const std::string folder = std::string(windows) + "\\twain_32\\Velmo\\";
    ::CreateDirectoryA((std::string(windows) + "\\twain_32").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return ::CopyFileA(staged, (folder + "VelmoQX410.ds").c_str(), FALSE) &&
           twaintest::UseTestDriverForSource(TestDriverPath());
}

/// The time of the batch; `pageBytes` gets the size of its first page.
double DirectBatch(std::size_t& pageBytes) {
    const std::string path = TestDriverPath();
    host::IsisHost driver(std::wstring(path.begin(), path.end()));
    if (!driver.Loaded() || driver.Open(1) < 0 || driver.Start() < 0 || driver.ConnectSink() < 0)
        return -1;
    // The page is chosen by its size and format: the width and length tags follow from them.
    driver.SetLong(kTagSamples, 1);
    driver.SetLong(kTagBits, 8);
    driver.SetRational(kTagXRes, kResolution, 1);
    driver.SetRational(kTagYRes, kResolution, 1);
    driver.SetText(kTagPageSize, kPageSize);
    driver.SetLong(kTagSheets, kPages);
    const auto start = Clock::now();
    int pages = 0;
    for (;;) {
        host::Page page;
        std::int32_t result = 0;
        if (driver.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
        if (pages++ == 0) pageBytes = page.bytes.size();
    }
    const double ms = Ms(Clock::now() - start);
    return pages == kPages ? ms : -1;
}

struct Owner {
    int pages = 0;
    std::int32_t width = 0, height = 0;
    Clock::time_point lastPage;
    int batchEnd = -1;
    lmr::CScan* scan = nullptr;
};
Owner g_owner;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case lmr::kPageMessage: {
        auto* page = reinterpret_cast<lmr::PageRecord*>(lParam);
        if (g_owner.pages++ == 0) {
            g_owner.width = page->image.width;
            g_owner.height = page->image.height;
        }
        g_owner.scan->ReleaseImage(page->nativeImage);
        g_owner.lastPage = Clock::now();
        return 0;
    }
    case lmr::kBatchEndMessage:
        g_owner.batchEnd = static_cast<int>(wParam);
        return 0;
    default:
        return ::DefWindowProcA(window, message, wParam, lParam);
    }
}

/// The time to the last page, and to the batch end (which closes and opens the source again).
struct TwainTimes {
    double lastPage = -1;
    double batchEnd = -1;
};

TwainTimes TwainBatch() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TwainBench";
    ::RegisterClassA(&windowClass);
    HWND owner =
        ::CreateWindowExA(0, "TwainBench", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    TwainTimes times;
    {
        lmr::CScan scan(owner);
        g_owner.scan = &scan;
        if (scan.Probe(twaintest::kSourceName, FALSE)) {
            scan.SetImageType(kImageTypeGray);
            scan.SetResolution(kResolution);
            scan.SetTagAscii(kTagPageSize, kPageSize);
            scan.SetTagLong(kTagSheets, 0, kPages);
            scan.SetScanOptions(FALSE, TWSX_MEMORY);
            const auto start = Clock::now();
            scan.ScanStart(nullptr);
            MSG message;
            while (g_owner.batchEnd < 0 && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&message);
                ::DispatchMessageA(&message);
            }
            if (g_owner.batchEnd == 0 && g_owner.pages == kPages) {
                times.batchEnd = Ms(Clock::now() - start);
                times.lastPage = Ms(g_owner.lastPage - start);
            }
        }
        g_owner.scan = nullptr;
    }
    ::DestroyWindow(owner);
    return times;
}

}  // namespace

int main() {
    if (!InstallSource()) {
        std::printf("twain batch: the data source or the test driver is not built\n");
        return 1;
    }
    // The best of a few runs of each: the machine is shared.
    double direct = -1;
    TwainTimes twain;
    std::size_t pageBytes = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double d = DirectBatch(pageBytes);
        g_owner = Owner{};
        const TwainTimes t = TwainBatch();
        if (d > 0 && (direct < 0 || d < direct)) direct = d;
        if (t.lastPage > 0 && (twain.lastPage < 0 || t.lastPage < twain.lastPage)) twain = t;
    }
    if (direct <= 0 || twain.lastPage <= 0) {
        std::printf("twain batch: a batch failed (driver %.0f ms, TWAIN %.0f ms)\n", direct,
                    twain.lastPage);
        return 1;
    }
    // Both ways must have read the same pages, and the pages must be the ones asked for.
    const auto pixels = static_cast<std::size_t>(g_owner.width) * g_owner.height;
    if (pixels != pageBytes || g_owner.width < kResolution * 8) {
        std::printf("twain batch: pages of %zu bytes directly, %d x %d through TWAIN\n", pageBytes,
                    g_owner.width, g_owner.height);
        return 1;
    }
    std::printf(
        "batch of %d gray A4 pages (%d x %d) at %d dpi: driver directly %.0f ms, through TWAIN "
        "%.0f ms to the last page\n",
        kPages, g_owner.width, g_owner.height, kResolution, direct, twain.lastPage);
    std::printf("ratio %.2f (reference: at most %.1f)\n", twain.lastPage / direct, kReference);
    std::printf(
        "with the batch end, which closes and opens the source again: %.0f ms, ratio %.2f\n",
        twain.batchEnd, twain.batchEnd / direct);
    return 0;
}
