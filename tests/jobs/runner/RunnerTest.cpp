// A button job from the service pipe to the page files: the runner's run in this process, with a
// pipe server of the test's own, a registered job store and the scripted data source.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ClientRig.h"
#include "JobReader.h"
#include "JobRun.h"
#include "PageSaver.h"
#include "common/Format.h"
#include "jobstore/JobCommon.h"
#include "jobstoretest/Com.h"
#include "testsupport/Watcher.h"

using namespace jobstoretest;

namespace {

// The event here is no real GUID, yet the runs below succeed with it: what they do follows from
// the button that the pipe names.
constexpr const char* kCommandLine =
    "/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000 /StiEvent:{QX}";

/// The event library's side of the runner pipe: answers 2 with the button and records the rest.
class PipeServer {
public:
    // The pipe exists once the constructor returns, so a runner started afterwards finds the name.
    // It allows one instance, so a test must destroy one server before it makes the next.
    explicit PipeServer(int button) : m_button(button) {
        m_name = qx::Format("\\\\.\\pipe\\QX410 runner test %lu", ::GetCurrentProcessId());
        m_pipe = ::CreateNamedPipeA(m_name.c_str(), PIPE_ACCESS_DUPLEX,
                                    PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 0, 3000,
                                    nullptr);
        // Started last, because Serve uses the pipe handle at once.
        m_thread = std::thread([this] { Serve(); });
    }
    // The order matters: the pending pipe call is cancelled, the thread joined, and only then the
    // handle closed, so that Serve does not work on a closed handle.
    ~PipeServer() {
        ::CancelIoEx(m_pipe, nullptr);
        // Received may have joined the thread already, and a second join would throw.
        if (m_thread.joinable()) m_thread.join();
        ::CloseHandle(m_pipe);
    }
    const char* Name() const { return m_name.c_str(); }
    // Waits for the server thread to end, which makes the list complete and lets it be read
    // without a lock. Call it after the run; before a client has come and gone it would block.
    std::vector<std::int32_t> Received() {
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }

private:
    // Serves one client. A normal run sends 2, 3, 4 and 5: the first is answered with the button,
    // 3 and 4 are only noted, and 5 is noted and ends the loop.
    void Serve() {
        // A client that connects between the creation of the pipe and this call makes it fail with
        // ERROR_PIPE_CONNECTED, although the connection stands.
        if (!::ConnectNamedPipe(m_pipe, nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED)
            return;
        for (;;) {
            std::int32_t code = 0;
            DWORD n = 0;
            // A client that closes its end makes the read fail, which ends the thread as well.
            if (!::ReadFile(m_pipe, &code, 4, &n, nullptr) || n != 4) return;
            // Recorded before the code is judged, so the closing 5 is in the list too.
            m_received.push_back(code);
            if (code == 2) ::WriteFile(m_pipe, &m_button, 4, &n, nullptr);
            if (code != 2 && code != 3 && code != 4) return;
        }
    }

    int m_button;
    std::string m_name;
    HANDLE m_pipe;
    std::thread m_thread;
    // Filled by the server thread; the test's thread reads it only after the join.
    std::vector<std::int32_t> m_received;
};

// GetTempPathA ends its result with a backslash, so the name is appended directly. A folder that
// exists already is used with the files in it; EmptyFolder clears it.
std::string TempFolder(const char* name) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + name;
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

// True for a folder as well as for a file.
bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// RunJob works on the test's own thread, with the pipe server on a second one. A test writes the
// job, installs the scripted source, starts the server and names the box it expects, all before
// the run.
class Runner : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::CoInitialize(nullptr);
        HMODULE store = ::LoadLibraryW(L"JobCommon.dll");
        ASSERT_TRUE(store);
        auto reg = reinterpret_cast<HRESULT(WINAPI*)()>(
            reinterpret_cast<void*>(::GetProcAddress(store, "DllRegisterServer")));
        ASSERT_EQ(reg(), S_OK);
    }

