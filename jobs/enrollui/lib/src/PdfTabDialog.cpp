// The tabbed PDF options: a Basic page (page mode, compression, OCR) and a Security page
// (passwords, encryption level, permissions), each a child dialog inside the tab area.

#include <commctrl.h>

#include <exception>

#include "Controls.h"
#include "PdfDialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {
// Must match the index at which OnInit inserts the Security tab and the 1 that ShowSelectedPage
// compares with.
constexpr int kSecurityTab = 1;
constexpr POINT kPageOffset{14, 32};  // pixels, from the dialog's client origin

// The defaults are what the Basic page shows from its own OnInit; the tab dialog then replaces
// them with the job's values.
struct PdfValues {
    int multiPage = 1;
    int compression = 1;
    int addOcr = 1;
    long language = JAPAESE_ENGLISH;
};

// An empty password means that its protection is off. The level is the item data of an entry in
// the level list, not its position, and flags combines the kForbid bits.
struct SecurityValues {
    std::string openPassword;
    std::string permissionsPassword;
    long level = 128;
    long flags = 0;
};

/// The Basic page: its values live in its controls.
class CPDFTab1 final : public CPdfPageBase {
public:
    // Shows its own failures and returns normally, so the caller does not learn of them.
    void SetValues(const PdfValues& values) {
        try {
            // Both buttons of each pair are set, since checking one by message does not clear the
            // other.
            Check(IDC_PDF_MULTI, values.multiPage != 0);
            Check(IDC_PDF_SINGLE, values.multiPage == 0);
            Check(IDC_PDF_HIGH_COMPRESSION, values.compression != 0);
            Check(IDC_PDF_NORMAL, values.compression == 0);
            Check(IDC_PDF_OCR, values.addOcr == 1);
            SelectLanguage(values.language);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

    PdfValues GetValues() {
        PdfValues values;
        // Reads one button of each pair: if neither were checked, the result would be multi-page
        // and high compression. The language is -1 when nothing is selected.
        values.multiPage = IsChecked(IDC_PDF_SINGLE) ? 0 : 1;
        values.compression = IsChecked(IDC_PDF_NORMAL) ? 0 : 1;
        values.addOcr = IsChecked(IDC_PDF_OCR) ? 1 : 0;
        values.language = SelectedLanguage();
        return values;
    }

protected:
    BOOL OnInit() override {
        try {
            // The first std::pair fixes the element type of the list, and the braces after it are
            // converted to that type.
            for (const auto& [id, key] : {std::pair{IDC_PDF_PAGES_GROUP, "Multi-pdf settings"},
                                          {IDC_PDF_SINGLE, "&Single page"},
                                          {IDC_PDF_MULTI, "&Multi-page"},
                                          {IDC_PDF_COMPRESSION_LABEL, "Compression rate"},
                                          {IDC_PDF_NORMAL, "&Normal"},
                                          {IDC_PDF_HIGH_COMPRESSION, "&High Compression"},
                                          {IDC_PDF_OCR_GROUP, "OCR Settings"},
                                          {IDC_PDF_LANGUAGE_LABEL, "&Language for OCR"},
                                          {IDC_PDF_OCR, "&Apply OCR"}})
                SetLookupText(id, key);
            // Comes before SetValues, which can select a language only among entries that already
            // exist.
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
            // The password alone decides: an empty one clears the box and disables its fields.
            // Enabling is done by hand because checking a box by message raises no click for
            // HandleCommand.
            const bool open = !values.openPassword.empty();
            Check(IDC_SECURITY_OPEN, open);
            SetOpenEnabled(open);
            if (open) {
                SetItemText(IDC_SECURITY_OPEN_PASSWORD, values.openPassword);
                SetItemText(IDC_SECURITY_OPEN_CONFIRM, values.openPassword);
            }
            const bool permissions = !values.permissionsPassword.empty();
            Check(IDC_SECURITY_PERMISSIONS, permissions);
            SetPermissionsEnabled(permissions);
            if (permissions) {
                SetItemText(IDC_SECURITY_PERMISSIONS_PASSWORD, values.permissionsPassword);
                SetItemText(IDC_SECURITY_PERMISSIONS_CONFIRM, values.permissionsPassword);
                // Flags are shown only together with a permissions password, just as GetValues
                // collects them only then. Flags of 3 check both boxes, 2 only the edit box.
                Check(IDC_SECURITY_FORBID_PRINT, (values.flags & kForbidPrint) != 0);
                Check(IDC_SECURITY_FORBID_EDIT, (values.flags & kForbidEdit) != 0);
            }
            // Chosen by item data: 128 selects the 128-bit entry wherever it stands, and a level
            // without an entry leaves nothing selected.
            SelectIn(IDC_SECURITY_LEVEL, values.level);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

    /// The page's values; raises a TextError naming what is wrong.
    SecurityValues GetValues() {
        // Cleared for each call, so a field refused earlier is not taken for the cause of a later
        // failure.
        m_refusedField = 0;
        SecurityValues values;
        // With the box off the password stays empty even if the edit still holds text, and the tab
        // dialog then stores that empty string over the job's former password.
        if (IsChecked(IDC_SECURITY_OPEN))
            values.openPassword = Confirmed(IDC_SECURITY_OPEN_PASSWORD, IDC_SECURITY_OPEN_CONFIRM,
                                            "Set the document open password.",
                                            "Set the document open password to confirm.",
                                            "Document open password is not correct.");
        if (IsChecked(IDC_SECURITY_PERMISSIONS)) {
            const std::string password = Confirmed(
                IDC_SECURITY_PERMISSIONS_PASSWORD, IDC_SECURITY_PERMISSIONS_CONFIRM,
                "Set the permissions password.", "Set the permissions password to confirm.",
                "Permissions password is not correct.");
            // The two passwords must differ. With the first box off openPassword is empty, so the
            // comparison is skipped.
            if (!values.openPassword.empty() && values.openPassword == password)
                Refuse(IDC_SECURITY_PERMISSIONS_PASSWORD,
                       "You can't set the same password.Change the user or owner password.");
            values.permissionsPassword = password;
            // Both boxes checked give 1 | 2 = 3. Without a permissions password this line is not
            // reached and flags stays 0.
            values.flags = (IsChecked(IDC_SECURITY_FORBID_PRINT) ? kForbidPrint : 0) |
                           (IsChecked(IDC_SECURITY_FORBID_EDIT) ? kForbidEdit : 0);
        }
        values.level = SelectedIn(IDC_SECURITY_LEVEL);
        return values;
    }

    /// The field of the last refused value; 0 when none was refused.
    int RefusedField() const { return m_refusedField; }

    /// Raises what the page's initialisation could not do, once.
    void RaiseInitFailure() {
        if (!m_initFailure) return;
        std::exception_ptr failure = nullptr;
        // Empties the member before raising, so a second call returns quietly instead of reporting
        // the same failure again.
        std::swap(failure, m_initFailure);
        std::rethrow_exception(failure);
    }

protected:
    // Answers TRUE even after a failure, so the page's creation does not reveal it. The creator
    // has to call RaiseInitFailure before using the page.
    BOOL OnInit() override {
        try {
            for (const auto& [id, key] :
                 {std::pair{IDC_SECURITY_LEVEL_LABEL, "&Encryption Level"},
                  {IDC_SECURITY_PASSWORD_GROUP, "Password Settings"},
                  {IDC_SECURITY_OPEN_LABEL, "Doc&ument Open Password :"},
                  {IDC_SECURITY_OPEN_CONFIRM_LABEL, "Password Confirma&tion :"},
                  {IDC_SECURITY_AUTHORITY_GROUP, "Authority"},
                  {IDC_SECURITY_PERMISSIONS_LABEL, "Permissi&ons Password :"},
                  {IDC_SECURITY_PERMISSIONS_CONFIRM_LABEL, "Pass&word Confirmation :"},
                  {IDC_SECURITY_PERMISSIONS, "Passwo&rd to change authority and password"},
                  {IDC_SECURITY_OPEN, "&Password to open document"},
                  {IDC_SECURITY_FORBID_PRINT, "Forbid users to Pr&int"},
                  {IDC_SECURITY_FORBID_EDIT, "Forbid users to E&dit"}})
                SetLookupText(id, key);
            HWND list = Item(IDC_SECURITY_LEVEL);
            if (!list) throw TextError{"no memory"};
            // The last argument is the number stored as "pdf_CryptLevel", so the wording and order
            // of the entries can change without touching stored jobs.
            AddEntry(list, "Low 40-bit (RC4)", 40);
            AddEntry(list, "High 128-bit (RC4)", 128);
            // EM_LIMITTEXT restrains only what the user enters: a longer password set by
            // SetItemText would still appear in full.
            for (int id : {IDC_SECURITY_OPEN_PASSWORD, IDC_SECURITY_OPEN_CONFIRM,
                           IDC_SECURITY_PERMISSIONS_PASSWORD, IDC_SECURITY_PERMISSIONS_CONFIRM})
                ::SendMessageW(Item(id), EM_LIMITTEXT, 32, 0);
        } catch (...) {
            // Not shown here: the tab dialog shows it and closes.
            m_initFailure = std::current_exception();
        }
        return TRUE;
    }

    // Keeps the fields in step with the two check boxes as the user clicks them. Other controls
    // get false, which leaves them unhandled here.
    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        if (id == IDC_SECURITY_OPEN) {
            SetOpenEnabled(IsChecked(IDC_SECURITY_OPEN));
        } else if (id == IDC_SECURITY_PERMISSIONS) {
            SetPermissionsEnabled(IsChecked(IDC_SECURITY_PERMISSIONS));
        } else {
            return false;
        }
        return true;
    }

private:
    // A single bit, like kForbidEdit below. A further permission needs an unused bit, such as 4,
    // to stay combinable.
    static constexpr long kForbidPrint = 1;
    // Null unless OnInit failed; holds the exception until the tab dialog asks for it.
    std::exception_ptr m_initFailure;
    int m_refusedField = 0;

    [[noreturn]] void Refuse(int id, const char* key) {
        // Set before the throw, because the handler in the tab dialog reads it to find the field
        // to focus.
        m_refusedField = id;
        throw TextError{LookupText(key)};
    }
    static constexpr long kForbidEdit = 2;

    void SetOpenEnabled(bool on) {
        // The labels follow their edits. Only the enabled state changes here; the text is not
        // cleared, so a password already typed is there again when the box is checked once more.
        for (int id : {IDC_SECURITY_OPEN_PASSWORD, IDC_SECURITY_OPEN_CONFIRM,
                       IDC_SECURITY_OPEN_LABEL, IDC_SECURITY_OPEN_CONFIRM_LABEL})
            EnableItem(id, on);
    }
    void SetPermissionsEnabled(bool on) {
        for (int id : {IDC_SECURITY_PERMISSIONS_PASSWORD, IDC_SECURITY_PERMISSIONS_CONFIRM,
                       IDC_SECURITY_FORBID_PRINT, IDC_SECURITY_FORBID_EDIT,
                       IDC_SECURITY_PERMISSIONS_LABEL, IDC_SECURITY_PERMISSIONS_CONFIRM_LABEL})
            EnableItem(id, on);
    }

    // Tests in the order in which the user fills in the fields, so the first gap is the one
    // reported. "abc" confirmed as "abd" refuses the confirmation field, not the password. Refuse
    // does not return, so the password handed back is never empty.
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
    /// Modal over the editor that opened it, as the other PDF dialogs.
    INT_PTR DoModal() { return RunModal(IDD_PDF_TABS, m_editor.EditorWindow()); }

protected:
    BOOL OnInit() override {
        IJob& job = m_editor.Job();
        if (!m_basic.CreateChild(IDD_PDF_BASIC_PAGE, Window()) ||
            !m_security.CreateChild(IDD_PDF_SECURITY_PAGE, Window()))
            throw TextError{"no memory"};
        // Has to come before the page is filled: a page whose initialisation failed may lack its
        // texts or level entries. Raising here stops the dialog from opening half prepared.
        m_security.RaiseInitFailure();
        // The casts give both pointers one common type, which the braced list needs. SWP_NOSIZE
        // makes Windows ignore the two zero sizes, so each page keeps the size of its template.
        for (CLocalDialog* page :
             {static_cast<CLocalDialog*>(&m_basic), static_cast<CLocalDialog*>(&m_security)}) {
            ::SetWindowPos(page->Window(), nullptr, kPageOffset.x, kPageOffset.y, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        HWND tabs = Item(IDC_PDF_TABS);
        if (!tabs) throw TextError{"no memory"};
        InsertTab(tabs, 0, "Basic");
        InsertTab(tabs, 1, "Security");
        // Needs the tabs in place, since the selected tab decides which page is visible.
        ShowSelectedPage();
        PdfValues basic;
        // Reduced to 0 or 1 because the page checks its OCR box only for exactly 1: a job value of
        // 2 would otherwise show as off.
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
        // Comes after the page's own initialisation, which adds the level entries that this call
        // selects from.
        m_security.SetValues(security);
        SetCaption(LookupText("PDF setting"));
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        return TRUE;
    }

    bool HandleMessage(UINT message, WPARAM, LPARAM l, INT_PTR& result) override {
        if (message != WM_NOTIFY) return false;
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        // Other controls and other notifications arrive by the same message, so both the sender
        // and the code are tested. TCN_SELCHANGE comes after the switch, and ShowSelectedPage
        // therefore already sees the new tab.
        if (header->idFrom != IDC_PDF_TABS || header->code != TCN_SELCHANGE) return false;
        ShowSelectedPage();
        result = TRUE;
        return true;
    }

    void OnOK() override {
        const std::string caption = LookupText("Error");
        try {
            UpdateData(true);
            // Both pages are read completely before the first value is put, so a refused password
            // leaves the job as it was.
            const PdfValues basic = m_basic.GetValues();
            const SecurityValues security = SecurityValuesShownWhenRefused();
            IJob& job = m_editor.Job();
            PutLong(job, "pdf_AddOCR", basic.addOcr);
            PutLong(job, "pdf_CompRate", basic.compression);
            PutLong(job, "pdf_MultiPage", basic.multiPage);
            PutLong(job, "pdf_OCRLangID", basic.language);
            // Written even when empty: this is how unchecking a password box removes the password
            // from the job.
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
        // A modifiable copy, because pszText is not a pointer to const. The control copies the
        // text while handling the message, so the string may end with this function.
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
            // Zero means that the failure did not come from Refuse. There is then no field to
            // point at, and the exception just passes on.
            if (const int field = m_security.RefusedField()) {
                ::SendMessageW(Item(IDC_PDF_TABS), TCM_SETCURSEL, kSecurityTab, 0);
                // TCM_SETCURSEL sends no TCN_SELCHANGE, so the pages have to be switched by hand.
                // This must precede SetFocus, because the field would otherwise still be on a
                // hidden page.
                ShowSelectedPage();
                HWND edit = m_security.Item(field);
                ::SetFocus(edit);
                ::SendMessageW(edit, EM_SETSEL, 0, -1);
            }
            // Passes the same exception on to OnOK, which shows its message and stores nothing.
            throw;
        }
    }

    void ShowSelectedPage() {
        // With no tab selected the answer is -1, and both pages are hidden.
        const LRESULT selected = ::SendMessageW(Item(IDC_PDF_TABS), TCM_GETCURSEL, 0, 0);
        ::ShowWindow(m_basic.Window(), selected == 0 ? SW_SHOW : SW_HIDE);
        ::ShowWindow(m_security.Window(), selected == 1 ? SW_SHOW : SW_HIDE);
    }

    CJobEditorServices& m_editor;
    // The page objects are members, so they outlast the modal run that uses their windows.
    CPDFTab1 m_basic;
    CPDFTab2 m_security;
};

}  // namespace

INT_PTR RunPdfTabDialog(CJobEditorServices& editor) {
    CPDFTabDlg dialog(editor);
    return dialog.DoModal();
}

}  // namespace enrollui
