/*
 * Builds printed test sheets, runs the driver on them through a host, and measures what the pages
 * and the process look like afterwards. A scanner writes its two faces to temporary bitmaps once,
 * and each load puts those same files into the feeder; pages read back are compared as brightness
 * averages over the bands the faces were drawn with. Configuring comes before reading, and the
 * last setup is kept so that a restarted driver gets it again. The remaining helpers take readings
 * of files, threads, handles and memory that a caller can compare before and after a run. The two
 * background watchers share one pattern: an event ends their thread, and the thread is joined
 * before its object goes away.
 */
#include "Rig.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "testsupport/TestFiles.h"
#include "Setup.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

// The sheets are printed at 100 dpi; each batch scans into a page of the sheet's own size.
constexpr int kSheetDpi = 100;
struct SheetSize {
    int width, length;
};
// Pixels at kSheetDpi: A4 is 210 mm or 8.27 in wide, so 827, and Legal is 8.5 x 14 in, so 850 x
// 1400.
constexpr SheetSize kA4{827, 1169}, kLegal{850, 1400};
// Drawing, measuring and reporting all divide by this number, so a page is only comparable when it
// was measured with the count its face was drawn with.
constexpr int kBands = 8;
// The one-value image mode, and its value for black and white with text enhancement.
constexpr std::uint16_t kModeEx = 1880;
constexpr std::int32_t kModeExText = 0x110100;
// How far a band's mean may move between two scans of the same side: sensor noise only.
constexpr int kBandTolerance = 10;
// A driver's load, open and start take a second or two; far longer is a hang.
constexpr int kStartSeconds = 120;

/// The grey of band `band` on the left half of a face; the right half has its opposite. The
/// back runs the bands the other way, so no two sides and no two bands look alike.
int BandGrey(bool back, int band) {
    // On the front, band 0 is 20 and band 7 is 209; on the back band 0 takes b = 7 and so 209.
    // Eight bands at a step of 27 stay within a byte, also after the right half's 255 - grey; more
    // bands need a smaller step.
    const int b = back ? kBands - 1 - band : band;
    return 20 + b * 27;
}

bool WriteFace(const std::string& path, bool back, SheetSize size) {
    return testsupport::WriteBitmap(path, size.width, size.length, [&](int x, int y) {
        // Multiplying before dividing gives every row a band from 0 to 7: the last row of A4, 1168
        // * 8 / 1169, is 7.
        const int grey = BandGrey(back, y * kBands / size.length);
        const int v = x < size.width / 2 ? grey : 255 - grey;
        // The three samples follow v differently, so mixed-up colour channels change the means
        // too: v = 20 gives 249, 20 and 10.
        return testsupport::Rgb{static_cast<std::uint8_t>(255 - v / 3),
                                static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v / 2)};
    });
}

// Widens char by char without a code page, which is right for ASCII paths only.
std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

/// The mean of every sample over one half of one band.
std::vector<double> BandMeans(const host::Page& page) {
    // Expects 8-bit samples in rows without padding, and bytes still present for width * length *
    // samples; Differences checks the depth before it calls.
    const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
    const int samples = page.Long(kSamplesPerPixel, 1);
    std::vector<double> means;
    for (int band = 0; band < kBands; ++band) {
        // Neighbouring bands share their edge and the last ends exactly at length, so no row is
        // lost or counted twice: 1169 rows give 0 to 146 for band 0 and 1022 to 1169 for band 7.
        const int y0 = band * length / kBands, y1 = (band + 1) * length / kBands;
        for (const auto& [x0, x1] : {std::pair{0, width / 2}, std::pair{width / 2, width}}) {
            for (int s = 0; s < samples; ++s) {
                double sum = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        sum += page.bytes[(static_cast<std::size_t>(y) * width + x) * samples + s];
                // The means come out by band, then left and right half, then sample: 16 for a grey
                // page, 48 for colour. The floor of 1 keeps a page too small to fill every band
                // from dividing by zero.
                means.push_back(sum / std::max(1, (y1 - y0) * (x1 - x0)));
            }
        }
    }
    return means;
}

// How long the hang's report waits for the list of windows: a window call may be caught in the
// same hang.
constexpr DWORD kWindowListMilliseconds = 5000;

BOOL CALLBACK PrintOwnWindow(HWND window, LPARAM) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // EnumWindows goes through the top-level windows of every process; TRUE means carry on with
    // the next.
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    char title[256] = {}, kind[64] = {};
    ::GetWindowTextA(window, title, sizeof title);
    ::GetClassNameA(window, kind, sizeof kind);
    std::fprintf(stderr, "HANG: window open: \"%s\" (class %s)\n", title, kind);
    return TRUE;
}

