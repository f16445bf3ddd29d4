// The engine object that the framework calls through SDKDialogEngineC.

#include "dialogs/Engine.h"

#include <memory>

#include "dialogs/Classes.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Sheet.h"
#include "dialogs/SheetLayout.h"

namespace sdk {

// Connects the framework's engine interface to the dialog code: most calls are forwarded, and
// those about particular controls search the driver's control list through FindControl.
// InstallDialogEngine hands the single engine object to the framework, and that object owns the
// registered window classes.
void SDKRefreshControls(SDKDriverBaseC& driver);

namespace {

/// Calls `visit` for the controls of the driver whose window lies in `dialog` (as its child or
/// grandchild), newest first, until it answers true.
template <typename Visit>
SDKCustCtrlC* FindControl(SDKDriverBaseC& driver, HWND dialog, Visit visit) {
    SDKCustCtrlC* newest = driver.m_pControls;
    if (!newest) return nullptr;
    SDKCustCtrlC* control = newest;
    // The list may be a ring or end in null, and both stop the walk. Controls without a window are
    // passed over.
    do {
        HWND window = control->m_hControl;
        HWND parent = window ? ::GetParent(window) : nullptr;
        if (parent && (parent == dialog || ::GetParent(parent) == dialog) && visit(*control))
            return control;
        control = control->m_pPrev;
    } while (control && control != newest);
    return nullptr;
}

class DialogEngine final : public SDKDialogEngineC {
public:
    std::int32_t ShowPropertySheet(SDKDriverBaseC& driver, HWND owner, const char* caption,
                                   const char* pages, std::uint32_t flags, bool modeless,
                                   std::int32_t* record) override {
        return SDKRunPropertySheet(driver, owner, caption, pages, flags, modeless, record);
    }
    DLGPROC DialogProcedure() override { return SDKDialogFunc; }
    void RefreshControls(SDKDriverBaseC& driver) override { SDKRefreshControls(driver); }
    void DispatchControlCommand(SDKDriverBaseC& driver, WPARAM command, HWND dialog) override {
        SDKCustCtrlC* control = FindControl(driver, dialog, [&](SDKCustCtrlC& c) {
            // The whole WPARAM is compared, so a 16-bit ID matches only when the high word, the
            // notification code, is 0.
            return static_cast<WPARAM>(::GetDlgCtrlID(c.m_hControl)) == command;
        });
        if (control) control->OnCommand();
    }
    bool FindFocusedControl(SDKDriverBaseC& driver, int id, HWND dialog,
                            SDKCustCtrlC** control) override {
        SDKCustCtrlC* found = FindControl(
            driver, dialog, [&](SDKCustCtrlC& c) { return ::GetDlgCtrlID(c.m_hControl) == id; });
        if (!found) return false;
        *control = found;
        // The answer is the control's own, not whether one was found: `*control` is filled even
        // when this is false, and stays untouched when the search fails.
        return found->QueryCommand();
    }
    void SetPageDefaults(SDKDriverBaseC& driver, HWND page) override {
        // Answering false for each control makes FindControl visit the whole list.
        FindControl(driver, page, [&](SDKCustCtrlC& c) {
            if (c.m_pTag && c.m_pTag->GetTagID() != 0) driver.TagSetDefault(c.m_pTag->GetTagID());
            return false;
        });
    }
    void RegisterClasses(bool on) override {
        // Switching on twice keeps the first set; switching off destroys it and may be repeated.
        if (on && !m_pClasses) m_pClasses = std::make_unique<SDKWindowClassSetC>();
        if (!on) m_pClasses.reset();
    }
    std::int32_t AddPanel(SDKPanelRecord& record) override {
        record.id = SDKPanelList().Add(record);
        return record.id;
    }
    void SetDialogDriver(SDKDriverBaseC* driver) override { SDKSetCurrentDialogDriver(driver); }
    SDKTagBaseC* BoundTag(HWND control) override {
        SDKCustCtrlC* object = SDKCustCtrlC::FromWindow(control);
        return object ? object->m_pTag : nullptr;
    }

private:
    std::unique_ptr<SDKWindowClassSetC> m_pClasses;
};

}  // namespace

void InstallDialogEngine() {
    // Static, so the pointer given to SetDialogEngine stays valid after this function returns.
    static DialogEngine engine;
    SetDialogEngine(&engine);
}

}  // namespace sdk