    /// Button 3 holds job 3 with this function and file type, saving to `folder`.
    void WriteJob(int function, int fileType, const std::string& folder) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Velmo Electronics Inc.");
        ComPtr<IJobs> jobs;
        ASSERT_EQ(::CoCreateInstance(CLSID_Jobs, nullptr, CLSCTX_INPROC_SERVER, IID_IJobs, &jobs),
                  S_OK);
        jobs->put_NumOfJob(10);
        Bstr name(L"QX-410");
        jobs->put_scanner_name(name);
        ComPtr<IJob> job;
        jobs->get_Job(3, &job);
        ASSERT_TRUE(job);
        // The assertion leaves only this lambda, so WriteJob goes on after a failed value; the
        // failure still counts against the test.
        auto put = [&](const wchar_t* key, Variant value) {
            Bstr k(key);
            ASSERT_EQ(job->put_data(k, *value), S_OK) << testsupport::Narrow(key);
        };
        put(L"function id", Variant::I4(function));
        put(L"title", Variant::Text(L"Test job"));
        // Only the save function, 0, has a folder, file name and file type; for the others the
        // folder argument is unused.
        if (function == 0) {
            std::wstring wide(folder.begin(), folder.end());
            put(L"save_path", Variant::Text(wide.c_str()));
            put(L"filename", Variant::Text(L"page"));
            put(L"filetype", Variant::I4(fileType));
            put(L"mypicture", Variant::I4(0));
        }
        ASSERT_EQ(job->write(), S_OK);
        auto common = [&](const wchar_t* key, long value) {
            Bstr k(key);
            jobs->put_data(k, *Variant::I4(value));
        };
        // Names count from 0, so this puts job 3 on button 3, the button that most servers below
        // answer with.
        common(L"RegistedJobNo2", 3);
        common(L"MonitorOpen", 0);
        ASSERT_EQ(jobs->write(), S_OK);
    }

    // Rows of 40 pixels take 120 bytes in colour and 40 in grey. Both are multiples of four, so
    // the files carry no padding and their sizes are easy to check. The script is returned by
    // value, so a test may change its copy.
    static ScriptedScript TwoPages() {
        ScriptedScript script = rig::EmptyScript();
        script.pageCount = 2;
        script.pages[0] = rig::MakePage(40, 20, TWPT_RGB);
        script.pages[1] = rig::MakePage(40, 20, TWPT_GRAY);
        return script;
    }

    // Asks the loaded source for its record, so it has to be called before the test frees that
    // library. The buffer starts at the largest size and is cut to the count returned.
    static std::vector<ScriptedEvent> EventsOf(HMODULE source) {
        auto events = reinterpret_cast<ScriptedEventsProc>(
            reinterpret_cast<void*>(::GetProcAddress(source, "ScriptedEvents")));
        std::vector<ScriptedEvent> out(kScriptedMostEvents);
        out.resize(events(out.data(), kScriptedMostEvents));
        return out;
    }
};

