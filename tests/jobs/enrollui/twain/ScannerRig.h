#pragma once
// What the tests over the scanner's own TWAIN source and driver share: where the installation laid
// them (with the driver set for the simulated scanner), and how far the driver gets before a test
// relies on it.

#include <windows.h>

#include <string>

namespace scannerrig {

/// The driver module where the installation laid it, the ISIS run time's driver folder; the
/// scanner's source there loads it too.
inline std::string InstalledDriver() {
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\ridirad\\QX410.pxn";
}

/// How far the driver got in the probe program: started, one side read, and what it said.
struct DriverReach {
    bool started = false;
    bool scans = false;
    std::string said;
};

/// Runs the probe program beside this one once per process and remembers its answer.
inline const DriverReach& ProbeDriver() {
    static const DriverReach reach = [] {
        DriverReach out;
        char self[MAX_PATH] = {}, temp[MAX_PATH] = {};
        ::GetModuleFileNameA(nullptr, self, MAX_PATH);
        std::string program(self);
        program = program.substr(0, program.find_last_of('\\') + 1) + "TwainDriverProbe.exe";
        ::GetTempPathA(MAX_PATH, temp);
        const std::string said = std::string(temp) + "driver-probe.txt";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE file = ::CreateFileA(said.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherit, CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = file;
        PROCESS_INFORMATION info{};
        std::string line = "\"" + program + "\"";
        if (::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &info)) {
            // A driver that hangs or crashes into the debugger is ended.
            if (::WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) {
                ::TerminateProcess(info.hProcess, 1);
                ::WaitForSingleObject(info.hProcess, 10000);
                out.said = "(the probe did not end within 60 s) ";
            }
            ::CloseHandle(info.hThread);
            ::CloseHandle(info.hProcess);
        } else {
            out.said = "the probe program did not start";
        }
        ::CloseHandle(file);
        HANDLE in = ::CreateFileA(said.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        char chunk[1024];
        DWORD read = 0;
        while (in != INVALID_HANDLE_VALUE && ::ReadFile(in, chunk, sizeof chunk, &read, nullptr) &&
               read)
            out.said.append(chunk, read);
        if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
        out.started = out.said.find("[started]") != std::string::npos;
        out.scans = out.said.find("[page]") != std::string::npos;
        return out;
    }();
    return reach;
}

}  // namespace scannerrig
