// The PDF options of a job: two compression choices, or three with the page mode.

#include "PdfDialogs.h"

#include "Controls.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

struct Language {
    const char* key;
    long id;
};
// The key is the text to look up for display, and the id travels with the entry as item data.
// Selecting and storing go by id, so entries can be reordered or added without changing the
// meaning of stored jobs.
constexpr Language kLanguages[] = {
    {"Japanese and English", JAPAESE_ENGLISH},
    {"Japanese", JAPANESE},
    {"English", ENGLISH},
    {"Spanish", SPANISH},
    {"French", FRENCH},
    {"German", GERMAN},
    {"Italian", ITALY},
    {"Dutch", DUTCH},
    {"Simplified Chinese", CHINESE_SIMPLIFIED},
    {"Traditional Chinese", CHINESE_TRADITIONAL},
};

struct TextKey {
    int id;
    const char* key;
};

}  // namespace

void CPdfPageBase::AddEntry(HWND list, const char* key, long data) {
    const std::string text = LookupText(key);
    // CB_ADDSTRING returns the place where the entry ended up, so the item data reaches the right
    // entry even if the list sorts itself.
    const LRESULT index =
        ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (index == CB_ERR) throw TextError{"failed to make combo box"};
    if (index == CB_ERRSPACE ||
        ::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), data) == CB_ERR)
        throw TextError{"no memory"};
}

void CPdfPageBase::FillLanguageList() {
    HWND list = Item(IDC_PDF_LANGUAGE);
    if (!list) throw TextError{"no memory"};
    for (const Language& language : kLanguages) AddEntry(list, language.key, language.id);
}

// Clears the selection before searching, so data that matches no entry leaves the list without a
// selection instead of keeping the former one. SelectedIn then answers -1.
void CPdfPageBase::SelectIn(int id, long data) {
    HWND list = Item(id);
    if (!list) throw TextError{"no memory"};
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // On failure the count is negative and the loop does not run.
    const LRESULT count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
            ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

long CPdfPageBase::SelectedIn(int id) {
    HWND list = Item(id);
    if (!list) throw TextError{"no memory"};
    const LRESULT selected = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return -1;
    return static_cast<long>(
        ::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0));
}