TEST_F(Runner, ASaveJobKeepsEveryPageAsANewBitmapFile) {
    const std::string folder = TempFolder("runner-save");
    WriteJob(0, 0, folder);
    // A file of an earlier run is never overwritten.
    ::CloseHandle(::CreateFileA((folder + "\\page0001.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, 0, nullptr));
    HMODULE source = rig::InstallSource("ScriptedSource.ds", TwoPages());
    PipeServer server(3);
    EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 0);
    // The whole exchange with the service: the question for the button, two notices and the
    // closing code.
    EXPECT_EQ(server.Received(), (std::vector<std::int32_t>{2, 3, 4, 5}));
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(
        ::GetFileAttributesExA((folder + "\\page0001.bmp").c_str(), GetFileExInfoStandard, &data));
    // Still empty, so the earlier file was left alone and the numbering began at 2.
    EXPECT_EQ(data.nFileSizeLow, 0u);
    ASSERT_TRUE(
        ::GetFileAttributesExA((folder + "\\page0002.bmp").c_str(), GetFileExInfoStandard, &data));
    // 54 bytes of headers and 20 rows of 120 bytes: 2454.
    EXPECT_EQ(data.nFileSizeLow, 14u + 40 + 120 * 20) << "24-bit page";
    ASSERT_TRUE(
        ::GetFileAttributesExA((folder + "\\page0003.bmp").c_str(), GetFileExInfoStandard, &data));
    // The palette has 256 entries of four bytes, so the file has 54 + 1024 + 800 = 1878 bytes.
    EXPECT_EQ(data.nFileSizeLow, 14u + 40 + 1024 + 40 * 20) << "8-bit page with its palette";
    EXPECT_FALSE(Exists(folder + "\\page0004.bmp"));
    // The runner scanned with memory transfers, its own yield procedure and the 0x8100 switch.
    bool memory = false, custom = false;
    // Each matching event overwrites the flag, so the last value set for a capability decides.
    for (const ScriptedEvent& e : EventsOf(source)) {
        if (e.dat == DAT_CAPABILITY && e.msg == MSG_SET && e.cap == ICAP_XFERMECH)
            memory = e.value == TWSX_MEMORY;
        if (e.dat == DAT_CAPABILITY && e.msg == MSG_SET && e.cap == vlmcap::kCustom8100)
            custom = e.value == 1;
    }
    EXPECT_TRUE(memory);
    EXPECT_TRUE(custom);
    ::FreeLibrary(source);
}

TEST_F(Runner, OtherFileTypesAreSavedAsBitmapsAndTheUserIsTold) {
    const std::string folder = TempFolder("runner-pdf");
    WriteJob(0, 2, folder);
    HMODULE source = rig::InstallSource("ScriptedSource.ds", TwoPages());
    PipeServer server(3);
    testsupport::ExpectBox(L"names PDF files");
    // The notice is no failure: the run still returns 0 and the pages are kept.
    EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 0);
    EXPECT_TRUE(Exists(folder + "\\page0001.bmp"));
    ::FreeLibrary(source);
}

TEST_F(Runner, DeliveriesThisSystemDoesNotMakeAreRefusedBeforeAnySheetIsFed) {
    for (int function : {1, 2, 3}) {
        WriteJob(function, 0, "");
        HMODULE source = rig::InstallSource("ScriptedSource.ds", TwoPages());
        PipeServer server(3);
        testsupport::ExpectBox(L"which this system does not do");
        EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 1);
        // A refused job goes through the same exchange as a successful one, so the service is not
        // left waiting.
        EXPECT_EQ(server.Received(), (std::vector<std::int32_t>{2, 3, 4, 5})) << function;
        // A source feeds paper only after it has been enabled, so the lack of MSG_ENABLEDS shows
        // that the refusal came first.
        for (const ScriptedEvent& e : EventsOf(source))
            EXPECT_FALSE(e.dat == DAT_USERINTERFACE && e.msg == MSG_ENABLEDS) << function;
        ::FreeLibrary(source);
    }
}

TEST_F(Runner, AJamKeepsThePagesSavedAndIsReportedAsAFailure) {
    const std::string folder = TempFolder("runner-jam");
    WriteJob(0, 0, folder);
    ScriptedScript script = TwoPages();
    // Index 1 is the second page: the first has been delivered and saved by the time the failure
    // comes.
    script.pages[1].failInfoCode = -4426;
    HMODULE source = rig::InstallSource("ScriptedSource.ds", script);
    PipeServer server(3);
    testsupport::ExpectBox(L"The scan failed");
    EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 1);
    EXPECT_EQ(server.Received(), (std::vector<std::int32_t>{2, 3, 4, 5}));
    EXPECT_TRUE(Exists(folder + "\\page0001.bmp"));
    EXPECT_FALSE(Exists(folder + "\\page0002.bmp"));
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_FALSE(boxes.empty());
    // The last box must carry the source's own error text, not just the general message.
    EXPECT_NE(boxes.back().text.find(L"Scripted driver error -4426"), std::wstring::npos);
    ::FreeLibrary(source);
}