DWORD __stdcall PrintOwnWindows(void*) {
    ::EnumWindows(PrintOwnWindow, 0);
    return 0;
}

}  // namespace

// The faces must be on disk before Start, which hands their paths to the simulated scanner.
Scanner::Scanner(Paper paper) : m_paper(paper) {
    m_front = testsupport::TemporaryPath("system-front.bmp");
    m_back = testsupport::TemporaryPath("system-back.bmp");
    const SheetSize size = paper == Paper::kLegal ? kLegal : kA4;
    WriteFace(m_front, false, size);
    WriteFace(m_back, true, size);
    sim::Control::Reset();
    Start();
}

Scanner::~Scanner() { Unload(); }

void Scanner::Start() {
    // A start that hangs names itself at once, instead of running into the program's time limit
    // with nothing said.
    Watchdog dog("the driver's load, open and start", kStartSeconds);
    std::string error;
    scanhost::Options settingsOnly;
    settingsOnly.sheets.push_back({Wide(m_front), Wide(m_back)});
    scanhost::PrepareScanner(settingsOnly, error);
    sim::Control::ClearFeeder();
    // The host is created even when loading or opening fails; Start is then not called on it.
    m_host = std::make_unique<host::IsisHost>(L"QX410.pxn");
    if (m_host->Loaded() && m_host->Open(1) == 0) m_host->Start();
}

void Scanner::Unload() {
    // A second call does nothing, so the destructor may follow an explicit Unload.
    if (!m_host) return;
    m_host->End();
    m_host.reset();
}

void Scanner::Restart() {
    Unload();
    Start();
    // Applies the last setup again, or the defaults of ScanSetup if Configure was never called.
    Configure(m_setup);
}

bool Scanner::Load(int sheets) {
    scanhost::Options o;
    // Every sheet uses the same two files, so any front can be compared with any other front of
    // the same setup.
    o.sheets.assign(static_cast<std::size_t>(sheets), {Wide(m_front), Wide(m_back)});
    o.sheetDpi = kSheetDpi;
    if (m_skew != 0) o.skew = m_skew;
    std::string error;
    return scanhost::PrepareScanner(o, error);
}

bool Scanner::Configure(const ScanSetup& setup) {
    // Kept before the tags are sent, so a setup the driver refuses is still the one Restart tries
    // again. Restart passes m_setup itself, which makes this a harmless self-assignment.
    m_setup = setup;
    host::IsisHost& h = *m_host;
    // The page size a user picks for these sheets: the driver's first size need not be theirs.
    const char* page = m_paper == Paper::kLegal ? "Legal - 8.5 x 14 in" : "A4 - 210 x 297 mm";
    // The chain stops at the first refusal and leaves the later tags unsent and the sink
    // unconnected. Text enhancement, automatic size and deskew are sent only when wanted; when
    // false, the driver keeps the value it has.
    return h.SetText(kPageSize, page) == 0 && h.SetLong(kSamplesPerPixel, setup.samples) == 0 &&
           h.SetLong(kBitsPerSample, setup.bits) == 0 &&
           (!setup.textEnhancement || h.SetLong(kModeEx, kModeExText) == 0) &&
           h.SetRational(kXResolution, setup.dpi, 1) == 0 &&
           h.SetRational(kYResolution, setup.dpi, 1) == 0 &&
           h.SetLong(kScanType, setup.duplex ? kDuplex : kSimplex) == 0 &&
           h.SetLong(kScanAhead, setup.scanAhead ? 1 : 0) == 0 &&
           (!setup.autoSize || h.SetLong(kAutoSize, 1) == 0) &&
           (!setup.deskew || h.SetLong(kDeskew, 1) == 0) && h.ConnectSink() >= 0;
}

Batch Scanner::Read(bool (*afterPage)(Scanner&, const Batch&)) {
    Batch batch;
    for (;;) {
        host::Page page;
        batch.end = m_host->ReadPage(page, 65535, batch.result);
        // Only whole pages join the batch; whatever the page holds when the reading ends otherwise
        // is dropped.
        if (batch.end != host::PageEnd::kPage) return batch;
        batch.pages.push_back(std::move(page));
        // The page is already in the batch here, so the callback finds it, with its bytes, as the
        // last one.
        const bool more = !afterPage || afterPage(*this, batch);
        // Swapping with an empty vector gives the memory back, which clear() need not do. It comes
        // after the callback, which may still need the bytes.
        if (!m_keepBytes) std::vector<std::uint8_t>().swap(batch.pages.back().bytes);
        // A batch stopped by the callback keeps kPage as its end, which tells it from one that ran
        // out.
        if (!more) return batch;
    }
}

