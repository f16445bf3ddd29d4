// The event library's exports over a fake device, with the test playing the job runner and the
// watcher on the two pipes.

#include <gtest/gtest.h>

#include <aclapi.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "DeviceEvents.h"
#include "FakeStiDevice.h"
#include "JobEvents.h"
#include "PipeServer.h"
#include "Settings.h"
#include "SharedMemory.h"
#include "Trace.h"
#include "common/UniqueHandle.h"

using namespace svc;
using svctest::FakeStiDevice;

namespace {

constexpr const wchar_t* kRunnerPipeName = L"\\\\.\\pipe\\QX-410 Service Pipe for JobRunner";
constexpr const wchar_t* kWatcherPipeName = L"\\\\.\\pipe\\QX-410 Service Pipe for JobWatch";

// A client of one of the pipes, following the client rules.
class PipeClient {
public:
    // Tries for about 5 s (100 attempts, 50 ms apart), because the server thread may not have made
    // its pipe yet. After that the handle stays empty and the bool conversion gives false.
    explicit PipeClient(const wchar_t* name) {
        for (int attempt = 0; attempt < 100 && !m_pipe; ++attempt) {
            // Asks for FILE_WRITE_DATA rather than GENERIC_WRITE: on a pipe the generic right also
            // contains the right to create an instance, which ordinary accounts are not granted.
            m_pipe.Reset(::CreateFileW(name, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                                       OPEN_EXISTING, 0, nullptr));
            if (!m_pipe) ::Sleep(50);  // the server makes a new instance every 300 ms at most
        }
    }
    explicit operator bool() const { return static_cast<bool>(m_pipe); }
    bool Send(std::int32_t value) {
        DWORD moved = 0;
        return ::WriteFile(m_pipe.Get(), &value, 4, &moved, nullptr) && moved == 4;
    }
    // Blocks until the server writes or closes its end. A closed connection or a short read gives
    // nullopt, which lets tests tell "no reply" from a reply of 0.
    std::optional<std::int32_t> Receive() {
        std::int32_t value = 0;
        DWORD moved = 0;
        if (!::ReadFile(m_pipe.Get(), &value, 4, &moved, nullptr) || moved != 4)
            return std::nullopt;
        return value;
    }
    void End() {
        Send(5);
        m_pipe.Reset();
    }
    /// Goes away as a killed client does: no 5, the handle closed.
    void Drop() { m_pipe.Reset(); }
    HANDLE Handle() const { return m_pipe.Get(); }

private:
    qx::UniqueKernelHandle m_pipe;
};

// A watcher that answers every question with `answer`, polling until stopped or paused.
class FakeWatcher {
public:
    // The test thread and the polling thread both use these four fields, so they are atomic.
    std::atomic<std::int32_t> answer{0};
    std::atomic<bool> silent{false};
    std::atomic<int> questions{0};
    std::atomic<std::int32_t> lastButton{0};

