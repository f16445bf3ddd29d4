// The scan flow as the device sees it, through the scanner's driver module and the simulated
// scanner: how many SCAN commands a batch sends, the page and feed counters, the unload after a
// cancel, a stop while the scanner runs ahead, the stop key while idle, a batch separation and
// the settings saved at batch start.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Setup.h"
#include "host/IsisHost.h"
#include "sim/Control.h"
#include "testsupport/Watcher.h"

namespace {

constexpr std::uint16_t kBitsPerSample = 258, kSamplesPerPixel = 277, kXResolution = 282,
                        kYResolution = 283, kScanAhead = 1293, kYield = 1299, kScanType = 1300,
                        kScannedPages = 1829, kFedSheets = 1830, kDetectJobSep = 1447,
                        kJobSepDetected = 1448, kBatchPartition = 1803, kManualFeed = 2140,
                        kScanWait = 1792, kTotalCounter = 1847;
constexpr std::uint32_t kGetTwainInfo = 789;
constexpr std::int32_t kDuplex = 4, kSimplex = 3;
constexpr std::int32_t kNoPage = -4401, kCancel = -4526;
constexpr std::uint8_t kScan = 0x1B, kObjectPosition = 0x31, kStopBatch = 0xD8, kRead = 0x28;

/// A sheet of plain white paper, letter size.
sim::SheetSpec WhiteSheet() {
    sim::SheetSpec sheet{};
    sheet.front.kind = simcore::FaceKind::Generated;
    sheet.front.id = static_cast<std::uint8_t>(simcore::PatternId::Plain);
    sheet.front.colour = 0xFFFFFF;
    sheet.back = sheet.front;
    return sheet;
}

/// Commands of the log since the last ClearLog with this opcode.
std::vector<sim::LogEntry> Commands(std::uint8_t opcode) {
    std::vector<sim::LogEntry> found;
    for (const sim::LogEntry& entry : sim::Control::CommandLog())
        if (entry.cdb[0] == opcode) found.push_back(entry);
    return found;
}

std::atomic<bool> g_cancel{false};
std::int32_t __stdcall CancellingYield() { return g_cancel ? kCancel : 0; }

/// The driver's own settings, in the Windows folder's setscan.ini; an empty value removes the key.
void DriverSetting(const char* key, const std::string& value) {
    char folder[MAX_PATH] = {};
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    const std::string file = std::string(folder) + "\\setscan.ini";
    ::WritePrivateProfileStringA("QX410", key, value.empty() ? nullptr : value.c_str(),
                                 file.c_str());
}

class ModuleFlow : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("QX_FLOW_LOG")) DriverSetting("WriteLog", "1");
        sim::Control::Reset();
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(scanhost::Options{}, error)) << error;
        sim::Control::ClearFeeder();
        ASSERT_TRUE(m_host.Loaded());
        OpenDriver();
    }

    /// Opens and starts the driver for black and white pages at 100 dpi, as a host hears them.
    void OpenDriver() {
        ASSERT_EQ(m_host.Open(1), 0);
        ASSERT_GE(m_host.Start(), 0);
        ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
        ASSERT_EQ(m_host.SetLong(kBitsPerSample, 1), 0);
        ASSERT_EQ(m_host.SetRational(kXResolution, 100, 1), 0);
        ASSERT_EQ(m_host.SetRational(kYResolution, 100, 1), 0);
        ASSERT_GE(m_host.ConnectSink(), 0);
    }
    void TearDown() override { sim::Control::PaceFeeder(0); }

    static void Load(int sheets) {
        ASSERT_TRUE(sim::Control::LoadSheets(
            std::vector<sim::SheetSpec>(static_cast<std::size_t>(sheets), WhiteSheet())));
    }

    /// Reads the batch to its end: the number of pages, and how and with what the last read ended.
    int ReadBatch(host::PageEnd& end, std::int32_t& result, int stopAfter = -1) {
        int pages = 0;
        for (;;) {
            if (pages == stopAfter) {
                if (m_host.SetLong(kScanAhead, 0) != 0) ADD_FAILURE() << "the stop was refused";
            }
            host::Page page;
            end = m_host.ReadPage(page, 65535, result);
            if (end != host::PageEnd::kPage) return pages;
            ++pages;
        }
    }

    std::int32_t Counter(std::uint16_t tag) {
        std::int32_t value = -1;
        EXPECT_EQ(m_host.GetLong(tag, value), 0) << tag;
        return value;
    }

    host::IsisHost m_host{L"QX410.pxn"};
};

