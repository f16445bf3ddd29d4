#include "ControlDlg.h"

#include <commctrl.h>

#include <cerrno>
#include <cstdlib>

#include "Controls.h"
#include "FileDialogs.h"
#include "Dialogs.h"
#include "FileTypeDialogs.h"
#include "StoreRestore.h"
#include "common/Format.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

constexpr ControlVariant kVariants[] = {
    // template  mail   monitor off    limit  spin   signed browse check  delete text
    {IDD_ADMIN_MAIL, true, false, false, false, true, true, false, false, false, nullptr},
    {IDD_ADMIN_MONITOR, false, true, false, true, false, false, true, true, true,
     "Show &Monitor Dialog"},
    {IDD_ADMIN_PLAIN, false, false, true, true, false, false, true, true, true,
     "Show &Monitor Dialog"},
    {IDD_ADMIN_MAIL_MONITOR, true, true, false, false, true, true, false, false, false,
     "Show Monitor Dialo&g"},
};

struct SmtpMethod {
    const char* text;
    long id;
};
constexpr SmtpMethod kSmtpMethods[] = {
    {"Standard SMTP", NOMAL},
    {nullptr, LOGIN},  // ends with a full-width parenthesis: see SmtpMethodKey
    {"POP before SMTP", POP},
    {"SMTP authentication(PLAIN)", PLAIN},
    {"SMTP authentication(CRAM-MD5)", CRAM_MD5},
};

struct TextKey {
    int id;
    const char* key;
};
constexpr TextKey kTexts[] = {
    {IDC_ADMIN_MAIL_HEADING, "Mail"},
    {IDC_ADMIN_SERVER_LABEL, "&Mail Server"},
    {IDC_ADMIN_SMTP_LABEL, "&SMTP method"},
    {IDC_ADMIN_ACCESS, "Access sett&ing..."},
    {IDC_ADMIN_MAIL_SIZE_LABEL, "Ma&ximum size of attached file"},
    {IDC_ADMIN_CAPACITY_HEADING, "Capacity Warning Settings"},
    {IDC_ADMIN_FOLDER_LIST_LABEL, "R&egister Folder"},
    {IDC_ADMIN_DISPLAY_WARNING, "&Display Warning Dialog"},
    {IDC_ADMIN_FOLDER_LABEL, "C&apacity Observed Folder"},
    {IDC_ADMIN_BROWSE, "Br&owse..."},
    {IDC_ADMIN_SIZE_LABEL, "&Warning Size"},
    {IDC_ADMIN_MONITOR_HEADING, "Show Monitor Dialog Setting"},
    {IDC_ADMIN_BACKUP_HEADING, "Back Up / Restore"},
    {IDC_ADMIN_BACKUP, "&Back Up..."},
    {IDC_ADMIN_RESTORE, "&Restore..."},
    {IDOK, "OK"},
    {IDCANCEL, "Cancel"},
};

constexpr int kSlotControls[] = {IDC_ADMIN_FOLDER_LABEL, IDC_ADMIN_FOLDER, IDC_ADMIN_BROWSE,
                                 IDC_ADMIN_SIZE_LABEL,   IDC_ADMIN_SIZE,   IDC_ADMIN_SIZE_RANGE};

/// A field's number: signed or only digits; false when it is not one.
bool ReadNumber(const std::string& text, bool allowSign, std::int64_t& out) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    if (!allowSign && (*begin < '0' || *begin > '9')) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (*end || errno == ERANGE || value > 0xFFFFFFFFLL || value < INT32_MIN) return false;
    out = value;
    return true;
}

/// The key of a method's entry in the system's code page.
std::string SmtpMethodKey(const SmtpMethod& method) {
    return method.text ? method.text : Narrow(L"SMTP authentication(LOGIN）");
}

/// The names of a slot's three values.
std::string DisplayName(int slot) { return qx::Format("DisplayWarning%d", slot); }
std::string FolderName(int slot) { return qx::Format("MonitorPath%d", slot); }
std::string SizeName(int slot) { return qx::Format("WarningSize%d", slot); }

}  // namespace

INT_PTR CControlDialog::DoModal() {
    ReadSettings();
    return RunModal(m_variant.templateId, nullptr);
}