    FakeWatcher() : m_thread([this] { Run(); }) {}
    // The loop sees the flag after its current exchange and sleep, then ends the connection with
    // 5. Joining here keeps the thread from using members that are already destroyed.
    ~FakeWatcher() {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run() {
        PipeClient pipe(kWatcherPipeName);
        while (!m_stop) {
            if (!silent) {
                // One round of the watcher's protocol: 6 asks whether a question is waiting, and a
                // non-zero reply is followed by the button number, which is answered with one more
                // value. A zero reply ends the round with nothing further to read.
                if (!pipe.Send(6)) return;
                auto pending = pipe.Receive();
                if (!pending) return;
                if (*pending) {
                    lastButton = pipe.Receive().value_or(-1);
                    ++questions;
                    pipe.Send(answer);
                }
            }
            ::Sleep(50);
        }
        pipe.End();
    }

    // Declared before m_thread because members are initialized in this order: the thread starts in
    // the constructor and reads the flag at once.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class Events : public ::testing::Test {
protected:
    void SetUp() override {
        // Servers left running by an earlier test would carry their lock and button into this one.
        StopPipeServers();
        SetJobEventObserver([this](const JobEvent& event) {
            // The lock allows the observer to be called on another thread than the one that reads
            // the list.
            std::lock_guard<std::mutex> hold(m_lock);
            m_events.push_back(event);
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        SetJobEventObserver({});
        StopPipeServers();
    }

    // Gives the low 16 bits of the identifiers, which is the message code without severity and
    // facility, and empties the list. A call therefore covers just the events since the previous
    // one.
    std::vector<unsigned> Shown() {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<unsigned> shown;
        for (const auto& event : m_events) shown.push_back(event.identifier & 0xFFFF);
        m_events.clear();
        return shown;
    }
    // Leaves the list alone, so it has to be called before Shown(), which clears it.
    std::string LastDetail() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_events.empty() ? "" : m_events.back().detail;
    }

    // Sets the panel byte that the fake device will report, then raises the device event and
    // returns the identifier chosen for it.
    GUID Press(std::uint8_t panel) {
        device.panelByte = panel;
        return GetNotificationForSaltren(&device);
    }

    // A press while the runner holds the lock sets the ignore count back to 0.
    void ClearIgnoreCount() {
        ASSERT_TRUE(StartPipeServers());
        {
            PipeClient runner(kRunnerPipeName);
            runner.Send(3);
            // Send returns before the server thread has acted on the code. Without this wait the
            // press could come before the lock and leave the ignore count as it was.
            ASSERT_TRUE(WaitUntil([] { return RunnerServer()->get_DisableSVC(); }));
            Press(0);
            runner.Send(4);
            runner.End();
        }
        ASSERT_TRUE(WaitUntil([] { return !RunnerServer()->get_DisableSVC(); }));
        // Drops the records made by the press above, so the caller starts with an empty list.
        Shown();
    }

    // Polls a state that another thread changes, for at most about 5 s (200 times 25 ms), and
    // gives false when it never came about.
    static bool WaitUntil(const std::function<bool()>& condition) {
        for (int i = 0; i < 200; ++i) {
            if (condition()) return true;
            ::Sleep(25);
        }
        return false;
    }

    FakeStiDevice device;
    std::mutex m_lock;
    std::vector<JobEvent> m_events;
};

/// The trace file of this process, written while the file sink is switched on.
std::string PipeLogPath() {
    char folder[MAX_PATH];
    ::GetTempPathA(MAX_PATH, folder);
    const DWORD process = ::GetCurrentProcessId();
    char name[64];
    // The process identifier appears in hexadecimal and then in decimal: process 4660 gives
    // 1234.4660.JobPipe.log. GetTempPathA ends its result with a backslash, so the name can be
    // appended directly.
    std::snprintf(name, sizeof(name), "%lx.%lu.JobPipe.log", static_cast<unsigned long>(process),
                  static_cast<unsigned long>(process));
    return std::string(folder) + name;
}

// A file that cannot be opened reads as an empty string. Binary mode keeps the "\r\n" line ends
// that the trace test looks for.
std::string ReadFileText(const std::string& path) {
    std::string contents;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            contents.append(buffer, got);
        std::fclose(file);
    }
    return contents;
}

// Connects as the runner and asks for the stored button with code 2. A missing reply becomes -1,
// which cannot be confused with 0, the answer when no button is stored.
std::int32_t AskRunnerForButton() {
    PipeClient runner(kRunnerPipeName);
    EXPECT_TRUE(runner);
    runner.Send(2);
    const auto button = runner.Receive();
    runner.End();
    return button.value_or(-1);
}

}  // namespace

TEST_F(Events, WithoutAWatcherEachButtonGetsItsLauncher) {
    // Nothing here starts the servers explicitly; the press does so, which is why the runner pipe
    // can be reached at the end of the test.
    EXPECT_EQ(Press(0x40), GUID_JobLauncherEvent2);
    EXPECT_EQ(Shown(), std::vector<unsigned>{1023});
    // 0x84 holds the bits of button 1 (0x80) and button 3 (0x04) together, and button 1 wins. 0x04
    // alone, on the next line, gives launcher 3.
    EXPECT_EQ(Press(0x84), GUID_JobLauncherEvent1);
    EXPECT_EQ(Press(0x04), GUID_JobLauncherEvent3);
    EXPECT_EQ(Shown(), (std::vector<unsigned>{1023, 1023}));
    EXPECT_EQ(Press(0x00), GUID_NULL);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(AskRunnerForButton(), 0);  // a launcher leaves the runner's button alone
}

TEST_F(Events, ALockedServiceSendsNoDeviceCommandUntilUnlocked) {
    ASSERT_TRUE(StartPipeServers());
    {
        PipeClient runner(kRunnerPipeName);
        ASSERT_TRUE(runner);
        ASSERT_TRUE(runner.Send(2));
        EXPECT_EQ(runner.Receive(), 0);
        runner.Send(3);
        ASSERT_TRUE(WaitUntil([] { return RunnerServer()->get_DisableSVC(); }));
        // Forgets earlier commands, so the check for an empty list speaks for the locked press
        // alone.
        device.ClearCommands();
        EXPECT_EQ(Press(0x80), GUID_NULL);
        EXPECT_TRUE(device.Commands().empty());
        runner.Send(4);
        runner.End();
    }
    ASSERT_TRUE(WaitUntil([] { return !RunnerServer()->get_DisableSVC(); }));
    {
        PipeClient other(kRunnerPipeName);
        ASSERT_TRUE(other);
        other.Send(7);  // an unknown code ends the connection without a reply
        EXPECT_FALSE(other.Receive());
    }
    // The same panel byte that gave GUID_NULL under the lock now gives its launcher, so it was the
    // lock that held it back.
    EXPECT_EQ(Press(0x80), GUID_JobLauncherEvent1);
    EXPECT_FALSE(device.Commands().empty());
}

// A runner that is killed, or ends its connection without 4, must not leave the buttons dead.
TEST_F(Events, ARunnerThatGoesAwayHoldingTheLockReleasesIt) {
    ClearIgnoreCount();
    const struct {
        const char* name;
        void (*leave)(PipeClient&);
    } cases[] = {{"disconnects", [](PipeClient& c) { c.End(); }},
                 {"sends an unknown code",
                  [](PipeClient& c) {
                      c.Send(7);
                      c.Drop();
                  }},
                 {"is killed", [](PipeClient& c) { c.Drop(); }}};
    for (const auto& c : cases) {
        // A non-zero button makes the later check for 0 meaningful: it shows that losing the
        // runner clears the number as well as the lock.
        RunnerServer()->put_JobNumber(2);
        {
            PipeClient runner(kRunnerPipeName);
            ASSERT_TRUE(runner) << c.name;
            runner.Send(3);
            ASSERT_TRUE(WaitUntil([] { return RunnerServer()->get_DisableSVC(); })) << c.name;
            c.leave(runner);
        }
        // The server thread notices the end of the connection in its own time, so the release has
        // to be waited for.
        EXPECT_TRUE(WaitUntil([] { return !RunnerServer()->get_DisableSVC(); })) << c.name;
        EXPECT_EQ(AskRunnerForButton(), 0) << c.name;  // as an unlock leaves it
        EXPECT_EQ(Press(0x80), GUID_JobLauncherEvent1) << c.name;
        Shown();
    }
}

TEST_F(Events, TheWatchersAnswerDecidesTheIdentifierAndTheRunnersButton) {
    ASSERT_TRUE(StartPipeServers());
    FakeWatcher watcher;
    // A press before the watcher is connected would be handled as if there were none and give a
    // launcher.
    ASSERT_TRUE(WaitUntil([] { return WatcherServer()->IsConnected(); }));

    watcher.answer = 0;
    EXPECT_EQ(Press(0x80), GUID_JobRunEvent);
    EXPECT_EQ(LastDetail(), "Job Button : 1");
    EXPECT_EQ(Shown(), std::vector<unsigned>{1120});
    EXPECT_EQ(AskRunnerForButton(), 1);

    // Without an ignore_count value five events are swallowed, whatever the panel says.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Press(i % 2 ? 0x40 : 0x00), GUID_NULL);
    // The five presses alternate between 0x00 and 0x40, and even those without a button use up one
    // of the five and leave a 1220 record.
    EXPECT_EQ(Shown(), std::vector<unsigned>(5, 1220));
    // Still 1 from the first press: swallowed events are not put to the watcher.
    EXPECT_EQ(watcher.questions, 1);

    // The order matters. 5, -1 and 8 refuse the press with record 1221, and 7 starts the launcher
    // without a record; none of them begins a new ignore count, so the next case is still asked. 4
    // accepts the press and would have the following ones swallowed, so it comes last.
    const struct {
        std::int32_t answer;
        GUID identifier;
        std::vector<unsigned> records;
    } cases[] = {{5, GUID_NULL, {1221}},
                 {-1, GUID_NULL, {1221}},
                 {8, GUID_NULL, {1221}},
                 {7, GUID_JobLauncherEvent3, {}},
                 {4, GUID_JobRunEvent, {1120}}};
    for (const auto& c : cases) {
        watcher.answer = c.answer;
        EXPECT_EQ(Press(0x04), c.identifier) << c.answer;
        EXPECT_EQ(Shown(), c.records) << c.answer;
    }
    // The accepted case pressed 0x04, which is button 3.
    EXPECT_EQ(AskRunnerForButton(), 3);

    // A lock clears the ignore count: the press after the unlock counts.
    {
        PipeClient runner(kRunnerPipeName);
        runner.Send(3);
        ASSERT_TRUE(WaitUntil([] { return RunnerServer()->get_DisableSVC(); }));
        EXPECT_EQ(Press(0x40), GUID_NULL);
        runner.Send(4);
        runner.End();
    }
    ASSERT_TRUE(WaitUntil([] { return !RunnerServer()->get_DisableSVC(); }));
    // The press after the unlock would be one of the five swallowed ones if the lock had not
    // cleared the count.
    watcher.answer = 1;
    EXPECT_EQ(Press(0x40), GUID_JobRunEvent);
}

TEST_F(Events, ASilentWatcherIsTreatedAsNone) {
    // The watcher test above ends on an accepted press, whose ignore count would swallow the press
    // below.
    ClearIgnoreCount();
    FakeWatcher watcher;
    ASSERT_TRUE(WaitUntil([] { return WatcherServer()->IsConnected(); }));
    // Silenced after connecting, so the server sees a watcher that is there but no longer polls.
    // The sleep that follows outlasts the 50 ms round that may still be under way.
    watcher.silent = true;
    ::Sleep(200);
    const DWORD before = ::GetTickCount();
    EXPECT_EQ(Press(0x40), GUID_JobLauncherEvent2);
    // The press has to wait at least 9.5 s for an answer before it falls back to the launcher.
    // Unsigned subtraction gives the right span even when the tick count wraps to 0 in between.
    EXPECT_GE(::GetTickCount() - before, 9500u);
    EXPECT_EQ(Shown(), std::vector<unsigned>{1023});
    // The withdrawn question is not answered late, and the next press gets its own answer.
    watcher.answer = 6;
    watcher.silent = false;
    ::Sleep(300);
    // The watcher has had time for several polls by now, so a question still pending would have
    // been counted.
    EXPECT_EQ(watcher.questions, 0);
    watcher.answer = 2;
    EXPECT_EQ(Press(0x80), GUID_JobRunEvent);
}

TEST(Escape, AFailedCommandIsFollowedByExactlyOneRequestSense) {
    FakeStiDevice device;
    device.failCommands = true;
    std::uint8_t panel[8] = {};
    EXPECT_FALSE(EscapeScsiCommand(&device, kReadPanel, panel, Direction::In));
    // Exactly two entries: the failed panel read (0x28) and one REQUEST SENSE (0x03), with no
    // retry of the read.
    EXPECT_EQ(device.Commands(), (std::vector<std::uint8_t>{0x28, 0x03}));
    device.failCommands = false;
    device.ClearCommands();
    device.panelByte = 0x44;
    EXPECT_TRUE(EscapeScsiCommand(&device, kReadPanel, panel, Direction::In));
    EXPECT_EQ(panel[0], 0x44);
    // A successful command is not followed by a REQUEST SENSE.
    EXPECT_EQ(device.Commands(), std::vector<std::uint8_t>{0x28});
}

TEST(DeviceData, ReachesTheSharedMemory) {
    HKEY deviceKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QX410 test device", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &deviceKey, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(InitializeDevice(deviceKey), 1);
    EXPECT_EQ(shared::WarnCount(), 100000u);
    HKEY data = nullptr;
    ::RegCreateKeyExW(deviceKey, L"DeviceData", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data,
                      nullptr);
    const DWORD warn = 5000;
    ::RegSetValueExW(data, L"RollerWarnCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&warn),
                     sizeof(warn));
    ::RegCloseKey(data);
    // The warning count is taken from the DeviceData subkey during initialization, so the new
    // value shows after a second call.
    EXPECT_EQ(InitializeDevice(deviceKey), 1);
    EXPECT_EQ(shared::WarnCount(), 5000u);
    ::RegCloseKey(deviceKey);

    FakeStiDevice device;
    // Padded with spaces to the 16 characters of a SCSI product identification; the shared name is
    // expected without the padding.
    device.SetProduct("QX-410 Plus     ");
    // The roller count is the difference of two big-endian counters: 9000 at offset 4 less 4000 at
    // offset 68 gives 5000. That equals the warning count set above, and the message flag is
    // expected to go from 0 to 1.
    WriteBigEndian32(device.servicePage0, 4, 9000);
    WriteBigEndian32(device.servicePage0, 68, 4000);
    // The stamp is read as a signed 32-bit number, so 0x80000000 has to come out as -2147483648
    // and not as 2147483648.
    WriteBigEndian32(device.servicePage0, 72, 0x80000000u);
    shared::SetMessagePending(0);
    EXPECT_EQ(OnDeviceArrival(&device), 1);
    EXPECT_EQ(shared::DevicePresent(), 1u);
    EXPECT_EQ(shared::ProductName(), "QX-410 Plus");
    EXPECT_EQ(shared::RollerCount(), 5000u);
    EXPECT_EQ(shared::RollerResetStamp(), -2147483648LL);
    EXPECT_EQ(shared::MessagePending(), 1u);

    // A failed service read leaves the counters as they were.
    shared::SetMessagePending(0);
    device.failCommands = true;
    EXPECT_EQ(OnDeviceArrival(&device), 1);
    EXPECT_EQ(shared::RollerCount(), 5000u);
    // The kept count of 5000 still equals the warning count, yet without a fresh service read no
    // message is raised.
    EXPECT_EQ(shared::MessagePending(), 0u);
    EXPECT_EQ(shared::ProductName(), "");
}

// Where named mappings are missing, the fields live in the library's shared block: the mapping is
// not touched, and a second process that loads the same image sees what this one wrote.
TEST(SharedBlock, CarriesTheFieldsToASecondProcessWhereMappingsAreMissing) {
    // Goes to the named mapping, as namedPipes is still on. The last check of the test expects
    // this 11 back, which shows that the writes in between went elsewhere.
    shared::SetRollerCount(11);
    Settings().namedPipes = false;
    // The block holds its own default, whatever warning count the mapping has.
    EXPECT_EQ(shared::WarnCount(), 100000u);
    shared::SetRollerCount(4242);
    shared::SetProductName("A name much longer than sixteen");
    // The name field takes 16 characters, so the text is cut after "long".
    EXPECT_EQ(shared::ProductName(), "A name much long");

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Starts this same executable again with a filter for one test. That test carries the
    // DISABLED_ prefix so that ordinary runs skip it, hence the extra switch.
    std::wstring command = std::wstring(L"\"") + self +
                           L"\" --gtest_also_run_disabled_tests"
                           L" --gtest_filter=SharedBlock.DISABLED_SecondProcessDoublesTheCount";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to its command line, so it gets the string's own buffer rather than
    // a constant.
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    qx::UniqueKernelHandle child(process.hProcess);
    ::CloseHandle(process.hThread);
    ASSERT_EQ(::WaitForSingleObject(child.Get(), 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    ::GetExitCodeProcess(child.Get(), &code);
    // The child exits with 0 when its test passed, and that test asserts the shortened name, so
    // this also proves that the child could read the block.
    EXPECT_EQ(code, 0u);
    // The child doubled 4242 in the shared block.
    EXPECT_EQ(shared::RollerCount(), 8484u);
    // The setting lasts for the whole process, so it is put back for the tests that follow.
    Settings().namedPipes = true;
    EXPECT_EQ(shared::RollerCount(), 11u);
}

// Meant to be started by the test above, which leaves the name and the count in the block. A new
// process begins with its own settings, so the switch is made again here.
TEST(SharedBlock, DISABLED_SecondProcessDoublesTheCount) {
    Settings().namedPipes = false;
    ASSERT_EQ(shared::ProductName(), "A name much long");
    shared::SetRollerCount(shared::RollerCount() * 2);
}

namespace {

// A client of the shared-mapping transport, following the client rules.
class MappingClient {
public:
    explicit MappingClient(const wchar_t* name) {
        m_mapping.Reset(::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             sizeof(JobPipeMapping), name));
        // Creating a mapping under a name in use opens the existing one and reports
        // ERROR_ALREADY_EXISTS. Any other result means that this call made the mapping itself, so
        // no server is behind it and the handle is dropped.
        if (m_mapping && ::GetLastError() != ERROR_ALREADY_EXISTS) m_mapping.Reset();  // no server
        if (!m_mapping) return;
        // The mapping serves one client at a time: wait until the previous one has gone, then
        // claim it by setting connected.
        Wait([](const JobPipeMapping& shared) { return shared.connected != 0; });
        With([](JobPipeMapping& shared) { shared.connected = 1; });
    }
    explicit operator bool() const { return static_cast<bool>(m_mapping); }

    void Send(std::int32_t value) {
        // A set flag means the last message has not been taken yet, and writing now would
        // overwrite it.
        Wait([](const JobPipeMapping& shared) { return shared.connected && shared.messageFlag; });
        With([&](JobPipeMapping& shared) {
            std::memcpy(shared.payload, &value, 4);
            // Side 0 marks the client as the writer. The flag comes last because it announces the
            // payload.
            shared.writerSide = 0;
            shared.messageFlag = 1;
        });
    }
    std::int32_t Receive() {
        // Waits for a message written by side 1, the server; the client's own unread message has
        // side 0 and is not taken for the reply. The wait also ends when the connection is closed.
        Wait([](const JobPipeMapping& shared) {
            return shared.connected && (shared.messageFlag == 0 || shared.writerSide != 1);
        });
        std::int32_t value = -1;
        With([&](JobPipeMapping& shared) {
            std::memcpy(&value, shared.payload, 4);
            shared.messageFlag = 0;
        });
        return value;
    }

private:
    template <typename F>
    void With(F&& work) {
        // A size of 0 maps the whole section. The view lasts for one piece of work, and when it
        // cannot be made the work is skipped.
        auto* view =
            static_cast<JobPipeMapping*>(::MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, 0));
        if (!view) return;
        work(*view);
        ::UnmapViewOfFile(view);
    }
    template <typename F>
    void Wait(F&& busy) {
        // Polls for at most about 5 s and then returns in either case. When no view can be mapped,
        // waiting stays false and the call returns at once.
        for (int polls = 0; polls < 100; ++polls) {
            bool waiting = false;
            With([&](JobPipeMapping& shared) { waiting = busy(shared); });
            if (!waiting) return;
            ::Sleep(50);
        }
    }

    qx::UniqueKernelHandle m_mapping;
};

}  // namespace

TEST(MappingTransport, CarriesTheRunnersExchangeWherePipesAreMissing) {
    StopPipeServers();
    Settings().namedPipes = false;
    ASSERT_TRUE(StartPipeServers());
    // Nobody serves this name, so the client creates the mapping itself and has to come out empty.
    MappingClient none(L"no such pipe");
    EXPECT_FALSE(none);
    ::Sleep(100);  // the server thread makes its mapping
    RunnerServer()->put_JobNumber(2);
    {
        MappingClient runner(L"QX-410 Service Pipe for JobRunner");
        ASSERT_TRUE(runner);
        // Code 2 asks for the button, as on the pipe, and gets the 2 stored just above.
        runner.Send(2);
        EXPECT_EQ(runner.Receive(), 2);
        runner.Send(3);
        for (int i = 0; i < 40 && !RunnerServer()->get_DisableSVC(); ++i) ::Sleep(50);
        EXPECT_TRUE(RunnerServer()->get_DisableSVC());
        runner.Send(5);  // without 4: the lock ends with the connection
    }
    for (int i = 0; i < 40 && RunnerServer()->get_DisableSVC(); ++i) ::Sleep(50);
    EXPECT_FALSE(RunnerServer()->get_DisableSVC());
    // The servers are stopped while the setting still selects the mapping transport they were
    // started with.
    StopPipeServers();
    Settings().namedPipes = true;
}

TEST(Trace, TheFileSinkAppendsStampedLinesWhenSwitchedOn) {
    const std::string path = PipeLogPath();
    ::DeleteFileA(path.c_str());
    // Written while the sink is off; the text must not turn up in the file, which was deleted just
    // before.
    WritePipeLog("not written");
    Settings().fileTrace = true;
    WritePipeLog("first line");
    WritePipeLogF("JobNumber is %d (OnGetJobNumber())", 3);
    Settings().fileTrace = false;
    const std::string contents = ReadFileText(path);
    EXPECT_EQ(contents.find("not written"), std::string::npos);
    const auto first = contents.find("first line\r\n");
    ASSERT_NE(first, std::string::npos) << contents;
    // The closing bracket ends the stamp and the message follows it directly, so this checks the
    // formatted number and the line end together.
    EXPECT_NE(contents.find("]JobNumber is 3 (OnGetJobNumber())\r\n"), std::string::npos)
        << contents;
    EXPECT_NE(contents.find(" [0x"), std::string::npos);
}

// Someone else's pipe of the runner pipe's name, made before the server's, is never joined: its
// clients would reach the other server, which could answer any button. Once it is gone the next
// event makes the server anew.
TEST_F(Events, AServerNeverJoinsAPipeThatSomeoneElseMadeFirst) {
    ClearIgnoreCount();
    // With one instance the system itself refuses a second pipe of the name. With unlimited
    // instances it would let the server add its own to the other's, so there the server has to
    // refuse by itself.
    for (const DWORD instances : {DWORD{1}, DWORD{PIPE_UNLIMITED_INSTANCES}}) {
        StopPipeServers();
        qx::UniqueKernelHandle other(::CreateNamedPipeW(
            kRunnerPipeName, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, instances, 0, 0, 0, nullptr));
        ASSERT_TRUE(other) << instances;
        ASSERT_TRUE(StartPipeServers());
        EXPECT_TRUE(WaitUntil([] { return !RunnerServer()->IsRunning(); })) << instances;
        // Without a running server the press gives no launcher but a 1020 record, and after the
        // other pipe is closed the same press brings the server back.
        EXPECT_EQ(Press(0x80), GUID_NULL);
        EXPECT_EQ(Shown(), std::vector<unsigned>{1020}) << instances;
        other.Reset();
        EXPECT_EQ(Press(0x80), GUID_JobLauncherEvent1);
        EXPECT_EQ(Shown(), std::vector<unsigned>{1023}) << instances;
        EXPECT_EQ(AskRunnerForButton(), 0);
    }
}

// Every local account may read and write the pipes, as the clients must; only the system, the
// administrators and the service's own account may add an instance, that is, serve the name.
TEST_F(Events, OtherAccountsMayTalkOnThePipesButNotServeThem) {
    ASSERT_TRUE(StartPipeServers());
    for (const wchar_t* name : {kRunnerPipeName, kWatcherPipeName}) {
        PipeClient client(name);
        ASSERT_TRUE(client);
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        // Reading the DACL needs READ_CONTROL, which the client's GENERIC_READ handle includes.
        ASSERT_EQ(::GetSecurityInfo(client.Handle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        // Builds S-1-5-11, the Authenticated Users group, to find the entry that applies to
        // ordinary accounts.
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        PSID users = nullptr;
        ::AllocateAndInitializeSid(&nt, 1, SECURITY_AUTHENTICATED_USER_RID, 0, 0, 0, 0, 0, 0, 0,
                                   &users);
        int granted = 0;
        for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* ace = nullptr;
            // Skips entries that are not plain allow entries for that group.
            if (!::GetAce(dacl, i, reinterpret_cast<void**>(&ace)) ||
                ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
                !::EqualSid(reinterpret_cast<PSID>(&ace->SidStart), users))
                continue;
            ++granted;
            constexpr DWORD kTalk = FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE;
            EXPECT_EQ(ace->Mask & kTalk, kTalk) << std::hex << ace->Mask;
            // FILE_CREATE_PIPE_INSTANCE is the same bit as FILE_APPEND_DATA, which the generic
            // write right brings along. WRITE_DAC and WRITE_OWNER count too, since their holder
            // could grant itself the rest.
            constexpr DWORD kServe =
                FILE_CREATE_PIPE_INSTANCE | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
            EXPECT_EQ(ace->Mask & kServe, 0u) << std::hex << ace->Mask;
        }
        // Also fails for a null DACL, which has no entries to visit and would let everyone do
        // everything.
        EXPECT_EQ(granted, 1);
        ::FreeSid(users);
        ::LocalFree(descriptor);
        client.End();
    }
}

// Between clients the server keeps its instance: the name is never free for another server.
TEST_F(Events, TheRunnerPipeKeepsItsInstanceBetweenClients) {
    ClearIgnoreCount();
    // ClearIgnoreCount started the servers, so they are stopped again to have the pipes made while
    // the trace is on.
    StopPipeServers();
    const std::string log = PipeLogPath();
    ::DeleteFileA(log.c_str());
    Settings().fileTrace = true;
    ASSERT_TRUE(StartPipeServers());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(AskRunnerForButton(), 0);
    // Stopped before the file is read, so the trace covers the servers' whole run.
    StopPipeServers();
    Settings().fileTrace = false;
    const std::string trace = ReadFileText(log);
    std::size_t made = 0;
    for (auto at = trace.find("]CreateNamedPipe start"); at != std::string::npos;
         at = trace.find("]CreateNamedPipe start", at + 1))
        ++made;
    // Three clients came and went on the runner pipe, so a new instance for each of them would
    // have raised the count.
    EXPECT_EQ(made, 2u) << trace;  // one instance for each of the two pipes
}