TEST_F(ModuleFlow, ScanningAheadSendsOneScanPerBatchOtherwiseOnePerSheet) {
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    // The first batch at a resolution calibrates with SCANs of its own.
    Load(1);
    host::PageEnd end{};
    std::int32_t result = 0;
    ASSERT_EQ(ReadBatch(end, result), 1);
    for (const std::int32_t ahead : {1, 0}) {
        SCOPED_TRACE(ahead ? "scanning ahead" : "sheet by sheet");
        ASSERT_EQ(m_host.SetLong(kScanAhead, ahead), 0);
        Load(3);
        sim::Control::ClearLog();
        EXPECT_EQ(ReadBatch(end, result), 3);
        EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
        EXPECT_EQ(Commands(kScan).size(), ahead ? 1u : 3u);
    }
}

TEST_F(ModuleFlow, EachBatchOnOneDriverScansAsItsOwnSettingsSay) {
    // What a batch leaves behind (the pages it finished, the line size of its reads) must not
    // shape the next one: batches with other sides, resolutions and jam-less feeding in turn.
    constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kFeederJamless = 1881;
    const struct {
        std::int32_t jamless, scanType, dpi;
        int sheets, pages;
    } kBatches[] = {{1, kSimplex, 100, 3, 3},
                    {1, kDuplex, 200, 2, 4},
                    {0, kSimplex, 300, 2, 2},
                    {1, kSimplex, 100, 2, 2}};
    for (const auto& b : kBatches) {
        SCOPED_TRACE(std::to_string(b.dpi) + " dpi" + (b.scanType == kDuplex ? " duplex" : "") +
                     (b.jamless ? " jam-less" : ""));
        ASSERT_EQ(m_host.SetLong(kFeederJamless, b.jamless), 0);
        ASSERT_EQ(m_host.SetLong(kScanType, b.scanType), 0);
        ASSERT_EQ(m_host.SetRational(kXResolution, b.dpi, 1), 0);
        ASSERT_EQ(m_host.SetRational(kYResolution, b.dpi, 1), 0);
        Load(b.sheets);
        int pages = 0;
        for (;;) {
            host::Page page;
            std::int32_t result = 0;
            if (m_host.ReadPage(page, 65535, result) != host::PageEnd::kPage) {
                EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
                break;
            }
            ++pages;
            // The default page, Letter, whole, in whole lines of one bit.
            const std::int32_t width = page.Long(kImageWidth), length = page.Long(kImageLength);
            EXPECT_NEAR(width, 8.5 * b.dpi, b.dpi / 50.0) << pages;
            EXPECT_NEAR(length, 11.0 * b.dpi, b.dpi / 50.0) << pages;
            EXPECT_EQ(page.bytes.size(), static_cast<std::size_t>((width + 7) / 8) * length)
                << pages;
        }
        EXPECT_EQ(pages, b.pages);
    }
}

TEST_F(ModuleFlow, TheCountersCountEverySideAndEverySheet) {
    // A two-sided sheet is read as one page of both sides: two scanned sides, one sheet fed.
    const struct {
        std::int32_t scanType;
        int sheets, sides, fed;
    } kCases[] = {{kSimplex, 3, 3, 3}, {kDuplex, 2, 4, 2}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.scanType == kDuplex ? "duplex" : "simplex");
        ASSERT_EQ(m_host.SetLong(kScanType, c.scanType), 0);
        const std::int32_t scanned = Counter(kScannedPages), fed = Counter(kFedSheets);
        Load(c.sheets);
        host::PageEnd end{};
        std::int32_t result = 0;
        EXPECT_EQ(ReadBatch(end, result), c.sides);
        EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
        EXPECT_EQ(Counter(kScannedPages) - scanned, c.sides);
        EXPECT_EQ(Counter(kFedSheets) - fed, c.fed);
        EXPECT_EQ(sim::Control::SheetsFed() >= c.sheets, true);
    }
}

TEST_F(ModuleFlow, ACancelUnloadsTheSheetAndTheNextBatchRuns) {
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    Load(3);
    g_cancel = false;
    ASSERT_EQ(m_host.SetLong(kYield, static_cast<std::int32_t>(
                                         reinterpret_cast<std::intptr_t>(&CancellingYield))),
              0);
    sim::Control::ClearLog();
    host::Page page;
    std::int32_t result = 0;
    ASSERT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kPage);
    g_cancel = true;
    EXPECT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kError);
    EXPECT_EQ(host::IsisHost::Code(result), kCancel);
    bool unloaded = false;
    for (const sim::LogEntry& entry : Commands(kObjectPosition))
        unloaded = unloaded || (entry.cdb[1] & 0x07) == 0;
    EXPECT_TRUE(unloaded) << "no OBJECT POSITION unload after the cancel";

    g_cancel = false;
    m_host.SetLong(kYield, 0);
    sim::Control::ClearFeeder();
    Load(1);
    host::PageEnd end{};
    EXPECT_EQ(ReadBatch(end, result), 1);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
}