void CControlDialog::ReadSettings() {
    IJobs& jobs = Jobs();
    Check(jobs.read());
    if (m_variant.mail) m_mailServer = GetString(jobs, "SMTPServerName");
    m_mailSize = GetLong(jobs, "MailSize");
    if (m_variant.monitor) m_monitor = GetLong(jobs, "MonitorOpen") != 0 ? 1 : 0;
    if (m_variant.monitorAlwaysOff) m_monitor = 0;
    for (int i = 0; i < kSlots; ++i) {
        m_slots[i].display = GetLong(jobs, DisplayName(i).c_str());
        m_slots[i].folder = GetString(jobs, FolderName(i).c_str());
        m_slots[i].warningSize = GetLong(jobs, SizeName(i).c_str());
    }
}

void CControlDialog::WriteSettings() {
    UpdateData(true);
    FixWarningSize();
    IJobs& jobs = Jobs();
    if (m_variant.mail) PutString(jobs, "SMTPServerName", m_mailServer);
    PutLong(jobs, "MailSize", m_mailSize);
    if (m_variant.monitor || m_variant.monitorAlwaysOff)
        PutLong(jobs, "MonitorOpen", m_variant.monitorAlwaysOff ? 0 : m_monitor);
    for (int i = 0; i < kSlots; ++i) {
        PutLong(jobs, DisplayName(i).c_str(), m_slots[i].display);
        PutString(jobs, FolderName(i).c_str(), m_slots[i].folder);
        PutLong(jobs, SizeName(i).c_str(), m_slots[i].warningSize);
    }
}

BOOL CControlDialog::OnInit() {
    try {
        SetTexts();
        if (m_variant.mail) {
            FillSmtpMethodList();
            SelectSmtpMethod();
        }
        FillFolderList();
        InitSpinsAndLimits();
        UpdateControlStates();
    } catch (...) {
        ShowCaughtFailure(Window());
        End(IDABORT);
    }
    return TRUE;
}

void CControlDialog::SetTexts() {
    SetCaption(LookupText("Admin"));
    for (const TextKey& text : kTexts)
        if (Item(text.id)) SetLookupText(text.id, text.key);
    if (m_variant.monitorText && Item(IDC_ADMIN_MONITOR))
        SetLookupText(IDC_ADMIN_MONITOR, m_variant.monitorText);
    const std::string mb = LookupText("MB");
    if (Item(IDC_ADMIN_MAIL_RANGE))
        SetItemText(
            IDC_ADMIN_MAIL_RANGE,
            LookupFormat("%s (1 - %d)", mb.c_str(), static_cast<int>(m_settings.attachedMailSize)));
    SetItemText(IDC_ADMIN_SIZE_RANGE,
                LookupFormat("%s (0 - %d)", mb.c_str(), static_cast<int>(m_settings.warningSize)));
}

void CControlDialog::FillSmtpMethodList() {
    HWND list = Item(IDC_ADMIN_SMTP);
    if (!list) throw TextError{"no memory"};
    for (const SmtpMethod& method : kSmtpMethods) {
        const std::string text = LookupText(SmtpMethodKey(method));
        const LRESULT index =
            ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (index == CB_ERRSPACE) throw TextError{"no memory"};
        if (index == CB_ERR) throw TextError{"make combobox error"};
        if (::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), method.id) == CB_ERR)
            throw TextError{"no memory"};
    }
}

void CControlDialog::SelectSmtpMethod() {
    HWND list = Item(IDC_ADMIN_SMTP);
    const long method = GetLong(Jobs(), "SMTP_ID");
    const LRESULT count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
    LRESULT chosen = 0;
    for (LRESULT i = 0; i < count; ++i) {
        if (::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == method) {
            chosen = i;
            break;
        }
    }
    ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
}

void CControlDialog::FillFolderList() {
    HWND list = Item(IDC_ADMIN_FOLDER_LIST);
    if (!list) throw TextError{"no memory"};
    for (int slot = 0; slot < kSlots; ++slot) {
        const std::string text = qx::Format("%d", slot + 1);
        const LRESULT index =
            ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (index == CB_ERR || index == CB_ERRSPACE) throw TextError{"no memory"};
        if (::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), slot) == CB_ERR)
            throw TextError{"SetItemData error"};
    }
    ::SendMessageA(list, CB_SETCURSEL, 0, 0);
}

