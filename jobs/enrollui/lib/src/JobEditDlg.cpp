#include "JobEditDlg.h"

#include "Controls.h"
#include "CaptureDlg.h"
#include "Dialogs.h"
#include "DriverSettings.h"
#include "JobTitle.h"
#include "Pages.h"
#include "common/Format.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {
constexpr long kFirstNonScanFunction = SCANNER_START;
constexpr std::size_t kTitleBytes = 40;
constexpr std::size_t kSingleByteTitleBytes = 29;

int WarningQuestion(HWND owner, const char* key) {
    return ShowBox(owner, LookupText(key), LookupText("Warning"),
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
}

}  // namespace

CJobEditDlg::CJobEditDlg(CGuiSettings& settings) : m_settings(settings) {
    m_pcSavePage = MakeSaveSettingPage(*this, IDD_SAVE_PAGE_PC);
    m_mapiSavePage = MakeSaveSettingPage(*this, IDD_SAVE_PAGE_MAIL);
    m_mailSavePage = MakeSaveSettingPage(*this, IDD_SAVE_PAGE_MAIL);
    m_appSavePage = MakeSaveSettingPage(*this, IDD_SAVE_PAGE_PC);
    m_appPage = MakeAppSettingPage(*this);
    m_mailPage = MakeMailSettingPage(*this);
    m_printerPage = MakePrinterSettingPage(*this);
}

CJobEditDlg::~CJobEditDlg() = default;

INT_PTR CJobEditDlg::DoModal(long jobNo) { return Open(jobNo, IDD_EDITOR_FULL); }
INT_PTR CJobEditDlg::DoModal2(long jobNo) { return Open(jobNo, IDD_EDITOR_SHORT); }

IJob& CJobEditDlg::Job() {
    if (!m_job) throw ComError{E_POINTER};
    return *m_job;
}

lmr::CScan& CJobEditDlg::Scan() {
    if (!m_scan) m_scan = std::make_unique<lmr::CScan>(nullptr);
    return *m_scan;
}

INT_PTR CJobEditDlg::Open(long jobNo, UINT templateId) {
    if (jobNo == 0) throw ComError{E_FAIL};
    IJobs& jobs = m_settings.Jobs();
    Check(jobs.get_Job(jobNo, &m_job));
    m_title = GetString(*m_job, "title");
    CVariant driver;
    GetValue(*m_job, "driver", driver);
    if (driver.IsEmpty() && !m_settings.defaultDriverSetting.empty()) {
        CVariant bytes;
        Check(BytesToVariant(m_settings.defaultDriverSetting, bytes.Get()));
        PutValue(*m_job, "driver", bytes.Get());
    }
    Scan();  // the scan thread and the source manager, not yet the source
    return RunModal(templateId, nullptr);
}

BOOL CJobEditDlg::OnInit() {
    SetCaption(LookupText("New/Editing"));
    SetLookupText(IDC_EDITOR_TITLE_LABEL, "&Job title");
    SetLookupText(IDC_EDITOR_FUNCTION_LABEL, "&Function");
    SetLookupText(IDC_EDITOR_SETTING_LABEL, "Scanner setting:");
    SetLookupText(IDC_EDITOR_SETTING, "&Setting...");
    long jobNo = 0;
    Check(Job().get_JobNo(&jobNo));
    SetItemText(IDC_EDITOR_NUMBER,
                qx::Format("%s%d", LookupText("No.").c_str(), static_cast<int>(jobNo)));
    FillFunctionList();
    SetUpTitleEdit();
    for (CJobPage* page : PagesOf(GetLong(Job(), "function id"))) page->Load();
    for (CJobPage* page :
         {m_pcSavePage.get(), m_mapiSavePage.get(), m_appSavePage.get(), m_appPage.get(),
          m_mailPage.get(), m_mailSavePage.get(), m_printerPage.get()}) {
        if (!page->Create()) throw TextError{"no memory"};
    }
    if (!m_bar.CreateChild(IDD_EDITOR_BAR, Window())) throw TextError{"no memory"};
    ShowPagesOfFunction();
    return TRUE;
}