TEST_F(ModuleFlow, AStopWhileScanningAheadSendsStopBatchAndTheNextBatchRuns) {
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 1), 0);
    Load(6);
    sim::Control::PaceFeeder(30);  // two seconds a sheet: the stop comes while sheets remain
    sim::Control::ClearLog();
    host::PageEnd end{};
    std::int32_t result = 0;
    const int pages = ReadBatch(end, result, 1);
    EXPECT_GE(pages, 1);
    EXPECT_LT(pages, 6);
    EXPECT_FALSE(Commands(kStopBatch).empty()) << "no STOP BATCH";
    EXPECT_GT(sim::Control::SheetsInFeeder(), 0);

    sim::Control::PaceFeeder(0);
    sim::Control::ClearFeeder();
    ASSERT_EQ(m_host.SetLong(kScanAhead, 1), 0);
    Load(1);
    EXPECT_EQ(ReadBatch(end, result), 1);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
}

TEST_F(ModuleFlow, TheStopKeyWhileIdleFailsExactlyOnePageQuery) {
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 0), 0);
    Load(1);
    sim::Control::PressButton(sim::PanelKey::JobButton2);  // its job is SCANNER_STOP
    std::int32_t answer = 0;
    m_host.PageWaiting(answer);
    EXPECT_EQ(answer, 1) << "the first query after the stop key finds no page";
    // The key is spent: the batch that follows finds the sheet.
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 1);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
}

TEST_F(ModuleFlow, TheJobButtonOfTheStopJobStopsARunningBatch) {
    for (const std::int32_t ahead : {0, 1}) {
        SCOPED_TRACE(ahead ? "scanning ahead" : "sheet by sheet");
        ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
        ASSERT_EQ(m_host.SetLong(kScanAhead, ahead), 0);
        sim::Control::ClearFeeder();
        Load(6);
        sim::Control::PaceFeeder(30);  // two seconds a sheet: the press comes while sheets remain
        host::Page page;
        std::int32_t result = 0;
        ASSERT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kPage);
        sim::Control::PressButton(sim::PanelKey::JobButton2);  // its job is SCANNER_STOP
        host::PageEnd end{};
        const int pages = 1 + ReadBatch(end, result);
        EXPECT_LT(pages, 6);
        EXPECT_GT(sim::Control::SheetsInFeeder(), 0) << "the batch ran to the last sheet";
        sim::Control::PaceFeeder(0);
    }
}

/// The connection that the driver's start finds in the user's ISIS folder.
void Connection(const char* name) {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string file = std::string(folder) + "\\ISIS Drivers\\setscan.ini";
    ::WritePrivateProfileStringA("QX410", "Connection", name, file.c_str());
}

TEST_F(ModuleFlow, WithoutAScannerThePagesAreSimulatedAtTheirAnnouncedSize) {
    m_host.End();
    sim::Control::ClearLog();
    const std::uint32_t commands = sim::Control::CommandCount();
    Connection("None");
    OpenDriver();
    Connection("STI - 0001");
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 8), 0);
    for (int n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        host::Page page;
        std::int32_t result = 0;
        ASSERT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kPage);
        const std::int32_t width = page.Long(256), length = page.Long(257);
        EXPECT_GT(width, 0);
        EXPECT_GT(length, 0);
        const std::size_t line =
            static_cast<std::size_t>(width) * page.Long(258, 1) * page.Long(277, 1) / 8;
        EXPECT_EQ(page.bytes.size(), line * static_cast<std::size_t>(length));
    }
    EXPECT_EQ(sim::Control::CommandCount(), commands) << "a command reached the simulated scanner";
    EXPECT_TRUE(sim::Control::CommandLog().empty());
}

/// The panel counter in the scanner's panel page (bytes 4 to 7).
std::int64_t PanelCounter() {
    const std::vector<std::uint8_t> page = sim::Control::PanelPage();
    if (page.size() < 8) return -1;
    return std::int64_t{page[4]} << 24 | page[5] << 16 | page[6] << 8 | page[7];
}

TEST_F(ModuleFlow, StartAndEndSwitchTheStartLampOffAndLeaveThePanelCounter) {
    const std::int64_t counter = PanelCounter();
    ASSERT_GE(counter, 0);
    // Each of end and start reads the panel page and sends it back with the lamp off.
    const auto lampOffSends = [] {
        int sends = 0;
        for (const sim::LogEntry& send : Commands(0x2A)) sends += send.cdb[2] == 0x84;
        return sends;
    };
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start ? "start" : "end");
        sim::Control::ClearLog();
        sim::Control::LightStartLamp();
        if (start)
            OpenDriver();
        else
            m_host.End();
        EXPECT_GE(lampOffSends(), 1);
        EXPECT_EQ(sim::Control::PanelPage()[2], 0) << "the start lamp";
        EXPECT_EQ(PanelCounter(), counter);
    }
}