void CControlDialog::InitSpinsAndLimits() {
    HWND mailSpin = Item(IDC_ADMIN_MAIL_SPIN), sizeSpin = Item(IDC_ADMIN_SIZE_SPIN);
    HWND mailSize = Item(IDC_ADMIN_MAIL_SIZE), size = Item(IDC_ADMIN_SIZE),
         folder = Item(IDC_ADMIN_FOLDER);
    if (!mailSpin || !sizeSpin || !mailSize || !size || !folder) throw TextError{"no memory"};
    ::SendMessageW(mailSpin, UDM_SETRANGE32, 1, m_settings.attachedMailSize);
    ::SendMessageW(sizeSpin, UDM_SETRANGE32, 0, m_settings.warningSize);
    ::SendMessageW(mailSize, EM_LIMITTEXT, 3, 0);
    ::SendMessageW(size, EM_LIMITTEXT, 7, 0);
    if (m_variant.folderLimit) ::SendMessageW(folder, EM_LIMITTEXT, MAX_PATH, 0);
}

int CControlDialog::SelectedSlot() const {
    HWND list = Item(IDC_ADMIN_FOLDER_LIST);
    const LRESULT selected = list ? ::SendMessageA(list, CB_GETCURSEL, 0, 0) : CB_ERR;
    if (selected == CB_ERR) return 0;
    const LRESULT slot = ::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    return slot >= 0 && slot < kSlots ? static_cast<int>(slot) : 0;
}

void CControlDialog::DoDataExchange(CExchange& dx) {
    if (m_variant.monitor || m_variant.monitorAlwaysOff) dx.Check(IDC_ADMIN_MONITOR, m_monitor);
    if (dx.Saving()) {
        dx.Int(IDC_ADMIN_MAIL_SIZE, m_mailSize, 1, m_settings.attachedMailSize);
    } else {
        dx.Int(IDC_ADMIN_MAIL_SIZE, m_mailSize);
    }
    if (m_variant.mail) dx.Text(IDC_ADMIN_SERVER, m_mailServer);
    Slot& slot = m_slots[SelectedSlot()];
    dx.Check(IDC_ADMIN_DISPLAY_WARNING, slot.display);
    dx.Text(IDC_ADMIN_FOLDER, slot.folder);
    dx.Int(IDC_ADMIN_SIZE, slot.warningSize);
}

bool CControlDialog::TryExchangeToMembers() {
    try {
        UpdateData(true);
        return true;
    } catch (const ValidationFailed&) {
        return false;
    }
}

void CControlDialog::UpdateControlStates() {
    if (m_variant.mail) EnableItem(IDC_ADMIN_ACCESS, GetLong(Jobs(), "SMTP_ID") != 0);
    const bool on = m_slots[SelectedSlot()].display != 0;
    for (int id : kSlotControls) EnableItem(id, on);
    if (m_variant.spinFollowsSlot) EnableItem(IDC_ADMIN_SIZE_SPIN, on);
}

void CControlDialog::FixMailSize() {
    std::int64_t value = 0;
    const std::uint32_t maximum = static_cast<std::uint32_t>(m_settings.attachedMailSize);
    if (!ReadNumber(ItemText(IDC_ADMIN_MAIL_SIZE), m_variant.signedMailSize, value)) {
        m_mailSize = 1;
    } else if (static_cast<std::uint32_t>(value) > maximum) {
        m_mailSize = static_cast<int>(maximum);
    } else if (value == 0) {
        m_mailSize = 1;
    } else {
        UpdateData(true);
        return;
    }
    UpdateData(false);
}

void CControlDialog::FixWarningSize() {
    Slot& slot = m_slots[SelectedSlot()];
    std::int64_t value = 0;
    const std::uint32_t maximum = static_cast<std::uint32_t>(m_settings.warningSize);
    if (!ReadNumber(ItemText(IDC_ADMIN_SIZE), false, value)) {
        slot.warningSize = 0;
    } else if (static_cast<std::uint32_t>(value) > maximum) {
        slot.warningSize = static_cast<int>(maximum);
    } else {
        UpdateData(true);
        return;
    }
    UpdateData(false);
}

