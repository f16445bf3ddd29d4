#include "FileTypeDialogs.h"

#include <commctrl.h>

#include "Controls.h"
#include "common/Format.h"
#include "PdfDialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr std::size_t kLoginLimit = 32;  // bytes

/// The JPEG quality of a job: four presets and a slider from 0 to 100.
class CJpegSettingDlg final : public CLocalDialog {
public:
    explicit CJpegSettingDlg(CJobEditorServices& editor) : m_editor(editor) {}

    INT_PTR DoModal() {
        m_quality = GetLong(m_editor.Job(), "jpeg_Comp");
        return RunModal(IDD_JPEG, m_editor.EditorWindow());
    }

protected:
    BOOL OnInit() override {
        SetCaption(LookupText("JPEG File Setting"));
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        SetLookupText(IDC_JPEG_QUALITY_GROUP, "Quality");
        SetLookupText(IDC_JPEG_HIGH_QUALITY, "High &Quality");
        SetLookupText(IDC_JPEG_STANDARD, "Sta&ndard");
        SetLookupText(IDC_JPEG_HIGH_COMPRESSION, "High &Compression");
        SetLookupText(IDC_JPEG_USER, "&User settings");
        SetItemText(IDC_JPEG_LOW_END, qx::Format("<<< %s", LookupText("High Compression").c_str()));
        SetItemText(IDC_JPEG_HIGH_END, qx::Format("%s >>>", LookupText("High Quality").c_str()));
        HWND slider = Item(IDC_JPEG_SLIDER);
        ::SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        ::SendMessageW(slider, TBM_SETTICFREQ, 10, 0);
        ::SendMessageW(slider, TBM_SETPOS, TRUE, m_quality);
        int preset = IDC_JPEG_USER;
        for (const Preset& p : kPresets)
            if (p.quality == m_quality) preset = p.id;
        ::CheckRadioButton(Window(), IDC_JPEG_HIGH_QUALITY, IDC_JPEG_USER, preset);
        // The stored quality as it stands, also where the slider could not take it.
        SetItemText(IDC_JPEG_VALUE, qx::Format("%d", m_quality));
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        for (const Preset& p : kPresets) {
            if (p.id != id) continue;
            ::SendMessageW(Item(IDC_JPEG_SLIDER), TBM_SETPOS, TRUE, p.quality);
            ShowPosition();
            return true;
        }
        return false;
    }

    bool HandleMessage(UINT message, WPARAM, LPARAM, INT_PTR&) override {
        if (message != WM_HSCROLL) return false;
        ShowPosition();
        ::CheckRadioButton(Window(), IDC_JPEG_HIGH_QUALITY, IDC_JPEG_USER, IDC_JPEG_USER);
        return false;
    }

    void OnOK() override {
        try {
            UpdateData(true);
            m_quality = static_cast<int>(::SendMessageW(Item(IDC_JPEG_SLIDER), TBM_GETPOS, 0, 0));
            PutLong(m_editor.Job(), "jpeg_Comp", m_quality);
            End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

private:
    struct Preset {
        int id;
        int quality;
    };
    static constexpr Preset kPresets[] = {
        {IDC_JPEG_HIGH_QUALITY, 90}, {IDC_JPEG_STANDARD, 75}, {IDC_JPEG_HIGH_COMPRESSION, 10}};

    void ShowPosition() {
        const int position =
            static_cast<int>(::SendMessageW(Item(IDC_JPEG_SLIDER), TBM_GETPOS, 0, 0));
        SetItemText(IDC_JPEG_VALUE, qx::Format("%d", position));
    }

    CJobEditorServices& m_editor;
    int m_quality = 75;
};

/// Single or multi-page TIFF files, and their compression.
class CTIFFSettingDlg final : public CLocalDialog {
public:
    explicit CTIFFSettingDlg(CJobEditorServices& editor) : m_editor(editor) {}

    INT_PTR DoModal() {
        m_compression = GetLong(m_editor.Job(), "tiff_Comp") != 0 ? 1 : 0;
        m_pageMode = GetLong(m_editor.Job(), "tiff_MultiPage") != 0 ? 1 : 0;
        return RunModal(IDD_TIFF, m_editor.EditorWindow());
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Radio(IDC_TIFF_SINGLE, m_pageMode);
        dx.Check(IDC_TIFF_COMPRESSION, m_compression);
    }

    BOOL OnInit() override {
        SetCaption(LookupText("TIFF setting"));
        SetLookupText(IDC_TIFF_PAGES_LABEL, "Multi-tiff setting");
        SetLookupText(IDC_TIFF_SINGLE, "&Single page");
        SetLookupText(IDC_TIFF_MULTI, "&Multi-page");
        SetLookupText(IDC_TIFF_COMPRESSION, "&Compression");
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        return TRUE;
    }

    void OnOK() override {
        const std::string caption = LookupText("Error");
        try {
            UpdateData(true);
            PutLong(m_editor.Job(), "tiff_Comp", m_compression);
            PutLong(m_editor.Job(), "tiff_MultiPage", m_pageMode);
            End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), caption);
        }
    }

private:
    CJobEditorServices& m_editor;
    int m_pageMode = 0;
    int m_compression = 1;
};

/// A user name and a password; the password edit shows asterisks.
class CAccessSettingDlg final : public CLocalDialog {
public:
    CAccessSettingDlg(std::string user, std::string password)
        : m_password(std::move(password)), m_user(std::move(user)) {}
    const std::string& User() const { return m_user; }
    const std::string& Password() const { return m_password; }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Text(IDC_ACCESS_PASSWORD, m_password);
        dx.Text(IDC_ACCESS_USER, m_user);
    }

    BOOL OnInit() override {
        SetCaption(LookupText("Access setting"));
        SetLookupText(IDC_ACCESS_USER_LABEL, "&User name");
        SetLookupText(IDC_ACCESS_PASSWORD_LABEL, "&Password");
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        ::SendMessageW(Item(IDC_ACCESS_PASSWORD), EM_SETPASSWORDCHAR, '*', 0);
        LimitTextBytes(IDC_ACCESS_USER, kLoginLimit);
        LimitTextBytes(IDC_ACCESS_PASSWORD, kLoginLimit);
        return TRUE;
    }

private:
    std::string m_password;
    std::string m_user;
};

}  // namespace

void RunFileTypeDialog(CJobEditorServices& editor, long fileType) {
    switch (fileType) {
    case JPEG: {
        CJpegSettingDlg dialog(editor);
        dialog.DoModal();
        break;
    }
    case TIFF: {
        CTIFFSettingDlg dialog(editor);
        dialog.DoModal();
        break;
    }
    case PDF:
        RunPdfDialog(editor);
        break;
    default:
        break;
    }
}

bool RunAccessSettingDialog(HWND owner, std::string& user, std::string& password) {
    CAccessSettingDlg dialog(user, password);
    if (dialog.RunModal(IDD_ACCESS, owner) != IDOK) return false;
    user = dialog.User();
    password = dialog.Password();
    return true;
}

}  // namespace enrollui