TEST_F(ModuleFlow, SaveSettingsWritesTheTagsAtBatchStart) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "qx410-saved-settings.ini";
    ::DeleteFileA(file.c_str());
    DriverSetting("SaveSettings", "1");
    DriverSetting("SettingFileName", file);
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    Load(1);
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 1);
    DriverSetting("SaveSettings", "");
    DriverSetting("SettingFileName", "");
    std::vector<char> section(65536);
    const DWORD length = ::GetPrivateProfileSectionA(
        "QX410", section.data(), static_cast<DWORD>(section.size()), file.c_str());
    EXPECT_GT(length, 0u) << "no settings in " << file;
    ::DeleteFileA(file.c_str());
}

TEST_F(ModuleFlow, TheLogShowsEachPagesEventsInOrderOnTheScanThread) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "Mirva_Driver.LOG";
    // The log's switch is read when the driver is opened.
    m_host.End();
    ::DeleteFileA(log.c_str());
    DriverSetting("WriteLog", "1");
    OpenDriver();
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    Load(2);
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 2);
    m_host.End();
    if (!std::getenv("QX_FLOW_LOG")) DriverSetting("WriteLog", "");

    // The events of each page, as the scan thread logged them.
    const char* const kEvents[] = {"ScanPageStart START", "ScanForwardTags Start",
                                   "ScanReadData START", "ScanPageFinish Start"};
    std::string seen;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        for (int i = 0; i < 4; ++i) {
            const std::size_t at = line.find(kEvents[i]);
            if (at == std::string::npos) continue;
            const bool scanThread = line.find("[SCAN    :") != std::string::npos;
            // A line names its event once; the read-data event logs once per round.
            if (!seen.empty() && seen.back() == '0' + i) continue;
            seen += scanThread ? static_cast<char>('0' + i) : '?';
        }
    }
    EXPECT_EQ(seen, "01230123") << "0 page start, 1 forward tags, 2 read data, 3 page finish";
}

TEST_F(ModuleFlow, TheLogNamesItsThreadsAndTracesEveryDeviceCommandOnce) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string log = std::string(temp) + "Mirva_Driver.LOG";
    m_host.End();
    ::DeleteFileA(log.c_str());
    ::DeleteFileA((std::string(temp) + "Mirva_Driver0.LOG").c_str());
    DriverSetting("WriteLog", "1");
    sim::Control::ClearLog();
    OpenDriver();
    ASSERT_EQ(m_host.SetLong(kScanType, kDuplex), 0);
    Load(2);
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 4);
    m_host.End();
    if (!std::getenv("QX_FLOW_LOG")) DriverSetting("WriteLog", "");

    std::map<int, int> traced;  // per operation code
    std::vector<std::string> threads;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
        const std::size_t open = line.find('[');
        if (open != std::string::npos && line.size() > open + 9) {
            const std::string name = line.substr(open + 1, 8);
            if (std::find(threads.begin(), threads.end(), name) == threads.end())
                threads.push_back(name);
        }
        // One upper-case line per command: "SCSI: N: ", "SCSI: R: ", "SCSI: W: ", the sense
        // that the transport fetched after a refusal too.
        const std::size_t at = line.find("SCSI: ");
        if (at == std::string::npos || line.size() < at + 9) continue;
        const char letter = line[at + 6];
        if ((letter != 'N' && letter != 'R' && letter != 'W') || line[at + 7] != ':') continue;
        // A layout's name stands before its bytes: "SCSI: N: TestUnitReadyCDB: 00 ...".
        std::string bytes = line.substr(at + 9);
        const std::size_t named = bytes.find(": ");
        if (named != std::string::npos && named < bytes.find(' ')) bytes = bytes.substr(named + 2);
        ++traced[std::stoi(bytes.substr(0, 2), nullptr, 16)];
    }
    for (const char* name : {"APPLI   ", "SCAN    ", "FILTER  ", "STITHRD "})
        EXPECT_NE(std::find(threads.begin(), threads.end(), name), threads.end())
            << "no line of thread " << name;
    std::map<int, int> sent;
    for (const sim::LogEntry& entry : sim::Control::CommandLog()) ++sent[entry.cdb[0]];
    EXPECT_EQ(traced, sent) << "device commands and trace lines differ";
}

TEST_F(ModuleFlow, TheCapabilityPageIsAskedForOncePerProcess) {
    // The driver opened once in SetUp; a second open of the loaded module asks nothing again.
    m_host.End();
    OpenDriver();
    int capability = 0;
    for (const sim::LogEntry& entry : sim::Control::CommandLog())
        if (entry.cdb[0] == 0x12 && entry.cdb[1] == 0x01 && entry.cdb[2] == 0xF0 &&
            entry.cdb[4] == 40)
            ++capability;
    // The library asks for its own, longer page beside it.
    EXPECT_EQ(capability, 1) << "the driver's own 40-byte page";
}

