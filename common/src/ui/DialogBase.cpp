#include "common/ui/DialogBase.h"

namespace qx {

INT_PTR DialogBase::ShowModal(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND owner) {
    return ::DialogBoxIndirectParamW(instance, dialog, owner, Procedure,
                                     reinterpret_cast<LPARAM>(this));
}

INT_PTR DialogBase::ShowModal(HINSTANCE instance, LPCWSTR name, HWND owner) {
    return ::DialogBoxParamW(instance, name, owner, Procedure, reinterpret_cast<LPARAM>(this));
}

HWND DialogBase::Create(HINSTANCE instance, const DLGTEMPLATE* dialog, HWND parent) {
    return ::CreateDialogIndirectParamW(instance, dialog, parent, Procedure,
                                        reinterpret_cast<LPARAM>(this));
}

void DialogBase::ServePage(PROPSHEETPAGEW& page) {
    page.pfnDlgProc = PageProcedure;
    page.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CALLBACK DialogBase::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG) Bind(window, reinterpret_cast<DialogBase*>(l));
    return Serve(window, message, w, l);
}

// A page's WM_INITDIALOG brings its PROPSHEETPAGE, whose lParam is the object.
INT_PTR CALLBACK DialogBase::PageProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_INITDIALOG && l)
        Bind(window,
             reinterpret_cast<DialogBase*>(reinterpret_cast<const PROPSHEETPAGEW*>(l)->lParam));
    return Serve(window, message, w, l);
}

void DialogBase::Bind(HWND window, DialogBase* self) {
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    if (self) self->m_window = window;
}

INT_PTR DialogBase::Serve(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<DialogBase*>(::GetWindowLongPtrW(window, DWLP_USER));
    if (!self) return FALSE;
    try {
        return self->Dispatch(message, w, l);
    } catch (...) {
        return FALSE;
    }
}

INT_PTR DialogBase::Dispatch(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        return OnCommand(LOWORD(w), HIWORD(w)) ? TRUE : FALSE;
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<const NMHDR*>(l), result)) return FALSE;
        ::SetWindowLongPtrW(m_window, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_TIMER:
        return OnTimer(w) ? TRUE : FALSE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    default: {
        INT_PTR result = FALSE;
        return OnMessage(message, w, l, result) ? result : FALSE;
    }
    }
}

}  // namespace qx
