#pragma once
// The dialogs' tooltips: one tooltip window per open dialog or page, kept on a small stack, fed by
// a message hook that relays the mouse over the dialog's controls. The facility stays off until
// its initialisation has loaded the common controls; the driver itself never initialises it.

#include <windows.h>

#include <vector>

namespace sdk {

class SDKDriverBaseC;

class SDKToolTipManagerC {
public:
    static constexpr std::size_t kMaxRecords = 16;

    SDKToolTipManagerC() = default;
    ~SDKToolTipManagerC();
    SDKToolTipManagerC(const SDKToolTipManagerC&) = delete;
    SDKToolTipManagerC& operator=(const SDKToolTipManagerC&) = delete;

    /// Loads the common controls and registers the tooltip class; answers whether they are held.
    bool Initialise();
    /// Pops every record and gives the common controls back: the facility is off again.
    void Release();
    /// Whether the facility was initialised.
    bool IsActive() const { return m_hComCtl != nullptr; }
    /// A new, empty record on top of the stack; false when the stack is full.
    bool Push();
    /// Makes the top record's tooltip window for `dialog` with every window in it but the plain
    /// statics as a tool.
    /// Answers false (and keeps nothing) when there is no record or the window cannot be made.
    bool Create(HWND dialog, SDKDriverBaseC* driver, bool active);
    /// Destroys the top record's tooltip window and drops the record.
    void Pop();
    /// Pops the top record only when it serves `dialog`.
    void PopFor(HWND dialog);
    /// Switches the tooltips of `dialog`, or of every record for none, on or off.
    void Activate(bool on, HWND dialog);
    /// The tooltip window of the top record, or none.
    HWND TopWindow() const { return m_Records.empty() ? nullptr : m_Records.back().tip; }
    std::size_t Depth() const { return m_Records.size(); }

private:
    struct Record {
        HWND tip = nullptr;
        HWND dialog = nullptr;
        bool active = false;
    };
    static BOOL CALLBACK SDKToolTipAddTool(HWND child, LPARAM manager);
    static LRESULT CALLBACK Hook(int code, WPARAM w, LPARAM l);
    void Relay(const MSG& message) const;

    std::vector<Record> m_Records;
    HMODULE m_hComCtl = nullptr;
    HHOOK m_hHook = nullptr;
};

/// The process-wide facility.
SDKToolTipManagerC& SDKToolTips();

/// Starts the tooltips of a dialog or page when the facility is active.
void SDKStartToolTips(HWND dialog, SDKDriverBaseC& driver);
/// Ends the tooltips that serve `dialog`.
void SDKEndToolTips(HWND dialog);

}  // namespace sdk