/// "CommandStatistics" on: the switch is read at the module's first command, in the first open.
class ModuleStatistics : public ModuleFlow {
protected:
    static void Switch(const char* value) {
        char folder[MAX_PATH] = {};
        ::GetWindowsDirectoryA(folder, MAX_PATH);
        ::WritePrivateProfileStringA("Options", "CommandStatistics", value,
                                     (std::string(folder) + "\\setscan.ini").c_str());
    }
    static void SetUpTestSuite() { Switch("1"); }
    static void TearDownTestSuite() { Switch(nullptr); }
};

TEST_F(ModuleStatistics, ABatchEndsWithTheBoxOfItsReadTimes) {
    testsupport::ExpectBox(L"bytes x");
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    Load(1);
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 1);
    ASSERT_TRUE(testsupport::WaitForBoxes(1, 10000));
    const testsupport::SeenBox box = testsupport::BoxesSeen().front();
    EXPECT_EQ(box.caption, L"Statistics");
    // A line per transfer length of the page's READs: "%d bytes x %d: total %d ms: %f KB/s".
    EXPECT_NE(box.text.find(L" KB/s"), std::wstring::npos) << testsupport::Narrow(box.text);
}

// The scan thread reads ahead while the host's thread asks the device for its total counter
// after every page: the device never has two commands in hand at once.
TEST_F(ModuleFlow, TwoThreadsNeverMeetAtTheDevice) {
    ASSERT_EQ(m_host.SetLong(kScanType, kDuplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 1), 0);
    Load(6);  // more sides than the scan may keep waiting, so it must pause for the host
    sim::Control::ClearLog();
    int pages = 0;
    std::int32_t result = 0;
    for (;;) {
        host::Page page;
        if (m_host.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
        ++pages;
        std::int32_t total = -1;
        EXPECT_EQ(m_host.GetLong(kTotalCounter, total), 0);
    }
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    EXPECT_EQ(pages, 12);

    // Both threads were at the device within the batch: service reads lie between image reads.
    const std::vector<sim::LogEntry> log = sim::Control::CommandLog();
    const auto isImageRead = [](const sim::LogEntry& e) {
        return e.cdb[0] == kRead && e.cdb[2] == 0;
    };
    const auto first = std::find_if(log.begin(), log.end(), isImageRead);
    const auto last = std::find_if(log.rbegin(), log.rend(), isImageRead).base();
    ASSERT_NE(first, log.end());
    const auto serviceReads = std::count_if(
        first, last, [](const sim::LogEntry& e) { return e.cdb[0] == kRead && e.cdb[2] == 0x8C; });
    EXPECT_GE(serviceReads, 3) << "the host's reads did not meet the scan";
    EXPECT_EQ(sim::Control::MostCommandsAtOnce(), 1u);
}

TEST_F(ModuleFlow, NoImageReadAsksForMoreThanTheNegotiatedSize) {
    // A grey letter page at 300 dpi is some 8 MB: it takes many READs of the largest size.
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 8), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(m_host.SetRational(kYResolution, 300, 1), 0);
    Load(1);
    sim::Control::ClearLog();
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 1);
    const std::uint32_t largest = sim::Control::MaxTransfer() - 32;  // as the start negotiated it
    std::uint32_t longest = 0;
    int images = 0;
    for (const sim::LogEntry& read : Commands(kRead)) {
        if (read.cdb[2] != 0) continue;  // image data only
        ++images;
        longest = std::max(longest, read.dataLength);
    }
    EXPECT_GT(images, 1);
    EXPECT_LE(longest, largest);
    EXPECT_GT(longest, largest / 2) << "the READs do not use the size they may";
}

TEST_F(ModuleFlow, APageQueryOutsideAScanChecksTheUnitAndWritesThePanelBack) {
    const std::vector<std::uint8_t> before = sim::Control::PanelPage();
    ASSERT_GE(before.size(), 8u);
    sim::Control::ClearLog();
    std::int32_t answer = 0;
    m_host.PageWaiting(answer);
    EXPECT_EQ(answer, 1) << "an empty feeder has no page";
    bool ready = false, read = false, written = false;
    for (const sim::LogEntry& entry : sim::Control::CommandLog()) {
        ready = ready || entry.cdb[0] == 0x00;
        read = read || (entry.cdb[0] == 0x28 && entry.cdb[2] == 0x84);
        written = written || (read && entry.cdb[0] == 0x2A && entry.cdb[2] == 0x84);
    }
    EXPECT_TRUE(ready) << "no TEST UNIT READY";
    EXPECT_TRUE(written) << "the panel block was not read and written back";
    const std::vector<std::uint8_t> after = sim::Control::PanelPage();
    ASSERT_GE(after.size(), 8u);
    EXPECT_EQ(after[2] & 0x01, 0) << "the start lamp stays on";
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 4, after.begin() + 8),
              std::vector<std::uint8_t>(before.begin() + 4, before.begin() + 8))
        << "the panel counter changed";
    // The device is left unlocked: a batch runs after the query.
    Load(1);
    host::PageEnd end{};
    std::int32_t result = 0;
    EXPECT_EQ(ReadBatch(end, result), 1);
}

