#pragma once
// The job editor's pages and what they may ask of the editor. The editor creates each page once as
// a hidden child, loads the pages of the job's function before creating them, and on OK stores and
// then validates the pages of the current function.

#include <windows.h>

#include <string>

#include <jobstore/JobCommon.h>

#include "enrollui/base/Errors.h"
#include "enrollui/base/GuiSettings.h"
#include "enrollui/base/LocalDialog.h"

namespace enrollui {

/// The job editor as its pages and the file-type dialogs see it.
class CJobEditorServices {
public:
    /// The job being edited; raises ComError{E_POINTER} when there is none.
    virtual IJob& Job() = 0;
    virtual CGuiSettings& Settings() = 0;
    /// The editor's window: the parent of its pages and the owner of their dialogs.
    virtual HWND EditorWindow() const = 0;
    /// True when the job's driver settings scan one bit per pixel with one sample.
    virtual bool IsBinaryDriverSetting() = 0;
    /// True when the job's driver settings detect colour or the page type.
    virtual bool IsPageTypeDetection() = 0;

protected:
    ~CJobEditorServices() = default;
};

class CJobPage : public CLocalDialog {
public:
    CJobPage(CJobEditorServices& editor, UINT templateId)
        : m_editor(editor), m_template(templateId) {}

    /// Creates the page as a hidden child of the editor from its template.
    HWND Create() { return CreateChild(m_template, m_editor.EditorWindow()); }
    /// Copies the page's values from the job into its members.
    virtual void Load() = 0;
    /// Copies the control values into the job.
    virtual void Store() = 0;
    /// True, or raises a TextError that the editor shows.
    virtual bool Validate() { return true; }

    UINT TemplateId() const { return m_template; }

protected:
    CJobEditorServices& Editor() { return m_editor; }
    /// Refuses the page's values: puts the focus on the field `id` to be corrected, then raises
    /// `text` for the editor to show.
    [[noreturn]] void Refuse(int id, std::string text) {
        if (HWND field = Item(id)) {
            ::SetFocus(field);
            ::SendMessageW(field, EM_SETSEL, 0, -1);
        }
        throw TextError{std::move(text)};
    }
    /// A page ignores Enter and Escape: they belong to the editor.
    void OnOK() override {}
    void OnCancel() override {}

private:
    CJobEditorServices& m_editor;
    UINT m_template;
};

}  // namespace enrollui
