// A batch through TWAIN against the same batch through the driver directly, over the scanner's own
// driver module and the simulated scanner: sample letters, one-sided, grey at 200 dpi, read by the
// client classes with memory transfers. Start-up (loading, opening, probing) is left out of both
// figures.
#include <windows.h>
#include <shlobj.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "enrollui/twain/Scan.h"
#include "host/IsisHost.h"
#include "sim/Control.h"

namespace {

constexpr int kSheets = 6;
constexpr int kRuns = 3;
constexpr int kResolution = 200;
constexpr std::uint16_t kTagBits = 258, kTagSamples = 277, kTagXRes = 282, kTagYRes = 283;
constexpr std::uint16_t kTagDuplex = 1300;
constexpr std::int32_t kSimplex = 3;
constexpr double kReference = 1.3;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Found(const char* name) {
    char path[MAX_PATH] = {};
    return ::SearchPathA(nullptr, name, nullptr, MAX_PATH, path, nullptr) ? path : "";
}

bool Install(std::string& error) {
    char windows[MAX_PATH] = {}, appData[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder = std::string(windows) + "\\twain_32\\Velmo\\";
    ::CreateDirectoryA((std::string(windows) + "\\twain_32").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"VelmoQX410.ds", "QX410.pxn"}) {
        const std::string from = Found(name);
        if (from.empty() || !::CopyFileA(from.c_str(), (folder + name).c_str(), FALSE)) {
            error = std::string(name) + " is not built";
            return false;
        }
    }
    // The driver's settings name the simulated scanner, so that it starts without asking.
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return false;
    const std::string dir = std::string(appData) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    return ::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()) &&
           ::WritePrivateProfileStringA("QX410", "Connection", "STI - 0001", file.c_str());
}

bool LoadFeeder() {
    sim::SheetSpec letter;
    if (!sim::ParseSheet("sample letter", letter)) return false;
    sim::Control::ClearFeeder();
    // Unpaced: the feeder gives each sheet as soon as it is asked for, so that both figures are
    // the hosts' own work.
    sim::Control::PaceFeeder(0);
    return sim::Control::LoadSheets(std::vector<sim::SheetSpec>(kSheets, letter));
}

double DirectBatch(std::string& error) {
    const std::string path = Found("QX410.pxn");
    host::IsisHost driver(std::wstring(path.begin(), path.end()));
    std::int32_t result = driver.Loaded() ? driver.Open(1) : -1;
    if (result >= 0) result = driver.Start();
    if (result >= 0) result = driver.ConnectSink();
    if (result < 0) {
        error = "the driver did not start: " + driver.ErrorText(result);
        return -1;
    }
    driver.SetLong(kTagSamples, 1);
    driver.SetLong(kTagBits, 8);
    driver.SetRational(kTagXRes, kResolution, 1);
    driver.SetRational(kTagYRes, kResolution, 1);
    driver.SetLong(kTagDuplex, kSimplex);
    if (!LoadFeeder()) {
        error = "the feeder could not be loaded";
        return -1;
    }
    const auto start = Clock::now();
    int pages = 0;
    for (;;) {
        host::Page page;
        if (driver.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
        ++pages;
    }
    const double ms = Ms(Clock::now() - start);
    if (pages != kSheets) {
        error = "the driver gave " + std::to_string(pages) + " pages: " + driver.ErrorText(result);
        return -1;
    }
    return ms;
}

struct Owner {
    int pages = 0;
    Clock::time_point lastPage;
    int batchEnd = -1;
    lmr::CScan* scan = nullptr;
};
Owner g_owner;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case lmr::kPageMessage: {
        auto* page = reinterpret_cast<lmr::PageRecord*>(lParam);
        ++g_owner.pages;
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

/// The time to the last page through TWAIN.
double TwainBatch(std::string& error) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ScannerBench";
    ::RegisterClassA(&windowClass);
    HWND owner = ::CreateWindowExA(0, "ScannerBench", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
    double ms = -1;
    {
        lmr::CScan scan(owner);
        g_owner = Owner{};
        g_owner.scan = &scan;
        if (!scan.Probe("Velmo QX-410 TWAIN", FALSE)) {
            error = "the source did not open";
        } else if (!LoadFeeder()) {
            error = "the feeder could not be loaded";
        } else {
            scan.SetFeeder(0);
            scan.SetImageType(1800);
            scan.SetResolution(kResolution);
            scan.SetScanOptions(FALSE, TWSX_MEMORY);
            const auto start = Clock::now();
            scan.ScanStart(nullptr);
            MSG message;
            while (g_owner.batchEnd < 0 && ::GetMessageA(&message, nullptr, 0, 0) > 0) {
                ::TranslateMessage(&message);
                ::DispatchMessageA(&message);
            }
            if (g_owner.batchEnd == 0 && g_owner.pages == kSheets) {
                ms = Ms(g_owner.lastPage - start);
            } else {
                std::string text;
                int code = 0;
                scan.Driver()->GetCustomError(text, code);
                error = "the batch ended with " + std::to_string(g_owner.batchEnd) + " after " +
                        std::to_string(g_owner.pages) + " pages: " + text;
            }
        }
        g_owner.scan = nullptr;
    }
    ::DestroyWindow(owner);
    return ms;
}

}  // namespace

int main() {
    std::string error;
    if (!Install(error)) {
        std::printf("scanner batch: %s\n", error.c_str());
        return 1;
    }
    // The best of a few runs of each: the machine is shared.
    double direct = -1, twain = -1;
    for (int run = 0; run < kRuns && error.empty(); ++run) {
        const double d = DirectBatch(error);
        if (!error.empty()) break;
        const double t = TwainBatch(error);
        if (d > 0 && (direct < 0 || d < direct)) direct = d;
        if (t > 0 && (twain < 0 || t < twain)) twain = t;
    }
    if (direct <= 0 || twain <= 0) {
        std::printf("scanner batch: %s\n", error.c_str());
        return 1;
    }
    std::printf(
        "batch of %d grey letters at %d dpi over the scanner's driver: directly %.0f ms, through "
        "TWAIN %.0f ms to the last page\n",
        kSheets, kResolution, direct, twain);
    std::printf("ratio %.2f (reference: at most %.1f)\n", twain / direct, kReference);
    return 0;
}
