#pragma once
// The job editor: the controls every job has, the setting pages of the selected function stacked
// below them and an OK/Cancel bar. Every edit goes into an in-memory job object; only OK writes it.

#include <memory>
#include <string>
#include <vector>

#include "enrollui/base/Errors.h"
#include "enrollui/base/JobPage.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/twain/Scan.h"

namespace enrollui {

/// The bar under the last page: its OK posts 0x8001 and its Cancel 0x8002 to the editor.
class CEditOkCancelBar final : public CLocalDialog {
public:
    static constexpr UINT kOkMessage = 0x8001;
    static constexpr UINT kCancelMessage = 0x8002;

protected:
    BOOL OnInit() override {
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        return TRUE;
    }
    void OnOK() override { ::PostMessageW(::GetParent(Window()), kOkMessage, 0, 0); }
    void OnCancel() override { ::PostMessageW(::GetParent(Window()), kCancelMessage, 0, 0); }
};

class CJobEditDlg final : public CLocalDialog, public CJobEditorServices {
public:
    explicit CJobEditDlg(CGuiSettings& settings);
    ~CJobEditDlg() override;

    /// Opens job `jobNo` and runs the full (108) or the short (125) form.
    INT_PTR DoModal(long jobNo);
    INT_PTR DoModal2(long jobNo);

    /// Asks the host's sinks, then probes the scanner's TWAIN source; true when it answered.
    bool ProbeScanner();
    lmr::CScan& Scan();

    IJob& Job() override;
    CGuiSettings& Settings() override { return m_settings; }
    HWND EditorWindow() const override { return Window(); }
    bool IsBinaryDriverSetting() override;
    bool IsPageTypeDetection() override;

protected:
    BOOL OnInit() override;
    void OnOK() override;
    void OnCancel() override { End(IDCANCEL); }
    bool HandleCommand(int id, int code) override;
    bool HandleMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) override;

private:
    INT_PTR Open(long jobNo, UINT templateId);
    std::string DriverSettingsText();
    void FillFunctionList();
    void SetUpTitleEdit();
    std::vector<CJobPage*> PagesOf(long functionId);
    void ShowPagesOfFunction();
    void LayOut(const std::vector<CJobPage*>& pages);
    void OnFunctionChange();
    bool ConfirmScannerSettings();
    void OpenCapture();

    std::string m_title;
    std::unique_ptr<CJobPage> m_pcSavePage;
    std::unique_ptr<CJobPage> m_mapiSavePage;
    std::unique_ptr<CJobPage> m_mailSavePage;
    std::unique_ptr<CJobPage> m_appSavePage;
    std::unique_ptr<CJobPage> m_appPage;
    std::unique_ptr<CJobPage> m_mailPage;
    std::unique_ptr<CJobPage> m_printerPage;
    CEditOkCancelBar m_bar;
    std::unique_ptr<lmr::CScan> m_scan;
    CGuiSettings& m_settings;
    CComRef<IJob> m_job;
};

}  // namespace enrollui