Batch Scanner::ScanAgain(int sheets) {
    Load(sheets);
    return Read();
}

std::string Differences(const host::Page& got, const host::Page& want) {
    for (const std::uint16_t tag : {kImageWidth, kImageLength, kSamplesPerPixel, kBitsPerSample})
        if (got.Long(tag) != want.Long(tag))
            return "tag " + std::to_string(tag) + " is " + std::to_string(got.Long(tag)) + " for " +
                   std::to_string(want.Long(tag));
    if (got.bytes.size() != want.bytes.size())
        return std::to_string(got.bytes.size()) + " bytes for " + std::to_string(want.bytes.size());
    // Only 8-bit pages have their contents compared; at other depths equal tags and an equal byte
    // count pass as the same page.
    if (got.Long(kBitsPerSample) != 8) return {};
    const std::vector<double> a = BandMeans(got), b = BandMeans(want);
    std::string out;
    // The index leads back to the band: a colour page has 48 means, 6 per band, so mean 13 is in
    // band 2.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i] - b[i]) > kBandTolerance)
            out += "band " + std::to_string(i / (a.size() / kBands)) + ": " +
                   std::to_string(static_cast<int>(a[i])) + " for " +
                   std::to_string(static_cast<int>(b[i])) + "; ";
    return out;
}

Watchdog::Watchdog(std::string what, int seconds)
    : m_what(std::move(what)), m_milliseconds(static_cast<DWORD>(seconds) * 1000) {
    // The event must exist before the thread, which waits on it at once.
    m_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = ::CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
}

Watchdog::~Watchdog() {
    ::SetEvent(m_done);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    ::CloseHandle(m_done);
}

DWORD __stdcall Watchdog::Watch(void* self) {
    auto* dog = static_cast<Watchdog*>(self);
    // The destructor's signal ends the watch quietly; anything else, normally the time running
    // out, goes on to the report.
    if (::WaitForSingleObject(dog->m_done, dog->m_milliseconds) == WAIT_OBJECT_0) return 0;
    std::fprintf(stderr, "HANG: %s did not end within %lu s\n", dog->m_what.c_str(),
                 dog->m_milliseconds / 1000);
    // A dialog that the driver opened and no one answers looks like a hang from outside; its
    // title tells the two apart.
    if (HANDLE lister = ::CreateThread(nullptr, 0, &PrintOwnWindows, nullptr, 0, nullptr)) {
        ::WaitForSingleObject(lister, kWindowListMilliseconds);
        ::CloseHandle(lister);
    }
    // TerminateProcess does not flush the C streams, so this must come first.
    std::fflush(stderr);
    // At once: a hung thread may hold the locks that an orderly exit waits for.
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return 0;
}

Files FilesUnder(const std::string& folder) {
    Files files;
    WIN32_FIND_DATAA found{};
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    // A folder that is not there counts as empty, so files created in it later show up as new.
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        const std::string name = found.cFileName;
        // A link back to a parent folder would otherwise make the recursion endless.
        if (name == "." || name == ".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::string path = folder + "\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            files.merge(FilesUnder(path));
        } else {
            // The high half is widened before the shift: high 1 and low 1073741824 make 5368709120
            // bytes.
            files[path] = {(std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                           found.ftLastWriteTime};
        }
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    return files;
}

std::vector<std::string> Changed(const Files& before, const Files& after) {
    std::vector<std::string> changed;
    for (const auto& [path, state] : after) {
        const auto old = before.find(path);
        // Any difference in time counts, an older one too. Files that are gone from `after` are
        // not reported.
        if (old == before.end() || old->second.size != state.size ||
            ::CompareFileTime(&old->second.written, &state.written) != 0)
            changed.push_back(path);
    }
    return changed;
}

int ThreadCount() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    int count = 0;
    const DWORD self = ::GetCurrentProcessId();
    // The snapshot holds the threads of the whole system, whatever process id is asked for, hence
    // the owner test.
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == self) ++count;
    ::CloseHandle(snapshot);
    return count;
}

