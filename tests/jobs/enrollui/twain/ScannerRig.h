#pragma once
// What the tests over the scanner's own TWAIN source and driver share: installing both where the
// source manager looks, with the driver's settings naming the simulated scanner, and knowing how
// far the driver gets before a test relies on it.

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace scannerrig {

inline std::string Found(const char* name) {
    char path[MAX_PATH] = {};
    return ::SearchPathA(nullptr, name, nullptr, MAX_PATH, path, nullptr) ? path : "";
}

/// The source and the driver module in a folder of the manager's, and the driver's settings
/// naming the simulated scanner so that it starts without asking.
inline bool InstallScannerSource() {
    char windows[MAX_PATH] = {}, appData[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder = std::string(windows) + "\\twain_32\\Velmo\\";
    ::CreateDirectoryA((std::string(windows) + "\\twain_32").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* name : {"VelmoQX410.ds", "QX410.pxn"}) {
        const std::string from = Found(name);
        if (from.empty() || !::CopyFileA(from.c_str(), (folder + name).c_str(), FALSE))
            return false;
    }
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return false;
    const std::string dir = std::string(appData) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    return ::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()) &&
           ::WritePrivateProfileStringA("QX410", "Connection", "STI - 0001", file.c_str());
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