TEST_F(Runner, PagesThatCannotBeSavedStopTheScanAndAreReported) {
    // A folder that cannot be reached makes the very first save fail, hence the count of 0 pages
    // in the box.
    WriteJob(0, 0, "Z:\\no such folder\\for the runner");
    HMODULE source = rig::InstallSource("ScriptedSource.ds", TwoPages());
    PipeServer server(3);
    testsupport::ExpectBox(L"could not be saved");
    EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 1);
    EXPECT_EQ(server.Received(), (std::vector<std::int32_t>{2, 3, 4, 5}));
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(L"0 pages were kept"), std::wstring::npos);
    ::FreeLibrary(source);
}

TEST_F(Runner, AnUnknownButtonStillFreesTheService) {
    WriteJob(0, 0, TempFolder("runner-none"));
    // The service answers 0, which is no button.
    PipeServer server(0);
    testsupport::ExpectBox(L"did not name a job button");
    EXPECT_EQ(runner::RunJob(kCommandLine, {server.Name(), 3000}), 1);
    // Code 3 is left out because no job was found to run, but 4 and 5 still go out and release the
    // service.
    EXPECT_EQ(server.Received(), (std::vector<std::int32_t>{2, 4, 5}));
}

TEST_F(Runner, TheCommonValuesComeWithTheJobInBytes) {
    WriteJob(0, 0, TempFolder("runner-common"));
    {
        ComPtr<IJobs> jobs;
        ASSERT_EQ(::CoCreateInstance(CLSID_Jobs, nullptr, CLSCTX_INPROC_SERVER, IID_IJobs, &jobs),
                  S_OK);
        jobs->put_NumOfJob(10);
        Bstr name(L"QX-410");
        jobs->put_scanner_name(name);
        // This is a new object, so it first loads what WriteJob stored before more values are
        // added and written.
        ASSERT_EQ(jobs->read(), S_OK);
        auto put = [&](const wchar_t* key, Variant value) {
            Bstr k(key);
            ASSERT_EQ(jobs->put_data(k, *value), S_OK) << testsupport::Narrow(key);
        };
        put(L"MailSize", Variant::I4(3));
        // Stored as a 16-bit number, unlike its neighbours, so the reader has to accept both
        // widths.
        put(L"DisplayWarning2", Variant::I2(1));
        put(L"MonitorPath2", Variant::Text(L"C:\\watched"));
        put(L"WarningSize2", Variant::I4(7));
        put(L"MonitorOpen", Variant::I4(1));
        ASSERT_EQ(jobs->write(), S_OK);
    }
    const runner::JobRecord job = runner::ReadButtonJob(3);
    EXPECT_EQ(job.title, "Test job");
    EXPECT_TRUE(job.monitorOpen);
    // The store holds megabytes and the record bytes: 3 becomes 3145728, and the 7 below 7340032.
    EXPECT_EQ(job.mailLimitBytes, 3u * 1048576);
    EXPECT_TRUE(job.warnings[2].display);
    EXPECT_EQ(job.warnings[2].path, "C:\\watched");
    EXPECT_EQ(job.warnings[2].bytes, 7u * 1048576);
    // Nothing was stored for index 1, so the warning is off and its limit 0.
    EXPECT_FALSE(job.warnings[1].display);
    EXPECT_EQ(job.warnings[1].bytes, 0u);
}

TEST_F(Runner, WithoutTheServiceNothingRuns) {
    testsupport::ExpectBox(L"does not answer");
    EXPECT_EQ(runner::RunJob(kCommandLine, {"\\\\.\\pipe\\nobody serves this", 300}), 1);
    testsupport::ExpectBox(L"started by the scanner's job buttons");
    // No pipe exists here either, so the result 2 instead of 1 shows that the command line is
    // judged before the service is asked.
    EXPECT_EQ(runner::RunJob("", {"\\\\.\\pipe\\nobody", 300}), 2);
}