/// The columns at the left and at the right edge of a one-bit page that are dark from top to
/// bottom: the scanner's roller beside the sheet.
std::pair<int, int> DarkEdges(const host::Page& page) {
    const int width = page.Long(256), length = page.Long(257);
    const std::size_t line = static_cast<std::size_t>(width + 7) / 8;
    const bool whiteIsZero = page.Long(262, 1) == 0;
    const auto dark = [&](int x) {
        int black = 0;
        for (int y = 0; y < length; ++y) {
            const int bit =
                page.bytes[static_cast<std::size_t>(y) * line + x / 8] >> (7 - x % 8) & 1;
            black += whiteIsZero ? bit : 1 - bit;
        }
        return black * 10 > length * 9;
    };
    int left = 0, right = 0;
    while (left < width && dark(left)) ++left;
    while (right < width - left && dark(width - 1 - right)) ++right;
    return {left, right};
}

TEST_F(ModuleFlow, TheWindowIsCentredInTheWidestOneAndTheMarginWidensIt) {
    // Sheets of the page's width, which the scanner takes in the middle of its feeder. A page
    // centred in the widest window shows no roller beside the sheet; a margin adds its width of
    // roller on both sides alike as far as the widest window reaches, and a negative one cuts as
    // much off the sheet.
    constexpr std::uint16_t kPageSize = 1294, kMargin = 5316, kMarginmm = 5317;
    const struct {
        const char* page;
        double inches;               // the page's width
        std::int32_t width, length;  // the sheet's, in 1/1200 inch
        std::int32_t margin;         // millimetres
    } cases[] = {{"A5 - 148 x 210 mm", 14.8 / 2.54, 6992, 9921, 0},
                 {"A5 - 148 x 210 mm", 14.8 / 2.54, 6992, 9921, 10},
                 {"A5 - 148 x 210 mm", 14.8 / 2.54, 6992, 9921, -10},
                 {"Letter - 8.5 x 11 in", 8.5, 10200, 13200, 10}};
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ", margin " + std::to_string(c.margin) + " mm");
        ASSERT_EQ(m_host.SetText(kPageSize, c.page), 0);
        ASSERT_EQ(m_host.SetLong(kMargin, c.margin != 0 ? 1 : 0), 0);
        if (c.margin != 0) {
            ASSERT_EQ(m_host.SetLong(kMarginmm, c.margin), 0);
        }
        sim::SheetSpec sheet = WhiteSheet();
        sheet.width = c.width;
        sheet.length = c.length;
        ASSERT_TRUE(sim::Control::LoadSheets({sheet}));
        host::Page page;
        std::int32_t result = 0;
        ASSERT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kPage);
        const std::int32_t width = page.Long(256);
        ASSERT_EQ(page.bytes.size(), static_cast<std::size_t>((width + 7) / 8) *
                                         static_cast<std::size_t>(page.Long(257)));
        // The margin in pixels at 100 dpi, kept inside the widest window of 8.5 inches.
        const int m = c.margin * 10 * 100 / 254, room = static_cast<int>(850 - c.inches * 100) / 2;
        EXPECT_NEAR(width, c.inches * 100 + 2 * std::min(m, room), 2);
        const auto [left, right] = DarkEdges(page);
        EXPECT_NEAR(left, std::clamp(m, 0, room), 2);
        EXPECT_NEAR(right, std::clamp(m, 0, room), 2);
        host::PageEnd end{};
        EXPECT_EQ(ReadBatch(end, result), 0);
        EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    }
    m_host.SetLong(kMargin, 0);
}

namespace {

/// The threads of this process.
int ThreadCount() {
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId();
    ::CloseHandle(snapshot);
    return count;
}

bool MutexExists(const std::string& name) {
    HANDLE mutex = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex) ::CloseHandle(mutex);
    return mutex != nullptr;
}

}  // namespace

TEST_F(ModuleFlow, EndingTheDriverInMidScanReturnsPromptlyAndLeavesNothingRunning) {
    std::string scanner;
    ASSERT_EQ(m_host.GetText(1290, scanner), 0);  // ScannerID: the mutexes carry its name
    const std::string mutex = "VLM_MUTEX_QX410-" + scanner;
    ASSERT_TRUE(MutexExists(mutex));
    const int started = ThreadCount();  // the still-image thread runs from the start on
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 1), 0);
    Load(6);
    sim::Control::PaceFeeder(30);
    host::Page page;
    std::int32_t result = 0;
    ASSERT_EQ(m_host.ReadPage(page, 65535, result), host::PageEnd::kPage);
    EXPECT_GT(ThreadCount(), started) << "no scan thread ran";
    const DWORD start = ::GetTickCount();
    m_host.End();
    EXPECT_LT(::GetTickCount() - start, 5000u) << "the end waited for the scan";
    EXPECT_GT(sim::Control::SheetsInFeeder(), 0) << "the scan ran to the last sheet";
    EXPECT_FALSE(MutexExists(mutex));
    // The scan, filter and still-image threads are gone (a thread may take a moment to leave).
    for (int wait = 0; wait < 40 && ThreadCount() >= started; ++wait) ::Sleep(50);
    EXPECT_LT(ThreadCount(), started);
}

