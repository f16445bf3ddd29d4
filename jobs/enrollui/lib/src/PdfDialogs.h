#pragma once
// The PDF options dialog that the save page opens for a PDF job: the job store's "Single_PDF"
// and the settings' PDF dialog flag choose which.

#include "Controls.h"
#include "enrollui/base/JobPage.h"
#include "enrollui/base/LocalDialog.h"

namespace enrollui {

void RunPdfDialog(CJobEditorServices& editor);
/// The tabbed dialog with the Basic and Security pages; answers the dialog's result (3 when its
/// opening failed).
INT_PTR RunPdfTabDialog(CJobEditorServices& editor);

/// What every PDF dialog and page shares: the OCR language list and choice lists with item data.
class CPdfPageBase : public CLocalDialog {
protected:
    void FillLanguageList();
    void SelectLanguage(long id) { SelectIn(IDC_PDF_LANGUAGE, id); }
    /// The item data of the selected language, -1 without a selection.
    long SelectedLanguage() { return SelectedIn(IDC_PDF_LANGUAGE); }

    static void AddEntry(HWND list, const char* key, long data);
    /// Selects every entry whose item data is `data` in turn: the last match stays.
    void SelectIn(int id, long data);
    long SelectedIn(int id);
    void Check(int id, bool on);
    bool IsChecked(int id) const;

    /// A page leaves Enter and Escape to the dialog around it.
    void OnOK() override {}
    void OnCancel() override {}
};

}  // namespace enrollui
