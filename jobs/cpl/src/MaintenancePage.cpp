#include "MaintenancePage.h"

#include <commctrl.h>

#include <ctime>
#include <string>

#include "StiEscape.h"
#include "common/Interaction.h"
#include "svc/ScannerData.h"

namespace cpl {
namespace {

enum Control : int {
    kReset = 1000,
    kStandard = 1001,
    kLongDocument = 1002,
    kTotalPages = 1003,
    kRollerPages = 1004,
    kNotes = 1007,
    kLengthLabel = 1011,
};

enum Text : UINT {
    kCaption = 101,
    kCannotReset = 102,
    kCannotChange = 103,
    kAskReset = 104,
    kFirstNote = 200,
};

constexpr DWORD kLockTimeout = 60000;
constexpr DWORD kQueryEscape = 2;
constexpr DWORD kNoticeEscape = 3;
constexpr std::uint32_t kSleepTime = 10000;

HMODULE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

std::wstring LoadText(UINT id) {
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(ThisModule(), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

// Holds the device's lock for a scope.
class DeviceLock {
public:
    explicit DeviceLock(IStiDevice* device) : m_device(device) {
        m_locked = device && SUCCEEDED(device->LockDevice(kLockTimeout));
    }
    ~DeviceLock() { Unlock(); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    explicit operator bool() const { return m_locked; }
    bool Unlock() {
        if (!m_locked) return false;
        m_locked = false;
        return SUCCEEDED(m_device->UnLockDevice());
    }

private:
    IStiDevice* m_device;
    bool m_locked = false;
};

}  // namespace

BOOL CMaintenancePage::OnInitDialog() {
    if (!OpenDevice()) {
        DisableMaintenanceControls();
        return TRUE;
    }
    m_changed = false;
    ShowCounters();
    ShowMaxDocumentLength();
    SetTextFromStrings(kNotes, kFirstNote);
    return TRUE;
}

// Opens the device and lets its minidriver know that the page is there.
bool CMaintenancePage::OpenDevice() {
    if (!m_information) return false;
    if (FAILED(::StiCreateInstanceW(::GetModuleHandleW(nullptr), STI_VERSION, &m_stillImage,
                                    nullptr)) ||
        !m_stillImage)
        return false;
    if (FAILED(m_stillImage->CreateDevice(m_information->szDeviceInternalName,
                                          STI_DEVICE_CREATE_BOTH, &m_device, nullptr)) ||
        !m_device)
        return false;
    DeviceLock lock(m_device.Get());
    if (!lock) return false;
    std::uint32_t answer = 0;
    m_device->Escape(kQueryEscape, &answer, 0, nullptr, 0, nullptr);
    if (answer == 1)
        m_device->Escape(kNoticeEscape, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(1)), 0,
                         nullptr, 0, nullptr);
    return lock.Unlock();
}

void CMaintenancePage::DisableMaintenanceControls() {
    for (int id : {kReset, kLengthLabel, kStandard, kLongDocument, kNotes})
        ::EnableWindow(Item(id), FALSE);
}

void CMaintenancePage::ShowCounters() {
    DeviceLock lock(m_device.Get());
    if (!lock) return;
    svc::EscapeScsiCommand(m_device.Get(), svc::kTestUnitReady, {}, svc::Direction::None);
    std::uint8_t page[svc::kServicePageLength] = {};
    if (!svc::EscapeScsiCommand(m_device.Get(), svc::kReadServicePage0, page, svc::Direction::In))
        return;
    const auto counters = svc::CountersFromServicePage0(page);
    ::SetDlgItemTextW(Window(), kTotalPages, std::to_wstring(counters.totalPages).c_str());
    ::SetDlgItemTextW(Window(), kRollerPages, std::to_wstring(counters.rollerPages).c_str());
}

void CMaintenancePage::ShowMaxDocumentLength() {
    DeviceLock lock(m_device.Get());
    if (!lock) return;
    svc::EscapeScsiCommand(m_device.Get(), svc::kTestUnitReady, {}, svc::Direction::None);
    std::uint8_t page[svc::kServicePageLength] = {};
    if (!svc::EscapeScsiCommand(m_device.Get(), svc::kReadServicePage1, page, svc::Direction::In))
        return;
    const std::uint32_t length = svc::MaxLengthFromServicePage1(page);
    if (length == svc::kStandardLength) {
        ::CheckRadioButton(Window(), kStandard, kLongDocument, kStandard);
        SetNotesEnabled(false);
    } else if (length == svc::kLongDocumentLength) {
        ::CheckRadioButton(Window(), kStandard, kLongDocument, kLongDocument);
        SetNotesEnabled(true);
    }
}

void CMaintenancePage::SetNotesEnabled(bool enabled) {
    ::EnableWindow(Item(kNotes), enabled ? TRUE : FALSE);
}

void CMaintenancePage::SetTextFromStrings(int control, UINT first) {
    std::wstring text;
    for (UINT id = first; id < first + 256; ++id) {
        const std::wstring line = LoadText(id);
        if (line.empty()) break;
        if (!text.empty()) text += L"\r\n";
        text += line;
    }
    ::SetDlgItemTextW(Window(), control, text.c_str());
}

int CMaintenancePage::MessageBoxFromStrings(UINT text, UINT type) {
    return qx::ShowMessageBox(::GetActiveWindow(), LoadText(text).c_str(),
                              LoadText(kCaption).c_str(), type);
}

void CMaintenancePage::ResetRollerCounter() {
    if (MessageBoxFromStrings(kAskReset, MB_YESNO | MB_ICONWARNING) != IDYES) return;
    DeviceLock lock(m_device.Get());
    if (!lock) return;
    std::uint8_t page[svc::kServicePageLength] = {};
    // After a failed read nothing is sent: the page would carry zeros into the device.
    bool done =
        svc::EscapeScsiCommand(m_device.Get(), svc::kReadServicePage0, page, svc::Direction::In);
    if (done) {
        svc::ResetRollerCounters(page, static_cast<std::uint32_t>(std::time(nullptr)));
        done = svc::EscapeScsiCommand(m_device.Get(), svc::kSendServicePage0, page,
                                      svc::Direction::Out);
    }
    if (!done) MessageBoxFromStrings(kCannotReset, MB_OK | MB_ICONSTOP);
    if (lock.Unlock()) ShowCounters();
}

HRESULT CMaintenancePage::WriteMaxDocumentLength(std::uint32_t length, std::uint32_t sleepTime) {
    if (!m_device) return E_FAIL;
    const HRESULT locked = m_device->LockDevice(kLockTimeout);
    if (FAILED(locked)) return locked;
    std::uint8_t page[svc::kServicePageLength] = {};
    HRESULT result = E_FAIL;
    if (svc::EscapeScsiCommand(m_device.Get(), svc::kReadServicePage1, page, svc::Direction::In)) {
        svc::SetSleepAndMaxLength(page, sleepTime, length);
        if (svc::EscapeScsiCommand(m_device.Get(), svc::kSendServicePage1, page,
                                   svc::Direction::Out))
            result = S_OK;
    }
    m_device->UnLockDevice();
    return result;
}

LRESULT CMaintenancePage::OnApplyMaintenancePage() {
    if (!m_information || !m_stillImage) return PSNRET_NOERROR;
    if (m_changed) {
        HRESULT result = S_OK;
        if (::IsDlgButtonChecked(Window(), kStandard) == BST_CHECKED) {
            result = WriteMaxDocumentLength(svc::kStandardLength, kSleepTime);
        } else if (::IsDlgButtonChecked(Window(), kLongDocument) == BST_CHECKED) {
            result = WriteMaxDocumentLength(svc::kLongDocumentLength, kSleepTime);
        }
        if (FAILED(result)) {
            MessageBoxFromStrings(kCannotChange, MB_OK | MB_ICONSTOP);
            return PSNRET_INVALID;
        }
        m_changed = false;
    }
    return PSNRET_NOERROR;
}

bool CMaintenancePage::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return false;
    switch (id) {
    case kReset:
        ResetRollerCounter();
        return true;
    case kStandard:
    case kLongDocument:
        m_changed = true;
        ::SendMessageW(::GetParent(Window()), PSM_CHANGED, reinterpret_cast<WPARAM>(Window()), 0);
        SetNotesEnabled(id == kLongDocument);
        return true;
    default:
        return false;
    }
}

bool CMaintenancePage::OnNotify(const NMHDR& header, LRESULT& result) {
    switch (header.code) {
    case PSN_APPLY:
        result = OnApplyMaintenancePage();
        return true;
    case PSN_RESET:
        m_changed = false;
        return true;
    default:
        return false;
    }
}

void CMaintenancePage::OnDestroy() {
    if (m_device) m_device->UnLockDevice();
    m_device.Reset();
    m_stillImage.Reset();
}

}  // namespace cpl