/// Presses Start (1) or Stop (2) on the panel of the library that the driver loaded (the one the
/// installation laid among the maker's shared files).
bool PressOnPanel(int key) {
    HMODULE library = ::GetModuleHandleA("vlmpanel.dll");
    auto press = library ? reinterpret_cast<void(WINAPI*)(int)>(
                               reinterpret_cast<void*>(::GetProcAddress(library, "QxPanelPress")))
                         : nullptr;
    if (press) press(key);
    return press != nullptr;
}

/// The host's wait, as an interactive host yields: it answers its own thread's messages.
std::int32_t __stdcall PumpingYield() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    return 0;
}

/// The operator: puts a sheet in and presses Start while the driver waits for paper, then Stop
/// at the next wait, until told that the host is done.
DWORD WINAPI OperatorAtThePanel(void* context) {
    auto* finished = static_cast<std::atomic<bool>*>(context);
    ::Sleep(1500);
    sim::Control::LoadSheets({WhiteSheet()});
    PressOnPanel(1);
    for (int i = 0; i < 40 && !*finished; ++i) {
        ::Sleep(500);
        if (i >= 6) PressOnPanel(2);
    }
    return 0;
}

/// A separation started at the panel, as one host hears it: the shape of the batch (S separation,
/// P page, N no page, E error) and whether tag 1448 came with the separation.
struct SeparationHeard {
    std::string shape;
    bool tagged = false;
};

class PanelSeparation : public ModuleFlow {
protected:
    SeparationHeard Run(bool twainHost) {
        SeparationHeard heard;
        // The panel is loaded when the driver is opened.
        m_host.End();
        OpenDriver();
        if (twainHost) {
            // A TWAIN data source asks for the capability of a tag; from then on the driver
            // sends a separation in the image data, since such a host cannot take -4464.
            std::int32_t capability = 0;
            EXPECT_GE(m_host.Send(
                          kGetTwainInfo, kScanType,
                          static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&capability))),
                      0);
        }
        EXPECT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
        EXPECT_EQ(m_host.SetLong(kScanAhead, 0), 0);
        EXPECT_EQ(m_host.SetLong(kManualFeed, 3), 0);
        EXPECT_EQ(m_host.SetLong(kBatchPartition, 1), 0);  // every start at the panel separates
        EXPECT_EQ(m_host.SetLong(kDetectJobSep, 2), 0);
        std::int32_t value = 0;
        EXPECT_EQ(m_host.GetLong(kDetectJobSep, value), 0);
        EXPECT_EQ(value, 2);
        EXPECT_EQ(m_host.SetLong(kYield, static_cast<std::int32_t>(
                                             reinterpret_cast<std::intptr_t>(&PumpingYield))),
                  0);

        std::atomic<bool> done{false};
        HANDLE operatorThread = ::CreateThread(nullptr, 0, OperatorAtThePanel, &done, 0, nullptr);
        EXPECT_NE(operatorThread, nullptr);
        if (!operatorThread) return heard;
        for (int i = 0; i < 6; ++i) {
            host::Page page;
            std::int32_t result = 0;
            const host::PageEnd end = m_host.ReadPage(page, 65535, result);
            const bool separation =
                end == host::PageEnd::kBatchSeparator ||
                (end == host::PageEnd::kPage && page.Long(kJobSepDetected) == 1);
            if (separation) heard.tagged = page.Long(kJobSepDetected) == 1;
            heard.shape += end == host::PageEnd::kBatchSeparator ? "S"
                           : end == host::PageEnd::kPage         ? (separation ? "s" : "P")
                           : end == host::PageEnd::kNoPage       ? "N"
                                                                 : "E";
            if (end == host::PageEnd::kNoPage || end == host::PageEnd::kError) break;
        }
        done = true;
        ::WaitForSingleObject(operatorThread, 30000);
        ::CloseHandle(operatorThread);
        return heard;
    }
};

TEST_F(PanelSeparation, ReachesAnIsisHostAsItsTagAndCode) {
    const SeparationHeard heard = Run(false);
    EXPECT_EQ(heard.shape, "SPN") << "S separation, P page, N no page, E error";
    EXPECT_TRUE(heard.tagged) << "the separation came without tag 1448";
}

TEST_F(PanelSeparation, ReachesATwainHostAsItsTagOnAPageThatEndsAsAnyOther) {
    const SeparationHeard heard = Run(true);
    EXPECT_EQ(heard.shape, "sPN") << "s a page with tag 1448, P page, N no page, E error";
    EXPECT_TRUE(heard.tagged) << "the separation came without tag 1448";
}

