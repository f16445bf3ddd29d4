#pragma once
// The state of the one sheet that runs at a time, shared by its builder, its page procedure and
// its frame.

#include <windows.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/SheetLayout.h"
#include "sdk/DialogEngine.h"

namespace sdk {

class SDKDriverBaseC;

struct SheetPage {
    std::string name;   // the template as the sheet uses it
    std::string title;  // the tab title, when the template has one
    std::string topic;  // the help topic
    bool hasTitle = false;
};

/// What one sheet holds from its build to its end.
struct SheetSession {
    ~SheetSession();
    /// Undoes the value save and answers -4526.
    std::int32_t Fail();

    SDKDriverBaseC* driver = nullptr;
    std::unique_ptr<SDKDlgParamsC> params;
    std::vector<SheetPage> pages;
    std::vector<PROPSHEETPAGEA_V2> table;
    std::string caption;
    PROPSHEETHEADERA header = {};
    std::uint32_t flags = 0;
    std::uint32_t savedFlags = 0;
    bool modeless = false;
    bool valuesSaved = false;
    bool holdsClasses = false;
    bool applied = false;  // a modeless sheet's pages took the last Apply
    HWND savedDialog = nullptr;
    HWND sheet = nullptr;
    SDKDriverBaseC* savedDriver = nullptr;
};

struct SheetEngineState {
    SDKDlgParamsC* record = nullptr;   // the current dialog parameter record
    SheetSession* session = nullptr;   // the sheet being built or run
    SheetSession* modeless = nullptr;  // a modeless sheet's session, freed with its window
    std::int32_t startPage = 0;
    bool openNotified = false;
    HWND defaultButton = nullptr;
    HWND copyButton = nullptr;
    WNDPROC frameProc = nullptr;
    bool helpAvailable = false;
    std::int32_t helpFlags = 0;
    bool metricsTaken = false;
    CSheetLayout layout;
};

SheetEngineState& SheetEngine();

/// Calls "OnSDKDialogCancel" once when the sheet ended with the open notification still owed.
void EndOpenNotification(SDKDriverBaseC& driver, HWND sheet);

}  // namespace sdk
