#pragma once
// The hidden dialog that captures the scanner's driver settings into a job: it hands the job's
// settings to the TWAIN source, opens the source's settings window, waits in its modal loop for
// the WM_CLOSE that the scan driver posts when that window closes, and stores the file the source
// left behind as the job's "driver" value.

#include <string>

#include "enrollui/base/LocalDialog.h"

namespace enrollui {

class CJobEditDlg;

class CDriverSettingCaptureDlg final : public CLocalDialog {
public:
    explicit CDriverSettingCaptureDlg(CJobEditDlg& editor) : m_editor(editor) {}
    ~CDriverSettingCaptureDlg() override;

    /// IDOK when the source closed its window, IDCANCEL when the probe failed, IDABORT when the
    /// start failed.
    INT_PTR Run(HWND parent);

protected:
    BOOL OnInit() override;
    bool HandleMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    void StartCapture();
    void OpenSourceWindow();
    void FinishCapture();
    void RestoreDefaultPath();

    CJobEditDlg& m_editor;
    std::string m_captureFile;
    std::string m_setAsidePath;
    bool m_redirected = false;
};

}  // namespace enrollui