/// What the operator of the automatic-feed test does and when.
struct PaperAtThePanel {
    std::atomic<DWORD> loaded{0};
    std::atomic<bool> paged{false};
    std::atomic<bool> finished{false};
};

/// Puts a sheet in without pressing a key, and presses Stop once the page has come.
DWORD WINAPI OperatorLoadsPaper(void* context) {
    auto* run = static_cast<PaperAtThePanel*>(context);
    ::Sleep(1000);
    sim::Control::ClearLog();
    sim::Control::LoadSheets({WhiteSheet()});
    run->loaded = ::GetTickCount();
    for (int i = 0; i < 60 && !run->finished; ++i) {
        ::Sleep(500);
        if (run->paged) PressOnPanel(2);
    }
    return 0;
}

TEST_F(ModuleFlow, AutomaticFeedingStartsOnlyAfterThePaperHasStayedItsWaitingTime) {
    m_host.End();
    OpenDriver();
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 0), 0);
    ASSERT_EQ(m_host.SetLong(kManualFeed, 3), 0);  // start on paper
    ASSERT_EQ(m_host.SetLong(kScanWait, 2), 0);
    ASSERT_EQ(m_host.SetLong(kYield, static_cast<std::int32_t>(
                                         reinterpret_cast<std::intptr_t>(&PumpingYield))),
              0);

    PaperAtThePanel run;
    HANDLE operatorThread = ::CreateThread(nullptr, 0, OperatorLoadsPaper, &run, 0, nullptr);
    ASSERT_NE(operatorThread, nullptr);
    host::Page page;
    std::int32_t result = 0;
    const host::PageEnd end = m_host.ReadPage(page, 65535, result);
    const DWORD arrived = ::GetTickCount();
    // The key polls of the wait (READ of the panel block) until the sheet is fed.
    int polls = 0;
    for (const sim::LogEntry& entry : sim::Control::CommandLog()) {
        if (entry.cdb[0] == kObjectPosition && (entry.cdb[1] & 0x07) == 1) break;
        polls += entry.cdb[0] == 0x28 && entry.cdb[2] == 0x84;
    }
    run.paged = true;
    host::Page next;
    const host::PageEnd after = m_host.ReadPage(next, 65535, result);
    run.finished = true;
    ::WaitForSingleObject(operatorThread, 30000);
    ::CloseHandle(operatorThread);

    ASSERT_EQ(end, host::PageEnd::kPage);
    ASSERT_NE(run.loaded.load(), 0u);
    const DWORD waited = arrived - run.loaded;
    EXPECT_GT(waited, 2000u) << "the feed started before the paper had stayed 2 s";
    EXPECT_LT(waited, 8000u);
    EXPECT_GE(polls, 1);
    EXPECT_LE(polls, static_cast<int>(waited / 1000) + 1)
        << "the panel was read more than once a second";
    EXPECT_EQ(after, host::PageEnd::kNoPage) << "Stop at the next wait ends the batch";
}

}  // namespace

namespace {

constexpr std::uint16_t kTwainYieldProc = 2176;
/// The answer of the TWAIN source's yield at which it asks to stop.
constexpr int kYieldsBeforeStop = 3;
std::atomic<int> g_twainYields{0};

/// The TWAIN source's yield: it lets the wait go on twice, then asks for the end.
std::int32_t __stdcall TwainYieldThatStops() {
    return ++g_twainYields >= kYieldsBeforeStop ? 1 : 0;
}

}  // namespace

TEST_F(ModuleFlow, ATwainYieldThatAnswersNonzeroEndsThePaperWait) {
    m_host.End();
    OpenDriver();
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kScanAhead, 0), 0);
    ASSERT_EQ(m_host.SetLong(kManualFeed, 3), 0);  // wait for paper in an empty feeder
    ASSERT_EQ(m_host.SetLong(kYield, static_cast<std::int32_t>(
                                         reinterpret_cast<std::intptr_t>(&PumpingYield))),
              0);
    g_twainYields = 0;
    ASSERT_EQ(m_host.SetLong(
                  kTwainYieldProc,
                  static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(&TwainYieldThatStops))),
              0);
    const DWORD start = ::GetTickCount();
    host::Page page;
    std::int32_t result = 0;
    const host::PageEnd end = m_host.ReadPage(page, 65535, result);
    const DWORD waited = ::GetTickCount() - start;
    const int yields = g_twainYields;
    m_host.SetLong(kTwainYieldProc, 0);
    m_host.SetLong(kYield, 0);

    EXPECT_EQ(end, host::PageEnd::kNoPage);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    EXPECT_EQ(yields, kYieldsBeforeStop) << "the wait went on after the stop, or never asked";
    EXPECT_LT(waited, 20000u);
}
