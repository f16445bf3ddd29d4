#pragma once
// The administrator dialogs: the common values of the job store (mail server and method, the
// largest attachment, five watched folders with their warning sizes, the runner's monitor dialog)
// and the back up and restore of the whole store. Four variants differ in the sections they show
// and the values they keep; their differences are the rows of one table.

#include <array>
#include <cstdint>
#include <string>

#include "enrollui/base/GuiSettings.h"
#include "enrollui/base/LocalDialog.h"

namespace enrollui {

struct ControlVariant {
    UINT templateId;
    bool mail;                // the server, the method and the account
    bool monitor;             // reads and puts "MonitorOpen"
    bool monitorAlwaysOff;    // puts "MonitorOpen" 0 without reading it
    bool folderLimit;         // the folder field takes at most 260 characters
    bool spinFollowsSlot;     // the size spin is disabled with its slot
    bool signedMailSize;      // a negative attachment size counts as too large
    bool browseAfterFailure;  // the folder box opens even when the exchange failed
    bool checkBackupContent;  // restore needs a backup of this scanner
    bool deleteFailedExport;  // a failed back up deletes its file
    const char* monitorText;
};

class CControlDialog : public CLocalDialog {
public:
    static constexpr int kSlots = 5;

    CControlDialog(CGuiSettings& settings, const ControlVariant& variant)
        : m_settings(settings), m_variant(variant) {}
    /// Reads the values, then runs the variant's template: 1 (OK), 2 (Cancel) or 3.
    INT_PTR DoModal();

protected:
    BOOL OnInit() override;
    void DoDataExchange(CExchange& dx) override;
    bool HandleCommand(int id, int code) override;
    void OnOK() override;

private:
    struct Slot {
        int display = 0;
        std::string folder;
        int warningSize = 0;
    };

    IJobs& Jobs() const { return m_settings.Jobs(); }
    void ReadSettings();
    void WriteSettings();
    void SetTexts();
    void FillSmtpMethodList();
    void SelectSmtpMethod();
    void FillFolderList();
    void InitSpinsAndLimits();
    void UpdateControlStates();
    int SelectedSlot() const;
    void FixMailSize();
    void FixWarningSize();
    void OnBackUp();
    void OnRestore();
    void OnSmtpMethodChange();
    void OnAccessSetting();
    void OnBrowseFolder();
    void OnFolderChange();
    void OnDisplayWarningClick();
    bool TryExchangeToMembers();

    CGuiSettings& m_settings;
    const ControlVariant& m_variant;
    int m_monitor = 0;
    int m_mailSize = 0;
    std::string m_mailServer;
    std::array<Slot, kSlots> m_slots;
};

/// Mail, capacity warnings, back up and restore.
class CControlDialog1 final : public CControlDialog {
public:
    explicit CControlDialog1(CGuiSettings& settings);
};
/// Capacity warnings, the monitor dialog, the attachment size, back up and restore.
class CControlDialog2 final : public CControlDialog {
public:
    explicit CControlDialog2(CGuiSettings& settings);
};
/// Capacity warnings, back up and restore; the monitor dialog is always off.
class CControlDialog3 final : public CControlDialog {
public:
    explicit CControlDialog3(CGuiSettings& settings);
};
/// Every section: capacity warnings, the monitor dialog, mail, back up and restore.
class CControlDialog4 final : public CControlDialog {
public:
    explicit CControlDialog4(CGuiSettings& settings);
};

}  // namespace enrollui
