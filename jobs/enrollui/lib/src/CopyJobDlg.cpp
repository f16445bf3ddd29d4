// The copy-job dialog: copies a registered job to another number under a new title.

#include <climits>

#include <commctrl.h>

#include "Controls.h"
#include "Dialogs.h"
#include "DriverSettings.h"
#include "JobTitle.h"
#include "common/Format.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/LocalDialog.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {
constexpr unsigned short kNotRegistered = 2;  // low word of the store's "key absent" success code

bool IsAbsent(HRESULT hr) { return (hr & 0xFFFF) == kNotRegistered; }

class CCopyJobDlg final : public CLocalDialog {
public:
    explicit CCopyJobDlg(CGuiSettings& settings) : m_settings(settings) {}

    void SetRange(long min, long max) {
        m_minimum = min;
        m_maximum = max;
    }

    INT_PTR Run(long sourceJobNo) {
        m_source = sourceJobNo;
        IJobs& jobs = m_settings.Jobs();
        CComRef<IJob> source;
        if (IsAbsent(Check(jobs.get_Job(sourceJobNo, &source))))
            throw TextError{LookupText("The Job No. is not registered.")};
        long blank = 0;
        Check(jobs.get_BlankJob(sourceJobNo, &blank));
        m_destination = static_cast<int>(blank);
        m_title = GetString(*source, "title");
        return RunModal(IDD_COPY_JOB, nullptr);
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Int(IDC_COPY_DESTINATION, m_destination);
        dx.Text(IDC_COPY_TITLE, m_title);
    }

    BOOL OnInit() override {
        try {
            SetCaption(LookupText("Copy"));
            SetLookupText(IDC_COPY_TO_LABEL, "&Copy to");
            SetLookupText(IDC_COPY_TITLE_LABEL, "&Job title");
            SetLookupText(IDOK, "OK");
            SetLookupText(IDCANCEL, "Cancel");
            SetItemText(IDC_COPY_SOURCE, qx::Format("No.%02d", static_cast<int>(m_source)));
            HWND spin = Item(IDC_COPY_SPIN);
            HWND destination = Item(IDC_COPY_DESTINATION);
            HWND title = Item(IDC_COPY_TITLE);
            if (!spin || !destination || !title) throw TextError{"no memory"};
            const auto [lower, upper] = Bounds();
            ::SendMessageW(spin, UDM_SETRANGE32, static_cast<WPARAM>(lower), upper);
            ::SendMessageW(destination, EM_LIMITTEXT, 2, 0);
            LimitTextBytes(IDC_COPY_TITLE, TitleLimit());
            ::SetFocus(title);
            m_settings.modelFlags.SetTitleWarning(0);
        } catch (...) {
            ShowCaughtFailure(Window());
            End(IDABORT);
        }
        return FALSE;
    }

    bool HandleCommand(int id, int code) override {
        if (id == IDC_COPY_TITLE && code == EN_UPDATE && m_settings.modelFlags.SingleByteTitle()) {
            CheckSingleByteTitle(*this, IDC_COPY_TITLE, m_settings.modelFlags);
            return true;
        }
        return false;
    }

    void OnOK() override {
        const std::string caption = LookupText("Error");
        try {
            if (!ConfirmJobTitle(*this, IDC_COPY_TITLE, m_settings.modelFlags)) return;
            if (Commit()) End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), caption);
        }
    }

private:
    /// Bytes of the system code page.
    std::size_t TitleLimit() const { return m_settings.modelFlags.SingleByteTitle() ? 29 : 40; }

    std::pair<long, long> Bounds() const {
        long jobs = 0;
        Check(m_settings.Jobs().get_NumOfJob(&jobs));
        return {std::max(m_minimum, 1L), std::min(m_maximum, jobs)};
    }

    bool Commit() {
        try {
            UpdateData(true);
        } catch (const ValidationFailed&) {
            return false;
        }
        const auto [lower, upper] = Bounds();
        if (m_destination > upper || m_destination < lower) {
            std::string text = LookupText(
                "The copy destination entered is incorrect. Reenter the values for %1 and %2.");
            ReplaceAll(text, "%1", std::to_string(lower));
            ReplaceAll(text, "%2", std::to_string(upper));
            ShowBox(Window(), text, LookupText("Error"), MB_OK);
            // The user corrects the number where it was typed.
            HWND field = Item(IDC_COPY_DESTINATION);
            ::SetFocus(field);
            ::SendMessageW(field, EM_SETSEL, 0, -1);
            return false;
        }
        CComRef<IJob> destination;
        if (!IsAbsent(Check(m_settings.Jobs().get_Job(m_destination, &destination))) &&
            ShowBox(Window(), LookupText("Job already exists. Would you want to overwrite?"),
                    LookupText("Confirmation"), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        CBstr title(m_title);
        Check(m_settings.Jobs().Copy(m_source, m_destination, title.Get()));
        return true;
    }

    static void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }

    CGuiSettings& m_settings;
    int m_destination = 1;
    long m_source = 0;
    long m_maximum = LONG_MAX;
    long m_minimum = 0;
    std::string m_title;
};

}  // namespace

void RunCopyDialog(CGuiSettings& settings, long sourceJobNo, long min, long max) {
    CCopyJobDlg dialog(settings);
    if (max >= min) dialog.SetRange(min, max);
    dialog.Run(sourceJobNo);
}

}  // namespace enrollui
