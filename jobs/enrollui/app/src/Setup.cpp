#include "Setup.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/CodePage.h"
#include "common/SharedFiles.h"

namespace enroll {

namespace {

constexpr long kFunctionsDisabled[] = {SCAN_TO_MAIL, SCAN_TO_PC_RUNAPP};

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!length || length >= MAX_PATH) return {};
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

/// The default driver settings, when the installation laid a file of them beside the program.
std::vector<char> DefaultDriverSettings() {
    const std::wstring path = ProgramFolder() + L"\\" + ProgramSettings::kDefaultSettingsFile;
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::vector<char> bytes(::GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() &&
        !::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr))
        bytes.clear();
    ::CloseHandle(file);
    return bytes;
}

HRESULT PutDefaultDriverSettings(IJobEnrollGUI* gui) {
    const std::vector<char> bytes = DefaultDriverSettings();
    if (bytes.empty()) return S_OK;
    VARIANT value;
    value.vt = VT_ARRAY | VT_I1;
    value.parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(bytes.size()));
    if (!value.parray) return E_OUTOFMEMORY;
    void* data = nullptr;
    ::SafeArrayAccessData(value.parray, &data);
    memcpy(data, bytes.data(), bytes.size());
    ::SafeArrayUnaccessData(value.parray);
    const HRESULT hr = gui->put_DefaultDriverSetting(value);
    ::VariantClear(&value);
    return hr;
}

HRESULT PutText(IJobEnrollGUI* gui, HRESULT (STDMETHODCALLTYPE IJobEnrollGUI::*put)(BSTR),
                const wchar_t* text) {
    BSTR value = ::SysAllocString(text);
    const HRESULT hr = (gui->*put)(value);
    ::SysFreeString(value);
    return hr;
}

DATE ThisYearsStart() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    SYSTEMTIME start{};
    start.wYear = now.wYear;
    start.wMonth = 1;
    start.wDay = 1;
    DATE date = 0;
    ::SystemTimeToVariantTime(&start, &date);
    return date;
}

}  // namespace

HRESULT CreateRegistered(REFCLSID clsid, const wchar_t* library, REFIID iid, void** out) {
    HRESULT hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
    if (hr != REGDB_E_CLASSNOTREG) return hr;
    // Registered on first use: the maker's libraries come from its shared files or the program's
    // folder, never from the current folder.
    HMODULE module = vlm::LoadSharedLibrary(qx::Narrow(library).c_str(), nullptr, 0);
    if (!module) return HRESULT_FROM_WIN32(::GetLastError());
    using RegisterFn = HRESULT(STDAPICALLTYPE*)();
    auto registerServer = reinterpret_cast<RegisterFn>(
        reinterpret_cast<void*>(::GetProcAddress(module, "DllRegisterServer")));
    hr = registerServer ? registerServer() : E_NOINTERFACE;
    ::FreeLibrary(module);
    if (FAILED(hr)) return hr;
    return ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, out);
}

HRESULT MakeJobs(ComPtr<IJobs>& out) {
    ComPtr<IJobs> jobs;
    HRESULT hr = CreateRegistered(CLSID_Jobs, L"JobCommon.dll", IID_IJobs, &jobs);
    if (FAILED(hr)) return hr;
    BSTR name = ::SysAllocString(ProgramSettings::kScannerName);
    hr = jobs->put_NumOfJob(ProgramSettings::kJobCount);
    if (SUCCEEDED(hr)) hr = jobs->put_scanner_name(name);
    if (SUCCEEDED(hr)) hr = jobs->put_reg_parent_key(CURRENT_USER);
    if (SUCCEEDED(hr)) hr = jobs->read();
    ::SysFreeString(name);
    if (FAILED(hr)) return hr;
    out = std::move(jobs);
    return S_OK;
}

HRESULT MakeGui(IJobs* jobs, ComPtr<IJobEnrollGUI>& out) {
    ComPtr<IJobEnrollGUI> gui;
    HRESULT hr = CreateRegistered(CLSID_JobEnrollGUI, L"JobEnrollUI.dll", IID_IJobEnrollGUI, &gui);
    if (FAILED(hr)) return hr;
    hr = PutText(gui.Get(), &IJobEnrollGUI::put_JobRunnerFileName, ProgramSettings::kRunnerFile);
    if (SUCCEEDED(hr))
        hr = PutText(gui.Get(), &IJobEnrollGUI::put_TwainDriverName, ProgramSettings::kSourceName);
    for (long function : kFunctionsDisabled)
        if (SUCCEEDED(hr)) hr = gui->put_DisableFunctionID(function, 1);
    if (SUCCEEDED(hr))
        hr = PutText(gui.Get(), &IJobEnrollGUI::put_JobRunnerMutexName,
                     ProgramSettings::kRunnerMutex);
    if (SUCCEEDED(hr)) hr = gui->put_CopyRight(0, ThisYearsStart());
    if (SUCCEEDED(hr)) hr = gui->put_CopyRight(1, ThisYearsStart());
    if (SUCCEEDED(hr)) hr = PutDefaultDriverSettings(gui.Get());
    if (SUCCEEDED(hr)) hr = gui->Initialize(jobs);
    if (FAILED(hr)) return hr;
    out = std::move(gui);
    return S_OK;
}

void RecreateDefaultJobs(IJobs* jobs) {
    if (HMODULE plugin = vlm::LoadSharedLibrary("QX410.dll", nullptr, 0)) {
        using InitJobFn = void(WINAPI*)(int);
        if (auto initJob = reinterpret_cast<InitJobFn>(
                reinterpret_cast<void*>(::GetProcAddress(plugin, "InitJob"))))
            initJob(0);
        ::FreeLibrary(plugin);
    }
    jobs->read();
}

}  // namespace enroll
