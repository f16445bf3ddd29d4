#pragma once
// The base of a dialog or property page served by a C++ object. The object is found through the
// window's DWLP_USER slot, set at WM_INITDIALOG from the creation parameter (for a page, from its
// PROPSHEETPAGE). Every handler runs inside the one catch of the dialog procedure: nothing thrown
// leaves it, and a failure answers "not handled".
//
//   class CNamePage final : public qx::DialogBase {
//       BOOL OnInitDialog() override { ...; return TRUE; }
//       bool OnCommand(int id, int code) override { ... }
//   };

#include <windows.h>
#include <prsht.h>

namespace qx {

class DialogBase {
public:
    DialogBase() = default;
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    /// Runs the dialog modally from a template in memory or a named resource.
    INT_PTR ShowModal(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner);
    INT_PTR ShowModal(HINSTANCE instance, LPCWSTR name, HWND owner);
    /// Creates the dialog modeless from a template in memory, as a child when the template says
    /// WS_CHILD; null when it cannot be created.
    HWND Create(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND parent);
    /// Serves the property page described by `page` with this object (sets its procedure and
    /// parameter); the object must outlive the page's window.
    void ServePage(PROPSHEETPAGEW& page);

    HWND Window() const { return m_window; }
    HWND Item(int id) const { return ::GetDlgItem(m_window, id); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
    /// A WM_NOTIFY; `result` goes back through DWLP_MSGRESULT.
    virtual bool OnNotify(const NMHDR& /*header*/, LRESULT& /*result*/) { return false; }
    virtual bool OnTimer(UINT_PTR /*id*/) { return false; }
    virtual void OnDestroy() {}
    /// Any other message; `result` is the dialog procedure's answer.
    virtual bool OnMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR& /*result*/) { return false; }

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static INT_PTR CALLBACK PageProcedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static void Bind(HWND window, DialogBase* self);
    static INT_PTR Serve(HWND window, UINT message, WPARAM w, LPARAM l);
    INT_PTR Dispatch(UINT message, WPARAM w, LPARAM l);

    HWND m_window = nullptr;
};

}  // namespace qx