void CJobEditDlg::SetUpTitleEdit() {
    const bool singleByte = m_settings.modelFlags.SingleByteTitle() != 0;
    LimitTextBytes(IDC_EDITOR_TITLE, singleByte ? kSingleByteTitleBytes : kTitleBytes);
    SetItemText(IDC_EDITOR_TITLE, m_title);
    if (m_settings.fixedFunction != 0) {
        EnableItem(IDC_EDITOR_TITLE, false);
        EnableItem(IDC_EDITOR_TITLE_LABEL, false);
        ShowItem(IDC_EDITOR_NUMBER, false);
    }
}

bool CJobEditDlg::HandleCommand(int id, int code) {
    if (id == IDC_EDITOR_FUNCTION && code == CBN_SELCHANGE) {
        OnFunctionChange();
        return true;
    }
    if (id == IDC_EDITOR_SETTING && code == BN_CLICKED) {
        OpenCapture();
        return true;
    }
    if (id == IDC_EDITOR_TITLE && code == EN_UPDATE) {
        if (m_settings.modelFlags.SingleByteTitle())
            CheckSingleByteTitle(*this, IDC_EDITOR_TITLE, m_settings.modelFlags);
        return true;
    }
    return false;
}

bool CJobEditDlg::HandleMessage(UINT message, WPARAM, LPARAM, INT_PTR& result) {
    if (message == CEditOkCancelBar::kOkMessage) {
        OnOK();
    } else if (message == CEditOkCancelBar::kCancelMessage) {
        OnCancel();
    } else {
        return false;
    }
    result = TRUE;
    return true;
}

bool CJobEditDlg::ConfirmScannerSettings() {
    CVariant driver;
    GetValue(Job(), "driver", driver);
    const long function = GetLong(Job(), "function id");
    if (!driver.IsEmpty() || function >= kFirstNonScanFunction) return true;
    return WarningQuestion(Window(), "Scanner Setting is not registered. Are You Sure?") == IDYES;
}

void CJobEditDlg::OnOK() {
    if (!ConfirmJobTitle(*this, IDC_EDITOR_TITLE, m_settings.modelFlags)) return;
    m_title = ItemText(IDC_EDITOR_TITLE);
    PutString(Job(), "title", m_title);
    const std::vector<CJobPage*> pages = PagesOf(GetLong(Job(), "function id"));
    for (CJobPage* page : pages) page->Store();
    if (!ConfirmScannerSettings()) return;
    for (CJobPage* page : pages) page->Validate();
    CheckJobNotRunning(m_settings.runnerMutexName);
    Check(Job().write());
    End(IDOK);
}

void CJobEditDlg::OpenCapture() {
    CDriverSettingCaptureDlg capture(*this);
    capture.Run(Window());
}

bool CJobEditDlg::ProbeScanner() {
    long connected = 1;
    if (m_settings.owner) m_settings.owner->FireScannerConnected(connected);
    if (connected == 0) throw TextError{LookupText("Scanner is not found. Check the cable.")};
    return Scan().Probe(m_settings.twainSourceName.c_str(), TRUE) != 0;
}

std::string CJobEditDlg::DriverSettingsText() {
    CVariant driver;
    GetValue(Job(), "driver", driver);
    const std::vector<std::uint8_t> bytes = VariantBytes(driver.Get());
    return std::string(bytes.begin(), bytes.end());
}

bool CJobEditDlg::IsBinaryDriverSetting() {
    const std::string text = DriverSettingsText();
    return !text.empty() && IsBinarySettingsText(text);
}

bool CJobEditDlg::IsPageTypeDetection() {
    const std::string text = DriverSettingsText();
    return !text.empty() && IsPageTypeDetectionText(text);
}

void RunJobEditor(CGuiSettings& settings, long jobNo, EditorForm form) {
    CJobEditDlg editor(settings);
    if (form == EditorForm::Full) {
        editor.DoModal(jobNo);
    } else {
        editor.DoModal2(jobNo);
    }
}

}  // namespace enrollui