/// The names of the files in `folder`, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = ::FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        // The search also returns the entries "." and "..", which are folders and drop out here.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (::FindNextFileA(search, &found));
    ::FindClose(search);
    // The order of a search depends on the file system; sorting lets the tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder outlives the test program, so files of an earlier run would shift the page numbers.
std::string EmptyFolder(const char* name) {
    const std::string folder = TempFolder(name);
    for (const std::string& file : FilesIn(folder)) ::DeleteFileA((folder + "\\" + file).c_str());
    return folder;
}

/// A 24-bit page of 8 x 4 pixels.
struct SmallPage {
    // Eight pixels of three bytes make 24 bytes a row, already a multiple of four, so the saved
    // rows need no padding.
    SmallPage() : rows(24 * 4, 0x5A) {
        // The record points into this object's own rows, so the page must outlive each save, and a
        // copy would still point at the original's rows.
        record.image.lpImage = rows.data();
        record.image.width = 8;
        record.image.height = 4;
        record.image.sync = 24;
        record.image.bufferSize = static_cast<std::uint32_t>(rows.size());
        record.image.bitsPerSample = 8;
        record.image.samplesPerPixel = 3;
        record.image.xResolution = 100;
    }
    // 54 bytes of headers and 96 of pixels: 150 for a whole page.
    static constexpr DWORD kFileBytes = 14 + 40 + 24 * 4;
    std::vector<std::uint8_t> rows;
    lmr::PageRecord record{};
};

// A type of its own, so that EXPECT_THROW cannot be met by some other exception from the saver.
struct Killed {};

// Stands in for a process that dies in mid-write by throwing out of the saver's callback. The rule
// tested is that a name ending in .bmp stands for a whole page, and a page still being written has
// another ending.
TEST(PageFiles, ARunEndedWhileAPageIsWrittenLeavesNoPageAndTheNextRunTakesItsNumber) {
    const std::string folder = EmptyFolder("runner-killed");
    SmallPage page;
    {
        runner::PageSaver saver(folder, "page");
        ASSERT_TRUE(saver.Save(page.record));
        std::vector<std::string> atTheMoment;
        // Set after the first save, so only the second page is interrupted. The folder is listed
        // before the throw, to show what another program would see at that moment.
        saver.OnWriting([&] {
            atTheMoment = FilesIn(folder);
            throw Killed{};  // nothing of the run goes on past this moment
        });
        EXPECT_THROW(saver.Save(page.record), Killed);
        for (const std::string& name : atTheMoment)
            EXPECT_TRUE(name == "page0001.bmp" || !name.ends_with(".bmp")) << name;
        // The count rises only when a page is complete.
        EXPECT_EQ(saver.Saved(), 1) << "the monitor counts the pages on the disk";
    }
    // Checked after the block has destroyed the saver: the part file is still there, as it would
    // be after a killed process.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"page0001.bmp", "page0002.bmp.part"}));
    // The next run removes what the ended one left and numbers on from the last whole page; files
    // that only look alike stay.
    for (const char* name : {"page.part", "other0001.bmp.part"})
        ::CloseHandle(::CreateFileA((folder + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr));
    // A new saver on the same folder and name plays the next run. Page 2 was never completed, so
    // its number is free and is used again.
    runner::PageSaver next(folder, "page");
    ASSERT_TRUE(next.Save(page.record));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"other0001.bmp.part", "page.part",
                                                         "page0001.bmp", "page0002.bmp"}));
    for (const char* name : {"page0001.bmp", "page0002.bmp"}) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(
            ::GetFileAttributesExA((folder + "\\" + name).c_str(), GetFileExInfoStandard, &data));
        // Both pages have the full 150 bytes, so nothing of the interrupted write ended up in the
        // second.
        EXPECT_EQ(data.nFileSizeLow, SmallPage::kFileBytes) << name;
    }
}

}  // namespace