std::vector<std::string> ThreadStarts() {
    using QueryFn = LONG(__stdcall*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kStartAddress = 9;  // the thread's own start, not the system's thunk
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
    std::vector<std::string> starts;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !query) return starts;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    const DWORD self = ::GetCurrentProcessId(), me = ::GetCurrentThreadId();
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != self || entry.th32ThreadID == me) continue;
        HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        // A thread may have ended since the snapshot was taken; it is left out.
        if (!thread) continue;
        void* start = nullptr;
        std::string where = "unknown";
        if (query(thread, kStartAddress, &start, sizeof start, nullptr) == 0) {
            HMODULE module = nullptr;
            char name[MAX_PATH] = {};
            if (::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     static_cast<const char*>(start), &module) &&
                ::GetModuleFileNameA(module, name, MAX_PATH)) {
                const char* slash = std::strrchr(name, '\\');
                where = slash ? slash + 1 : name;
            } else {
                where = "no module";
            }
        }
        ::CloseHandle(thread);
        starts.push_back(where);
    }
    ::CloseHandle(snapshot);
    // Sorted, so that two lists compare without regard to the order in which threads were listed.
    std::sort(starts.begin(), starts.end());
    return starts;
}

std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE find = ::FindFirstFileA(testsupport::TemporaryPath("*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

/// The handles this process holds, from the system's table of every handle: the process's own
/// count is not kept under Wine.
std::uint32_t HandleCount() {
    using QueryFn = LONG(__stdcall*)(ULONG, void*, ULONG, ULONG*);
    constexpr ULONG kHandleInformation = 16;
    constexpr LONG kTooSmall = static_cast<LONG>(0xC0000004);
    struct Entry {
        USHORT process, creatorBack;
        UCHAR type, attributes;
        USHORT value;
        void* object;
        ULONG access;
    };
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    std::vector<std::uint8_t> table(1 << 20);
    LONG status = kTooSmall;
    // The table may grow between two calls, so the buffer is doubled until one call succeeds,
    // starting from 1 MiB.
    while ((status = query(kHandleInformation, table.data(), static_cast<ULONG>(table.size()),
                           nullptr)) == kTooSmall)
        table.resize(table.size() * 2);
    if (status != 0) return 0;
    ULONG count = 0;
    std::memcpy(&count, table.data(), sizeof count);
    // An entry holds just 16 bits of the process id, so the own id is cut the same way: 70000
    // compares as 4464.
    const auto self = static_cast<USHORT>(::GetCurrentProcessId());
    std::uint32_t mine = 0;
    for (ULONG i = 0; i < count; ++i) {
        Entry entry;
        // The count takes up a whole pointer's width before the first entry. In a 32-bit build
        // entry 2 starts at 4 + 2 * 16 = 36. Copying avoids reading an Entry in place from a byte
        // buffer.
        std::memcpy(&entry, table.data() + sizeof(ULONG_PTR) + i * sizeof entry, sizeof entry);
        if (entry.process == self) ++mine;
    }
    return mine;
}

/// The memory committed to the process; Wine keeps this count, not the private usage.
std::uint64_t CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

}  // namespace

Usage UsageNow() {
    Usage usage;
    // Memory is read first, because HandleCount allocates a table of at least 1 MiB that could
    // otherwise show up in the figure.
    usage.committedBytes = CommittedBytes();
    usage.handles = HandleCount();
    usage.threads = ThreadCount();
    return usage;
}

PeakWatch::PeakWatch() {
    // Set before the thread starts; from then on only the thread writes it, so no lock is needed.
    m_peak = CommittedBytes();
    m_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = ::CreateThread(nullptr, 0, &PeakWatch::Sample, this, 0, nullptr);
}

PeakWatch::~PeakWatch() { Stop(); }

std::uint64_t PeakWatch::Stop() {
    if (m_thread) {
        ::SetEvent(m_done);
        ::WaitForSingleObject(m_thread, INFINITE);
        ::CloseHandle(m_thread);
        ::CloseHandle(m_done);
        // Cleared handles let Stop be called again, as the destructor does, and answer the same
        // peak.
        m_thread = m_done = nullptr;
    }
    // Read after the thread has been joined, so no sample can still be on its way.
    return m_peak;
}

DWORD __stdcall PeakWatch::Sample(void* self) {
    auto* watch = static_cast<PeakWatch*>(self);
    constexpr DWORD kEvery = 5;  // ms: a page's buffers live for much longer
    do {
        // Samples before the first wait, so even a very short watch gets one; a rise and fall
        // between two samples goes unseen.
        watch->m_peak = std::max(watch->m_peak, CommittedBytes());
    } while (::WaitForSingleObject(watch->m_done, kEvery) == WAIT_TIMEOUT);
    return 0;
}

}  // namespace systemtest