// BM_SETCHECK sends no BN_CLICKED and does not clear the other radio buttons of a group. Callers
// therefore set each button of a pair and update dependent controls themselves.
void CPdfPageBase::Check(int id, bool on) {
    ::SendMessageW(Item(id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Any state but BST_CHECKED, the indeterminate one included, counts as off.
bool CPdfPageBase::IsChecked(int id) const {
    return ::SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

namespace {

/// What the two single PDF dialogs share besides the language list.
class CPdfDialog : public CPdfPageBase {
public:
    // Keeps a reference only: the editor has to outlive the dialog, which reads and writes the
    // editor's job directly.
    explicit CPdfDialog(CJobEditorServices& editor) : m_editor(editor) {}

protected:
    void SetTexts(std::initializer_list<TextKey> texts) {
        SetCaption(LookupText("PDF setting"));
        for (const TextKey& text : texts) SetLookupText(text.id, text.key);
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
    }

    /// Stores the choices into the job and closes; a failure is shown and the dialog stays open.
    void OnOK() override {
        // Looked up before the try block, so the handler has its caption ready and needs no lookup
        // of its own that might raise.
        const std::string caption = LookupText("Error");
        try {
            UpdateData(true);
            // The values go into the job one at a time. After a failure those already put remain
            // there, and another OK puts the whole set again, since End is reached only after the
            // last one.
            PutLong(Job(), "pdf_AddOCR", m_addOcr);
            PutLong(Job(), "pdf_CompRate", m_compression);
            StorePageMode();
            PutLong(Job(), "pdf_OCRLangID", SelectedLanguage());
            End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), caption);
        }
    }
    // Brings back the closing behaviour that CPdfPageBase switches off for child pages; without it
    // Cancel and Escape would do nothing here.
    void OnCancel() override { CLocalDialog::OnCancel(); }
    /// The dialog with a page mode stores it here.
    virtual void StorePageMode() {}

    IJob& Job() { return m_editor.Job(); }
    /// Modal over the editor that opened it: the editor cannot write the job while its options
    /// are still being chosen.
    HWND Owner() const { return m_editor.EditorWindow(); }

    // Starting values only: each DoModal replaces them from the job before the window opens.
    int m_addOcr = 1;
    int m_compression = 0;

private:
    CJobEditorServices& m_editor;
};

/// Compression "Normal" or "High", the OCR language, and whether to apply OCR.
class CPDFSettingDlg final : public CPdfDialog {
public:
    using CPdfDialog::CPdfDialog;

    INT_PTR DoModal() {
        // This dialog has two compression buttons, so any value but 0 becomes 1: a job with 2
        // opens with the second choice, and OK then stores 1.
        m_compression = GetLong(Job(), "pdf_CompRate") != 0 ? 1 : 0;
        m_addOcr = GetLong(Job(), "pdf_AddOCR") != 0 ? 1 : 0;
        return RunModal(IDD_PDF, Owner());
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Check(IDC_PDF_OCR, m_addOcr);
        dx.Radio(IDC_PDF_NORMAL, m_compression);
    }

    BOOL OnInit() override {
        SetTexts({{IDC_PDF_COMPRESSION_LABEL, "Compression rate :"},
                  {IDC_PDF_NORMAL, "&Normal"},
                  {IDC_PDF_HIGH_COMPRESSION, "&High Compression"},
                  {IDC_PDF_LANGUAGE_LABEL, "&Language for OCR"},
                  {IDC_PDF_OCR, "&Apply OCR"}});
        // The list has to be filled before the language is selected, because SelectIn searches the
        // entries already there.
        FillLanguageList();
        SelectLanguage(GetLong(Job(), "pdf_OCRLangID"));
        return TRUE;
    }
};

/// The page mode, three compression choices, the OCR language and whether to apply OCR.
class CPDFMultiSettingDlg final : public CPdfDialog {
public:
    using CPdfDialog::CPdfDialog;

    INT_PTR DoModal() {
        // Taken as it is, not reduced to 0 or 1 as in the two-choice dialog, because a third
        // compression choice exists here.
        m_compression = GetLong(Job(), "pdf_CompRate");
        m_pageMode = GetLong(Job(), "pdf_MultiPage") != 0 ? 1 : 0;
        m_addOcr = GetLong(Job(), "pdf_AddOCR") != 0 ? 1 : 0;
        return RunModal(IDD_PDF_PAGES, Owner());
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Check(IDC_PDF_OCR, m_addOcr);
        dx.Radio(IDC_PDF_NORMAL, m_compression);
        dx.Radio(IDC_PDF_SINGLE, m_pageMode);
    }

    BOOL OnInit() override {
        SetTexts({{IDC_PDF_PAGES_GROUP, "Multi-pdf settings"},
                  {IDC_PDF_SINGLE, "&Single page"},
                  {IDC_PDF_MULTI, "&Multi-page"},
                  {IDC_PDF_COMPRESSION_LABEL, "Compression rate"},
                  {IDC_PDF_NORMAL, "&Normal"},
                  {IDC_PDF_HIGH_COMPRESSION, "&High Compression"},
                  {IDC_PDF_CHARACTER, "Character &Precedence"},
                  {IDC_PDF_OCR_GROUP, "OCR Settings"},
                  {IDC_PDF_LANGUAGE_LABEL, "&Language for OCR"},
                  {IDC_PDF_OCR, "&Apply OCR"}});
        FillLanguageList();
        SelectLanguage(GetLong(Job(), "pdf_OCRLangID"));
        return TRUE;
    }

    // Called from the base's OnOK between the other values, inside its try block, so a failure
    // here is shown like theirs and keeps the dialog open.
    void StorePageMode() override { PutLong(Job(), "pdf_MultiPage", m_pageMode); }

private:
    int m_pageMode = 0;
};

}  // namespace

void RunPdfDialog(CJobEditorServices& editor) {
    IJobs& jobs = editor.Settings().Jobs();
    Check(jobs.read());
    // Any "Single_PDF" but 1 gives the two-choice dialog, whatever the model flag says. With 1, a
    // PdfDialog flag of 1 gives the dialog with the page mode, and any other flag the tabbed one.
    // The results are ignored because OK has already written the job.
    if (GetLong(jobs, "Single_PDF") != 1) {
        CPDFSettingDlg dialog(editor);
        dialog.DoModal();
    } else if (editor.Settings().modelFlags.PdfDialog() == 1) {
        CPDFMultiSettingDlg dialog(editor);
        dialog.DoModal();
    } else {
        RunPdfTabDialog(editor);
    }
}

}  // namespace enrollui
