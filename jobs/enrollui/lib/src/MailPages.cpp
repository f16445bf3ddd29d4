// The mail settings page and the mail address dialog that it opens.

#include <algorithm>

#include "Controls.h"
#include "Pages.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

// Counts entries. The dialog compares the number of list lines with it, the page the number of
// commas, which is one less than the number of addresses.
constexpr std::size_t kMaxAddresses = 64;
constexpr std::size_t kTextLimit = 1000;  // bytes of the subject and of the body

/// The recipients of a mail job, one per line; stored joined by ",".
class CMailAddressDlg final : public CLocalDialog {
public:
    // Both input and result: set before RunModal and rewritten only when OK closes the dialog, so
    // Cancel leaves it as it was.
    std::string recipients;

protected:
    void DoDataExchange(CExchange& dx) override { dx.Text(IDC_ADDRESSES_NEW, m_adding); }

    BOOL OnInit() override {
        SetCaption(LookupText("Add"));
        SetLookupText(IDC_ADDRESSES_ADD, "&Add");
        SetLookupText(IDC_ADDRESSES_NEW_LABEL, "Add addr&ess");
        SetLookupText(IDC_ADDRESSES_LIST_LABEL, "Mail add&ress");
        SetLookupText(IDC_ADDRESSES_DELETE, "&Delete");
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        // An empty text must be skipped, since the final Append would otherwise add one blank
        // line. With "a,b" the loop finds the comma at 1, appends "a" and moves start to 2; the
        // Append after the loop adds "b".
        if (!recipients.empty()) {
            std::size_t start = 0;
            for (std::size_t comma;
                 (comma = recipients.find(m_separator, start)) != std::string::npos;
                 start = comma + m_separator.size())
                if (!Append(recipients.substr(start, comma - start))) return Abort();
            if (!Append(recipients.substr(start))) return Abort();
        }
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (id == IDC_ADDRESSES_ADD && code == BN_CLICKED) {
            UpdateData(true);
            Add();
        } else if (id == IDC_ADDRESSES_DELETE && code == BN_CLICKED) {
            Delete();
        } else if (id == IDC_ADDRESSES_LIST && code == LBN_SELCHANGE) {
            const LRESULT selected = ::SendMessageA(Item(IDC_ADDRESSES_LIST), LB_GETCURSEL, 0, 0);
            if (selected != LB_ERR) {
                m_adding = Entry(static_cast<int>(selected));
                UpdateData(false);
            }
        } else {
            return false;
        }
        return true;
    }

    void OnOK() override {
        UpdateData(true);
        // Text still in the edit is added first and the dialog stays open, so it is not lost; a
        // second OK, with the edit empty, closes it. If the list refuses the text, it stays in the
        // edit.
        if (!m_adding.empty()) {
            Add();
            return;
        }
        const LRESULT count = ::SendMessageA(Item(IDC_ADDRESSES_LIST), LB_GETCOUNT, 0, 0);
        // LB_ERR is negative, so it has to be caught before the cast below, which would turn it
        // into a huge count.
        if (count == LB_ERR) return;
        if (static_cast<std::size_t>(count) > kMaxAddresses) {
            ShowBox(Window(), LookupText("Over Max Number Of Registration"), LookupText("Warning"),
                    MB_OK | MB_ICONWARNING);
            return;
        }
        std::string joined;
        // The separator goes before each entry but the first: "a" and "b" give "a,b", and an empty
        // list gives an empty string.
        for (int i = 0; i < count; ++i) joined += (i ? m_separator : "") + Entry(i);
        recipients = joined;
        End(IDOK);
    }

private:
    // Ends with IDABORT, which the mail page does not take for IDOK, so a list that could be
    // filled only in part never replaces the page's addresses. Returns TRUE so that OnInit can
    // return it directly.
    BOOL Abort() {
        End(IDABORT);
        return TRUE;
    }

    bool Append(const std::string& entry) {
        const LRESULT at = ::SendMessageA(Item(IDC_ADDRESSES_LIST), LB_ADDSTRING, 0,
                                          reinterpret_cast<LPARAM>(entry.c_str()));
        return at != LB_ERR && at != LB_ERRSPACE;
    }

    std::string Entry(int index) {
        HWND list = Item(IDC_ADDRESSES_LIST);
        const LRESULT length = ::SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
        if (length == LB_ERR) return {};
        // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes: "abc" reports 3,
        // needs 4 bytes, and is cut back to 3 below.
        std::string text(static_cast<std::size_t>(length) + 1, '\0');
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(index),
                       reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        return text;
    }

    void Add() {
        // Text of spaces alone counts as nothing: it is not appended, but the edit is still
        // cleared. When Append fails, the early return keeps the text for another try.
        if (m_adding.find_first_not_of(' ') != std::string::npos && !Append(m_adding)) return;
        m_adding.clear();
        UpdateData(false);
    }

