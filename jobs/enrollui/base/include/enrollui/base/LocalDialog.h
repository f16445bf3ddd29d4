#pragma once
// The dialog layer of the GUI library. A dialog runs from an in-memory copy of its template in the
// library's resources, whose font is replaced by the localised "MS Sans Serif" at 9 points; a page
// is the same, created as a hidden child of its parent. Texts are byte strings in the system's
// code page. Every handler runs inside a catch that shows what it raises (Errors.h), so that a
// failure never closes a dialog unless its initialisation failed.

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "common/ui/DialogBase.h"

namespace enrollui {

class CExchange;

/// The module whose resources hold the library's templates (the library itself, or a test
/// program that links the library's code and resources).
HMODULE ResourceModule();

/// The template `id` with its font replaced by `face` at `points`; empty when it is missing or
/// malformed. The template may be DIALOG or DIALOGEX.
std::vector<unsigned char> LocalisedTemplate(HMODULE module, UINT id, const std::wstring& face,
                                             WORD points);

class CLocalDialog : public qx::DialogBase {
public:
    /// Runs modally on template `id` with the localised font (the library's template rule).
    INT_PTR RunModal(UINT id, HWND owner);
    /// Runs modally on template `id` as it stands.
    INT_PTR RunModalPlain(UINT id, HWND owner);
    /// Creates the dialog as a hidden child of `parent` on template `id` with the localised font;
    /// null when it cannot be created.
    HWND CreateChild(UINT id, HWND parent);
    /// Ends a modal run with `result`; destroys a child.
    void End(INT_PTR result);

    std::string ItemText(int id) const;
    void SetItemText(int id, const std::string& text);
    /// Sets control `id` to LookupText(key).
    void SetLookupText(int id, const char* key);
    void SetCaption(const std::string& text);
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    /// Holds edit `id` to `maxBytes` bytes of the system code page, the measure of the job store's
    /// texts: a change that makes the text longer loses the characters just before the caret, the
    /// ones typed or pasted last.
    void LimitTextBytes(int id, std::size_t maxBytes);

    /// Moves controls into members (`save`) or members into controls. Saving raises
    /// ValidationFailed after the prompt when a field is refused; the focus is then on it.
    /// While members go into controls, the controls' notifications are held back.
    void UpdateData(bool save);
    /// True while members are being copied into controls.
    bool HoldingNotifications() const { return m_holding > 0; }

protected:
    /// The dialog's initialisation. What it raises is shown, and the dialog ends with IDABORT.
    virtual BOOL OnInit() { return TRUE; }
    /// A WM_COMMAND other than IDOK and IDCANCEL; raised failures are shown, the dialog stays.
    virtual bool HandleCommand(int /*id*/, int /*code*/) { return false; }
    /// Any other message; raised failures are shown, the dialog stays.
    virtual bool HandleMessage(UINT /*message*/, WPARAM, LPARAM, INT_PTR& /*result*/) {
        return false;
    }
    /// IDOK: by default, save the data and end with IDOK.
    virtual void OnOK();
    /// IDCANCEL: by default, end with IDCANCEL.
    virtual void OnCancel();
    virtual void DoDataExchange(CExchange& /*dx*/) {}

    BOOL OnInitDialog() final;
    bool OnCommand(int id, int code) final;
    bool OnMessage(UINT message, WPARAM w, LPARAM l, INT_PTR& result) final;
    /// Notifications reach HandleMessage as WM_NOTIFY; `result` goes back as DWLP_MSGRESULT.
    bool OnNotify(const NMHDR& header, LRESULT& result) final {
        INT_PTR answer = 0;
        const bool handled =
            OnMessage(WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header), answer);
        result = answer;
        return handled;
    }
    /// Timers reach HandleMessage as WM_TIMER.
    bool OnTimer(UINT_PTR id) final {
        INT_PTR result = FALSE;
        return OnMessage(WM_TIMER, id, 0, result);
    }

private:
    void KeepWithinBytes(int id, std::size_t maxBytes);

    bool m_child = false;
    int m_holding = 0;
    std::map<int, std::size_t> m_byteLimits;
};

/// The core of LimitTextBytes: drops characters of `text` before `caret`, then from its end, until
/// it takes at most `maxBytes` bytes in `codePage`; answers the caret's new place.
std::size_t FitToBytes(std::wstring& text, std::size_t caret, std::size_t maxBytes,
                       unsigned codePage);

/// Data exchange between members and controls, one direction per pass.
class CExchange {
public:
    CExchange(CLocalDialog& dialog, bool save) : m_dialog(dialog), m_save(save) {}
    bool Saving() const { return m_save; }

    void Text(int id, std::string& value);
    /// As Text, and refuses more than `maxBytes` bytes when saving.
    void Text(int id, std::string& value, std::size_t maxBytes);
    /// "Enter an integer." for anything but a whole number.
    void Int(int id, int& value);
    /// Also "Enter an integer between %d and %d." outside [min, max].
    void Int(int id, int& value, int min, int max);
    /// A check box: 0, 1, or 2 for the third state.
    void Check(int id, int& value);
    /// The radio group that starts at `firstId`: the index of the checked button, -1 for none.
    void Radio(int firstId, int& value);
    /// A list or drop-down list's selected index, -1 for none.
    void ListIndex(int id, int& value);

private:
    [[noreturn]] void Refuse(int id, const std::string& prompt);

    CLocalDialog& m_dialog;
    bool m_save;
};

}  // namespace enrollui