bool CControlDialog::HandleCommand(int id, int code) {
    switch (code) {
    case BN_CLICKED:
        if (id == IDC_ADMIN_BACKUP) {
            OnBackUp();
        } else if (id == IDC_ADMIN_RESTORE) {
            OnRestore();
        } else if (id == IDC_ADMIN_ACCESS && m_variant.mail) {
            OnAccessSetting();
        } else if (id == IDC_ADMIN_DISPLAY_WARNING) {
            OnDisplayWarningClick();
        } else if (id == IDC_ADMIN_BROWSE) {
            OnBrowseFolder();
        } else {
            return false;
        }
        return true;
    case EN_KILLFOCUS:
        if (id == IDC_ADMIN_MAIL_SIZE) {
            FixMailSize();
        } else if (id == IDC_ADMIN_SIZE) {
            FixWarningSize();
        } else if (id == IDC_ADMIN_FOLDER) {
            m_slots[SelectedSlot()].folder = ItemText(IDC_ADMIN_FOLDER);
        } else if (id == IDC_ADMIN_SERVER && m_variant.mail) {
            m_mailServer = ItemText(IDC_ADMIN_SERVER);
        } else {
            return false;
        }
        return true;
    case CBN_SELCHANGE:
        if (id == IDC_ADMIN_SMTP && m_variant.mail) {
            OnSmtpMethodChange();
        } else if (id == IDC_ADMIN_FOLDER_LIST) {
            OnFolderChange();
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

void CControlDialog::OnOK() {
    try {
        WriteSettings();
    } catch (const ValidationFailed&) {
        return;
    }
    Check(Jobs().write());
    End(IDOK);
}

void CControlDialog::OnSmtpMethodChange() {
    TryExchangeToMembers();
    HWND list = Item(IDC_ADMIN_SMTP);
    const LRESULT selected = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    const LRESULT method =
        selected == CB_ERR ? CB_ERR
                           : ::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (method == CB_ERR) throw TextError{LookupText("Unknown error")};
    PutLong(Jobs(), "SMTP_ID", static_cast<std::int32_t>(method));
    UpdateControlStates();
}

void CControlDialog::OnAccessSetting() {
    std::string user = GetString(Jobs(), "username");
    std::string password = GetString(Jobs(), "password");
    if (!RunAccessSettingDialog(Window(), user, password)) return;
    PutString(Jobs(), "username", user);
    PutString(Jobs(), "password", password);
}

void CControlDialog::OnBrowseFolder() {
    if (!TryExchangeToMembers() && !m_variant.browseAfterFailure) return;
    Slot& slot = m_slots[SelectedSlot()];
    CFolderBrowser browser(Window(), nullptr, slot.folder);
    if (!browser.Run()) return;
    slot.folder = browser.Path();
    UpdateData(false);
}

void CControlDialog::OnDisplayWarningClick() {
    TryExchangeToMembers();
    UpdateControlStates();
}

void CControlDialog::OnFolderChange() {
    if (m_variant.monitor)
        m_monitor =
            ::SendMessageW(Item(IDC_ADMIN_MONITOR), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    if (m_variant.monitorAlwaysOff) m_monitor = 0;
    UpdateData(false);
    UpdateControlStates();
}

void CControlDialog::OnBackUp() {
    if (ShowBox(Window(), LookupText("Are you sure you want to save all settings."),
                LookupText("Confirmation"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::string path;
    if (!ChooseBackupFile(Window(), true, path)) return;
    try {
        WriteSettings();
    } catch (const ValidationFailed&) {
        return;
    }
    Check(Jobs().write());
    CBstr file(path);
    if (const HRESULT hr = Jobs().backup(file.Get()); FAILED(hr)) {
        if (m_variant.deleteFailedExport) ::DeleteFileA(path.c_str());
        throw ComError{hr};
    }
    ShowBox(Window(), LookupText("Success To Back Up"), LookupText("Back Up"), MB_OK);
}

void CControlDialog::OnRestore() {
    std::string path;
    if (!ChooseBackupFile(Window(), false, path)) return;
    CheckFileExists(path);
    if (m_variant.checkBackupContent) CheckBackupFileScanner(path, ScannerName(Jobs()));
    RestoreJobStore(Jobs(), path);
    RunModelConversion(ScannerName(Jobs()));
    ReadSettings();
    if (m_variant.mail) SelectSmtpMethod();
    UpdateData(false);
    UpdateControlStates();
    ShowBox(Window(), LookupText("Success To Restore"), LookupText("Restore"), MB_OK);
}

CControlDialog1::CControlDialog1(CGuiSettings& settings) : CControlDialog(settings, kVariants[0]) {}
CControlDialog2::CControlDialog2(CGuiSettings& settings) : CControlDialog(settings, kVariants[1]) {}
CControlDialog3::CControlDialog3(CGuiSettings& settings) : CControlDialog(settings, kVariants[2]) {}
CControlDialog4::CControlDialog4(CGuiSettings& settings) : CControlDialog(settings, kVariants[3]) {}

void RunControlDialog(CGuiSettings& settings, int variant) {
    switch (variant) {
    case 1:
        CControlDialog1(settings).DoModal();
        break;
    case 2:
        CControlDialog2(settings).DoModal();
        break;
    case 3:
        CControlDialog3(settings).DoModal();
        break;
    default:
        CControlDialog4(settings).DoModal();
        break;
    }
}

}  // namespace enrollui
