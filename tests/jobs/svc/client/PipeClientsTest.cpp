// The watcher's and the runner's pipe clients against a server of this test: one that runs under
// the event host's account is served, one under another account is refused before any request.
// Wine runs every process under one account, so "another account" is the test's server seen by a
// client that takes itself for another user.

#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <cstdint>
#include <string>
#include <thread>

#include "ServicePipe.h"
#include "WatchPipe.h"
#include "common/UniqueHandle.h"
#include "svcclient/ServerAccount.h"

namespace {

constexpr const wchar_t* kPipeBase = L"QX-410 client check test";
constexpr const char* kPipeName = "\\\\.\\pipe\\QX-410 client check test";
constexpr DWORD kServerWaitMs = 20000;

/// A SID from its string form, freed at the end of the scope.
class Sid {
public:
    explicit Sid(const wchar_t* text) {
        EXPECT_TRUE(::ConvertStringSidToSidW(text, &m_sid)) << text;
    }
    ~Sid() { ::LocalFree(m_sid); }
    Sid(const Sid&) = delete;
    Sid& operator=(const Sid&) = delete;
    PSID Get() const { return m_sid; }

private:
    PSID m_sid = nullptr;
};

std::wstring OwnSidText() {
    qx::UniqueKernelHandle token;
    EXPECT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put()));
    char buffer[256];
    DWORD size = 0;
    EXPECT_TRUE(::GetTokenInformation(token.Get(), TokenUser, buffer, sizeof buffer, &size));
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    std::wstring copy(text);
    ::LocalFree(text);
    return copy;
}

// Another local user's account, as a client under it would see our server.
constexpr const wchar_t* kOtherUser = L"S-1-5-21-1004336348-1177238915-682003330-1001";

/// One instance of the test pipe, served on a thread: it records the first request that a client
/// sends, or -1 when the client hangs up without one, and answers it.
class OneServer {
public:
    OneServer() {
        m_pipe.Reset(::CreateNamedPipeA(kPipeName, PIPE_ACCESS_DUPLEX,
                                        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, 0,
                                        3000, nullptr));
        EXPECT_TRUE(m_pipe);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OneServer() {
        if (m_thread.joinable()) m_thread.join();
    }

    /// The first request, once the client has sent it or hung up.
    std::int32_t FirstRequest() {
        EXPECT_EQ(::WaitForSingleObject(m_done.Get(), kServerWaitMs), WAIT_OBJECT_0);
        return m_first;
    }
    HANDLE Done() const { return m_done.Get(); }

private:
    void Serve() {
        // A client that came and went before the connect leaves ERROR_NO_DATA: a hang-up too.
        const bool connected =
            ::ConnectNamedPipe(m_pipe.Get(), nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
        DWORD moved = 0;
        std::int32_t request = -1;
        if (connected && ::ReadFile(m_pipe.Get(), &request, 4, &moved, nullptr) && moved == 4) {
            m_first = request;
            // The runner's question gets button 3, the watcher's poll "nothing pending".
            const std::int32_t answer = request == 2 ? 3 : 0;
            ::WriteFile(m_pipe.Get(), &answer, 4, &moved, nullptr);
        }
        ::SetEvent(m_done.Get());
        while (::ReadFile(m_pipe.Get(), &request, 4, &moved, nullptr)) {
        }
    }

    qx::UniqueKernelHandle m_pipe;
    qx::UniqueKernelHandle m_done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::int32_t m_first = -1;
    std::thread m_thread;
};

}  // namespace

TEST(PipeServerAccount, OnlyTheServiceAccountsTheAdministratorsAndOneselfServeTheClients) {
    const std::wstring self = OwnSidText();
    const struct {
        const wchar_t* account;
        bool trusted;
    } cases[] = {
        {L"S-1-5-18", true},                                                 // local system
        {L"S-1-5-19", true},                                                 // local service
        {L"S-1-5-32-544", true},                                             // the administrators
        {self.c_str(), true},    {kOtherUser, false}, {L"S-1-5-20", false},  // network service
        {L"S-1-1-0", false},                                                 // everyone
        {L"S-1-5-11", false},                                                // authenticated users
    };
    Sid ownSid(self.c_str());
    for (const auto& c : cases) {
        Sid account(c.account);
        EXPECT_EQ(svcclient::IsEventHostAccount(account.Get(), ownSid.Get()), c.trusted)
            << testing::PrintToString(std::wstring(c.account));
    }
    EXPECT_FALSE(svcclient::IsEventHostAccount(nullptr, ownSid.Get()));
}

TEST(PipeServerAccount, IsReadFromTheServingProcessAndAHandleThatIsNoPipeIsRefused) {
    OneServer server;
    qx::UniqueKernelHandle pipe(::CreateFileA(kPipeName, GENERIC_READ | FILE_WRITE_DATA, 0, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(pipe);
    EXPECT_EQ(svcclient::UntrustedPipeServer(pipe.Get()), std::nullopt);
    Sid other(kOtherUser);
    const auto refusal = svcclient::UntrustedPipeServer(pipe.Get(), other.Get());
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(L"process " + std::to_wstring(::GetCurrentProcessId())),
              std::wstring::npos)
        << testing::PrintToString(*refusal);
    EXPECT_NE(refusal->find(OwnSidText()), std::wstring::npos);
    pipe.Reset();

    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    qx::UniqueKernelHandle file(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file);
    EXPECT_TRUE(svcclient::UntrustedPipeServer(file.Get()));
}

// A client that takes itself for another user finds our server under a foreign account: it hangs
// up without a request. The same client as itself polls.
TEST(PipeClients, SendNothingToAServerUnderAnotherAccount) {
    const std::wstring self = OwnSidText();
    for (const wchar_t* account : {kOtherUser, self.c_str()}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(account)));
        const bool trusted = account == self.c_str();
        Sid client(account);
        const auto check = [&](HANDLE pipe) {
            return svcclient::UntrustedPipeServer(pipe, client.Get());
        };
        {
            OneServer server;
            watch::WatchPipeClient watcher(
                kPipeBase, [](std::int32_t) { return 0; }, server.Done(), check);
            watcher.Run();  // until the server has its first request or the hang-up
            EXPECT_EQ(server.FirstRequest(), trusted ? watch::kGetFunctionId : -1) << "watcher";
        }
        {
            OneServer server;
            runner::CJobPipeClientBetweenServieAndJobRunner runner(1000, kPipeName, check);
            EXPECT_EQ(runner.Connected(), trusted);
            if (trusted) {
                EXPECT_EQ(runner.GetJobNumber(), 3);
            }
            EXPECT_EQ(server.FirstRequest(), trusted ? 2 : -1) << "runner";
        }
    }
}
