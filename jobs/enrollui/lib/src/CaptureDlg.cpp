#include "CaptureDlg.h"

#include "Controls.h"
#include "JobEditDlg.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"
#include "enrollui/twain/ScanDriver.h"

namespace enrollui {

namespace {
constexpr UINT_PTR kStartTimer = 0;
constexpr UINT kStartDelay = 100;  // ms
constexpr char kCaptureFileName[] = "job_enroll_common_gui.dat";

/// The wait cursor while the capture starts.
class WaitCursor {
public:
    WaitCursor() : m_previous(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(m_previous); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR m_previous;
};

}  // namespace

CDriverSettingCaptureDlg::~CDriverSettingCaptureDlg() { RestoreDefaultPath(); }

INT_PTR CDriverSettingCaptureDlg::Run(HWND parent) { return RunModalPlain(IDD_CAPTURE, parent); }

BOOL CDriverSettingCaptureDlg::OnInit() {
    m_captureFile = TempFolderPath(kCaptureFileName);
    ::ShowWindow(Window(), SW_HIDE);
    ::SetWindowPos(Window(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetCaption(m_editor.Settings().twainSourceName);
    ::SetTimer(Window(), kStartTimer, kStartDelay, nullptr);
    return TRUE;
}

bool CDriverSettingCaptureDlg::HandleMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) {
    switch (message) {
    case WM_TIMER:
        if (w != kStartTimer) return false;
        StartCapture();
        return false;
    case WM_WINDOWPOSCHANGING:  // the modal loop must never show this window
        reinterpret_cast<WINDOWPOS*>(l)->flags &= ~SWP_SHOWWINDOW;
        return false;
    case WM_SYSKEYDOWN:
        if (w != VK_F4) return false;
        result = TRUE;
        return true;
    case WM_CLOSE:
        FinishCapture();
        result = TRUE;
        return true;
    default:
        return false;
    }
}

void CDriverSettingCaptureDlg::StartCapture() {
    ::KillTimer(Window(), kStartTimer);
    const std::string caption = LookupText("Error");
    try {
        lmr::CTwainDriver* driver = m_editor.Scan().Driver();
        if (driver && driver->IsBusy() != 0) throw TextError{"driver already running."};
        WaitCursor wait;
        if (!m_editor.ProbeScanner()) {
            ::OutputDebugStringA("probe error");
            End(IDCANCEL);
            return;
        }
        OpenSourceWindow();
    } catch (...) {
        RestoreDefaultPath();
        ShowCaughtFailure(Window(), caption);
        End(IDABORT);
    }
}

void CDriverSettingCaptureDlg::OpenSourceWindow() {
    CVariant driverValue;
    GetValue(m_editor.Job(), "driver", driverValue);
    // A file left from an earlier capture must not become this job's settings.
    ::DeleteFileA(m_captureFile.c_str());
    if (!driverValue.IsEmpty()) Check(SaveVariantToFile(driverValue.Get(), m_captureFile));

    m_setAsidePath = lmr::DefaultSettingsFile();
    if (m_captureFile.size() < MAX_PATH) lmr::SetDefaultSettingsFile(m_captureFile.c_str());
    m_redirected = true;

    lmr::CScan& scan = m_editor.Scan();
    scan.RestoreSetting(nullptr);
    scan.ScannerSetting(Window(), 0);
    driverValue.Clear();
    // No settings window means no WM_CLOSE will ever come: say so, rather than close unseen.
    lmr::CTwainDriver* driver = scan.Driver();
    if (!driver || !driver->SettingOpened())
        throw TextError{LookupText("The scanner's settings window could not be opened.")};
}

void CDriverSettingCaptureDlg::FinishCapture() {
    RestoreDefaultPath();
    try {
        CVariant captured;
        Check(LoadFileToVariant(m_captureFile, captured.Get()));
        PutValue(m_editor.Job(), "driver", captured.Get());
        ::DeleteFileA(m_captureFile.c_str());
        captured.Clear();
    } catch (...) {
        ShowCaughtFailure(Window(), LookupText("Error"));
    }
    End(IDOK);
}

void CDriverSettingCaptureDlg::RestoreDefaultPath() {
    if (!m_redirected) return;
    lmr::SetDefaultSettingsFile(m_setAsidePath.c_str());
    m_setAsidePath.clear();
    m_redirected = false;
}

}  // namespace enrollui
