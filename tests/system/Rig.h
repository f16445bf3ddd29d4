#pragma once
// One scanner for the whole-system loops: the driver module loaded by a host, the simulated
// scanner behind it, and sheets whose faces show where a page was cut.

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/IsisHost.h"

namespace systemtest {

inline constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                               kSamplesPerPixel = 277, kXResolution = 282, kYResolution = 283,
                               kPageSize = 1294, kScanAhead = 1293, kYield = 1299, kScanType = 1300,
                               kAutoSize = 1403, kDeskew = 4176;
inline constexpr std::int32_t kSimplex = 3, kDuplex = 4;
inline constexpr std::int32_t kNoPage = -4401, kCancel = -4526;

/// How a batch ended and what it gave.
struct Batch {
    std::vector<host::Page> pages;
    host::PageEnd end = host::PageEnd::kError;
    std::int32_t result = 0;
    std::int32_t Code() const { return host::IsisHost::Code(result); }
};

/// What the loops set before a batch.
struct ScanSetup {
    int samples = 1;  // 1 grey or black and white, 3 colour
    int bits = 8;     // 1 black and white
    int dpi = 100;
    bool duplex = true;
    bool scanAhead = true;
    bool autoSize = false;
    bool deskew = false;
    bool textEnhancement = false;  // a black-and-white page with the driver's text enhancement
};

/// The paper the faces are printed on, at 100 dpi.
enum class Paper { kA4, kLegal };

class Scanner {
public:
    /// Powers the simulated scanner on, writes the faces and opens and starts the driver.
    explicit Scanner(Paper paper = Paper::kA4);
    ~Scanner();

    host::IsisHost& Host() { return *m_host; }
    /// Ends the driver, unloads it, and loads, opens and starts it anew.
    void Restart();
    /// Ends the driver and unloads it.
    void Unload();

    /// Empties the feeder and puts `sheets` two-sided sheets of the faces into it.
    bool Load(int sheets);
    /// The page size of the paper, the tags of `setup`, then the host's sink; false if the
    /// driver refuses one.
    bool Configure(const ScanSetup& setup);
    /// Reads pages until the batch ends; `afterPage`, when set, runs after each whole page and
    /// stops the reading when it answers false.
    Batch Read(bool (*afterPage)(Scanner&, const Batch&) = nullptr);
    /// Loads `sheets` sheets and reads them: the batch that shows the scanner still works.
    Batch ScanAgain(int sheets);
    /// Whether `Read` keeps the pages' bytes (the default) or drops each page's bytes once it has
    /// been read and checked, as a host does that writes its pages away.
    void KeepBytes(bool keep) { m_keepBytes = keep; }
    /// Feeds the sheets of every later `Load` askew by `degrees`, clockwise.
    void Skew(double degrees) { m_skew = degrees; }

private:
    void Start();

    std::unique_ptr<host::IsisHost> m_host;
    std::string m_front, m_back;
    Paper m_paper;
    ScanSetup m_setup;
    bool m_keepBytes = true;
    double m_skew = 0;
};

/// Where `got` differs from the same side of a batch without faults, band by band; empty when
/// it is the same page. A page cut short and filled up differs in its lower bands.
std::string Differences(const host::Page& got, const host::Page& want);

/// Ends the process with a message naming `what` and the windows it has open when it is not
/// destroyed within `seconds`: a hang then names its case, and a dialog that waits for an answer
/// shows as one, instead of running into the program's time limit.
class Watchdog {
public:
    Watchdog(std::string what, int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD __stdcall Watch(void* self);
    std::string m_what;
    DWORD m_milliseconds;
    HANDLE m_done = nullptr;
    HANDLE m_thread = nullptr;
};

/// A file as the disk holds it.
struct FileState {
    std::uint64_t size;
    FILETIME written;
};
using Files = std::map<std::string, FileState>;
/// Every file below `folder` (whole paths), without following links.
Files FilesUnder(const std::string& folder);
/// The files of `after` that are new or changed since `before`.
std::vector<std::string> Changed(const Files& before, const Files& after);

/// The threads of this process now.
int ThreadCount();
/// Where each thread of this process but the caller's started: the module's file name, or
/// "no module" for a thread whose code has been unloaded under it.
std::vector<std::string> ThreadStarts();
/// The files in the temporary folder (names only), sorted.
std::vector<std::string> TemporaryFiles();

/// What this process holds now.
struct Usage {
    std::uint64_t committedBytes = 0;  // memory committed to the process
    std::uint32_t handles = 0;
    int threads = 0;
};
Usage UsageNow();

/// The most memory committed to this process while the watch lived, sampled every few
/// milliseconds on a thread of its own.
class PeakWatch {
public:
    PeakWatch();
    ~PeakWatch();
    PeakWatch(const PeakWatch&) = delete;
    PeakWatch& operator=(const PeakWatch&) = delete;
    /// Ends the sampling and answers the peak in bytes.
    std::uint64_t Stop();

private:
    static DWORD __stdcall Sample(void* self);
    HANDLE m_done = nullptr;
    HANDLE m_thread = nullptr;
    std::uint64_t m_peak = 0;
};

}  // namespace systemtest
