// The tabbed PDF options: a Basic page (page mode, compression, OCR) and a Security page
// (passwords, encryption level, permissions), each a child dialog inside the tab area.

#include <commctrl.h>

#include <exception>

#include "PdfDialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr int kTabs = 214;
constexpr int kSecurityTab = 1;
constexpr POINT kPageOffset{14, 32};  // pixels, from the dialog's client origin

struct PdfValues {
    int multiPage = 1;
    int compression = 1;
    int addOcr = 1;
    long language = JAPAESE_ENGLISH;
};

struct SecurityValues {
    std::string openPassword;
    std::string permissionsPassword;
    long level = 128;
    long flags = 0;
};

/// The Basic page: its values live in its controls.
class CPDFTab1 final : public CPdfPageBase {
public:
    void SetValues(const PdfValues& values) {
        try {
            Check(1076, values.multiPage != 0);
            Check(1075, values.multiPage == 0);
            Check(1071, values.compression != 0);
            Check(1069, values.compression == 0);
            Check(1073, values.addOcr == 1);
            SelectLanguage(values.language);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

    PdfValues GetValues() {
        PdfValues values;
        values.multiPage = IsChecked(1075) ? 0 : 1;
        values.compression = IsChecked(1069) ? 0 : 1;
        values.addOcr = IsChecked(1073) ? 1 : 0;
        values.language = SelectedLanguage();
        return values;
    }

protected:
    BOOL OnInit() override {
        try {
            for (const auto& [id, key] : {std::pair{202, "Multi-pdf settings"},
                                          {1075, "&Single page"},
                                          {1076, "&Multi-page"},
                                          {1068, "Compression rate"},
                                          {1069, "&Normal"},
                                          {1071, "&High Compression"},
                                          {203, "OCR Settings"},
                                          {1072, "&Language for OCR"},
                                          {1073, "&Apply OCR"}})
                SetLookupText(id, key);
            FillLanguageList();
            SetValues(PdfValues{});
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
        return TRUE;
    }
};

/// The Security page: passwords, permissions and the encryption level.
class CPDFTab2 final : public CPdfPageBase {
public:
    void SetValues(const SecurityValues& values) {
        try {
            const bool open = !values.openPassword.empty();
            Check(224, open);
            SetOpenEnabled(open);
            if (open) {
                SetItemText(218, values.openPassword);
                SetItemText(219, values.openPassword);
            }
            const bool permissions = !values.permissionsPassword.empty();
            Check(1074, permissions);
            SetPermissionsEnabled(permissions);
            if (permissions) {
                SetItemText(222, values.permissionsPassword);
                SetItemText(223, values.permissionsPassword);
                Check(1076, (values.flags & kForbidPrint) != 0);
                Check(1075, (values.flags & kForbidEdit) != 0);
            }
            SelectIn(228, values.level);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

    /// The page's values; raises a TextError naming what is wrong.
    SecurityValues GetValues() {
        m_refusedField = 0;
        SecurityValues values;
        if (IsChecked(224))
            values.openPassword = Confirmed(218, 219, "Set the document open password.",
                                            "Set the document open password to confirm.",
                                            "Document open password is not correct.");
        if (IsChecked(1074)) {
            const std::string password = Confirmed(222, 223, "Set the permissions password.",
                                                   "Set the permissions password to confirm.",
                                                   "Permissions password is not correct.");
            if (!values.openPassword.empty() && values.openPassword == password)
                Refuse(222, "You can't set the same password.Change the user or owner password.");
            values.permissionsPassword = password;
            values.flags =
                (IsChecked(1076) ? kForbidPrint : 0) | (IsChecked(1075) ? kForbidEdit : 0);
        }
        values.level = SelectedIn(228);
        return values;
    }

    /// The field of the last refused value; 0 when none was refused.
    int RefusedField() const { return m_refusedField; }

    /// Raises what the page's initialisation could not do, once.
    void RaiseInitFailure() {
        if (!m_initFailure) return;
        std::exception_ptr failure = nullptr;
        std::swap(failure, m_initFailure);
        std::rethrow_exception(failure);
    }

protected:
    BOOL OnInit() override {
        try {
            for (const auto& [id, key] : {std::pair{215, "&Encryption Level"},
                                          {225, "Password Settings"},
                                          {216, "Doc&ument Open Password :"},
                                          {217, "Password Confirma&tion :"},
                                          {226, "Authority"},
                                          {220, "Permissi&ons Password :"},
                                          {221, "Pass&word Confirmation :"},
                                          {1074, "Passwo&rd to change authority and password"},
                                          {224, "&Password to open document"},
                                          {1076, "Forbid users to Pr&int"},
                                          {1075, "Forbid users to E&dit"}})
                SetLookupText(id, key);
            HWND list = Item(228);
            if (!list) throw TextError{"no memory"};
            AddEntry(list, "Low 40-bit (RC4)", 40);
            AddEntry(list, "High 128-bit (RC4)", 128);
            for (int id : {218, 219, 222, 223}) ::SendMessageW(Item(id), EM_LIMITTEXT, 32, 0);
        } catch (...) {
            // Not shown here: the tab dialog shows it and closes.
            m_initFailure = std::current_exception();
        }
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        if (id == 224) {
            SetOpenEnabled(IsChecked(224));
        } else if (id == 1074) {
            SetPermissionsEnabled(IsChecked(1074));
        } else {
            return false;
        }
        return true;
    }

private:
    static constexpr long kForbidPrint = 1;
    std::exception_ptr m_initFailure;
    int m_refusedField = 0;

    [[noreturn]] void Refuse(int id, const char* key) {
        m_refusedField = id;
        throw TextError{LookupText(key)};
    }
    static constexpr long kForbidEdit = 2;

    void SetOpenEnabled(bool on) {
        for (int id : {218, 219, 216, 217}) EnableItem(id, on);
    }
    void SetPermissionsEnabled(bool on) {
        for (int id : {222, 223, 1076, 1075, 220, 221}) EnableItem(id, on);
    }

    std::string Confirmed(int passwordId, int confirmationId, const char* missing,
                          const char* unconfirmed, const char* different) {
        const std::string password = ItemText(passwordId);
        const std::string confirmation = ItemText(confirmationId);
        if (password.empty()) Refuse(passwordId, missing);
        if (confirmation.empty()) Refuse(confirmationId, unconfirmed);
        if (password != confirmation) Refuse(confirmationId, different);
        return password;
    }
};

/// The tab dialog that holds both pages.
class CPDFTabDlg final : public CLocalDialog {
public:
    explicit CPDFTabDlg(CJobEditorServices& editor) : m_editor(editor) {}
    INT_PTR DoModal() { return RunModal(202, nullptr); }

protected:
    BOOL OnInit() override {
        IJob& job = m_editor.Job();
        if (!m_basic.CreateChild(127, Window()) || !m_security.CreateChild(203, Window()))
            throw TextError{"no memory"};
        m_security.RaiseInitFailure();
        for (CLocalDialog* page :
             {static_cast<CLocalDialog*>(&m_basic), static_cast<CLocalDialog*>(&m_security)}) {
            RECT rect{};
            ::GetClientRect(page->Window(), &rect);
            ::SetWindowPos(page->Window(), nullptr, kPageOffset.x, kPageOffset.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        HWND tabs = Item(kTabs);
        if (!tabs) throw TextError{"no memory"};
        InsertTab(tabs, 0, "Basic");
        InsertTab(tabs, 1, "Security");
        ShowSelectedPage();
        PdfValues basic;
        basic.addOcr = GetLong(job, "pdf_AddOCR") != 0 ? 1 : 0;
        basic.compression = GetLong(job, "pdf_CompRate") != 0 ? 1 : 0;
        basic.multiPage = GetLong(job, "pdf_MultiPage") != 0 ? 1 : 0;
        basic.language = GetLong(job, "pdf_OCRLangID");
        m_basic.SetValues(basic);
        SecurityValues security;
        security.openPassword = GetString(job, "pdf_UserPassword");
        security.permissionsPassword = GetString(job, "pdf_OwnerPassword");
        security.level = GetLong(job, "pdf_CryptLevel");
        security.flags = GetLong(job, "pdf_Flag");
        m_security.SetValues(security);
        SetCaption(LookupText("PDF setting"));
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        return TRUE;
    }

    bool HandleMessage(UINT message, WPARAM, LPARAM l, INT_PTR& result) override {
        if (message != WM_NOTIFY) return false;
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        if (header->idFrom != kTabs || header->code != TCN_SELCHANGE) return false;
        ShowSelectedPage();
        result = TRUE;
        return true;
    }

    void OnOK() override {
        const std::string caption = LookupText("Error");
        try {
            UpdateData(true);
            const PdfValues basic = m_basic.GetValues();
            const SecurityValues security = SecurityValuesShownWhenRefused();
            IJob& job = m_editor.Job();
            PutLong(job, "pdf_AddOCR", basic.addOcr);
            PutLong(job, "pdf_CompRate", basic.compression);
            PutLong(job, "pdf_MultiPage", basic.multiPage);
            PutLong(job, "pdf_OCRLangID", basic.language);
            PutString(job, "pdf_UserPassword", security.openPassword);
            PutString(job, "pdf_OwnerPassword", security.permissionsPassword);
            PutLong(job, "pdf_CryptLevel", security.level);
            PutLong(job, "pdf_Flag", security.flags);
            End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), caption);
        }
    }

private:
    static void InsertTab(HWND tabs, int index, const char* key) {
        std::string text = LookupText(key);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text.data();
        ::SendMessageA(tabs, TCM_INSERTITEMA, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(&item));
    }

    /// The Security page's values; when it refuses them, it is the page shown, with the focus
    /// on the field to correct.
    SecurityValues SecurityValuesShownWhenRefused() {
        try {
            return m_security.GetValues();
        } catch (const TextError&) {
            if (const int field = m_security.RefusedField()) {
                ::SendMessageW(Item(kTabs), TCM_SETCURSEL, kSecurityTab, 0);
                ShowSelectedPage();
                HWND edit = m_security.Item(field);
                ::SetFocus(edit);
                ::SendMessageW(edit, EM_SETSEL, 0, -1);
            }
            throw;
        }
    }

    void ShowSelectedPage() {
        const LRESULT selected = ::SendMessageW(Item(kTabs), TCM_GETCURSEL, 0, 0);
        ::ShowWindow(m_basic.Window(), selected == 0 ? SW_SHOW : SW_HIDE);
        ::ShowWindow(m_security.Window(), selected == 1 ? SW_SHOW : SW_HIDE);
    }

    CJobEditorServices& m_editor;
    CPDFTab1 m_basic;
    CPDFTab2 m_security;
};

}  // namespace

INT_PTR RunPdfTabDialog(CJobEditorServices& editor) {
    CPDFTabDlg dialog(editor);
    return dialog.DoModal();
}

}  // namespace enrollui