    void Delete() {
        UpdateData(true);
        HWND list = Item(IDC_ADDRESSES_LIST);
        const LRESULT selected = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
        if (selected == LB_ERR) return;
        if (::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(selected), 0) == LB_ERR)
            return;
        // The edit may still show the deleted entry, so it is emptied. The LB_SETCURSEL below
        // sends no LBN_SELCHANGE, so selecting the first entry does not fill it again.
        m_adding.clear();
        UpdateData(false);
        ::SetFocus(list);
        ::SendMessageA(list, LB_SETCURSEL, 0, 0);
    }

    std::string m_separator = ",";
    std::string m_adding;
};

/// The recipients, reply-to address, subject and body of a mail job.
class CMailSettingPage final : public CJobPage {
public:
    explicit CMailSettingPage(CJobEditorServices& editor) : CJobPage(editor, IDD_MAIL_PAGE) {}

    void Load() override {
        IJob& job = Editor().Job();
        // For a job of another function the members stay empty, and the page opens blank.
        if (GetLong(job, "function id") != SCAN_TO_MAIL) return;
        m_addresses = GetString(job, "send");
        m_replyTo = GetString(job, "from");
        m_body = GetString(job, "text");
        m_subject = GetString(job, "subject");
    }

    void Store() override {
        UpdateData(true);
        // Tested before the first PutString, so this failure leaves the job unchanged.
        if (!::GetParent(Window())) throw TextError{"no memory"};
        IJob& job = Editor().Job();
        PutString(job, "send", m_addresses);
        PutString(job, "from", m_replyTo);
        PutString(job, "text", m_body);
        PutString(job, "subject", m_subject);
    }

    // Looks at the members and not at the controls. The EN_CHANGE branch of HandleCommand keeps
    // both addresses current while the user types.
    bool Validate() override {
        if (m_addresses.empty()) Refuse(IDC_MAIL_ADDRESS, LookupText("Input Mail Address."));
        if (m_replyTo.empty()) Refuse(IDC_MAIL_REPLY_TO, LookupText("Input Reply-to Address."));
        return true;
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(IDC_MAIL_ADDRESS, m_addresses);
        dx.Text(IDC_MAIL_REPLY_TO, m_replyTo);
        dx.Text(IDC_MAIL_TEXT, m_body);
        dx.Text(IDC_MAIL_SUBJECT, m_subject);
    }

    BOOL OnInit() override {
        SetLookupText(IDC_MAIL_ADD, "&Add...");
        SetLookupText(IDC_MAIL_ADDRESS_LABEL, "Mail add&ress");
        SetLookupText(IDC_MAIL_REPLY_TO_LABEL, "Re&ply-to address");
        SetLookupText(IDC_MAIL_TEXT_LABEL, "Te&xt");
        SetLookupText(IDC_MAIL_SUBJECT_LABEL, "S&ubject");
        LimitTextBytes(IDC_MAIL_SUBJECT, kTextLimit);
        LimitTextBytes(IDC_MAIL_TEXT, kTextLimit);
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (id == IDC_MAIL_ADD && code == BN_CLICKED) {
            CMailAddressDlg dialog;
            // The dialog works on its own copy, and the page takes the result over only after
            // IDOK.
            dialog.recipients = m_addresses;
            if (dialog.RunModal(IDD_ADDRESSES, Window()) == IDOK) {
                m_addresses = dialog.recipients;
                UpdateData(false);
            }
            return true;
        }
        if ((id == IDC_MAIL_ADDRESS || id == IDC_MAIL_REPLY_TO) && code == EN_CHANGE) {
            std::string& changed = id == IDC_MAIL_ADDRESS ? m_addresses : m_replyTo;
            // UpdateData overwrites the member, so the former text is saved first to have
            // something to go back to. 63 commas, that is 64 addresses, still pass; the 64th comma
            // brings the warning and restores the former text.
            const std::string former = changed;
            UpdateData(true);
            if (static_cast<std::size_t>(std::count(changed.begin(), changed.end(), ',')) >=
                kMaxAddresses) {
                ShowBox(Window(), LookupText("Over Max Number Of Registration"),
                        LookupText("Warning"), MB_OK);
                changed = former;
                UpdateData(false);
            }
            return true;
        }
        return false;
    }

private:
    std::string m_addresses;
    std::string m_replyTo;
    std::string m_body;
    std::string m_subject;
};

}  // namespace

std::unique_ptr<CJobPage> MakeMailSettingPage(CJobEditorServices& editor) {
    return std::make_unique<CMailSettingPage>(editor);
}

}  // namespace enrollui
