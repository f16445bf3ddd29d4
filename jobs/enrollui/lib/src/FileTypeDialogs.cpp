#include "FileTypeDialogs.h"

#include <commctrl.h>

#include "common/Format.h"
#include "PdfDialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr int kLoginLimit = 32;  // bytes

/// The JPEG quality of a job: four presets and a slider from 0 to 100.
class CJpegSettingDlg final : public CLocalDialog {
public:
    explicit CJpegSettingDlg(CJobEditorServices& editor) : m_editor(editor) {}

    INT_PTR DoModal() {
        m_quality = GetLong(m_editor.Job(), "jpeg_Comp");
        return RunModal(201, m_editor.EditorWindow());
    }

protected:
    BOOL OnInit() override {
        SetCaption(LookupText("JPEG File Setting"));
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        SetLookupText(210, "Quality");
        SetLookupText(204, "High &Quality");
        SetLookupText(205, "Sta&ndard");
        SetLookupText(206, "High &Compression");
        SetLookupText(207, "&User settings");
        SetItemText(211, qx::Format("<<< %s", LookupText("High Compression").c_str()));
        SetItemText(212, qx::Format("%s >>>", LookupText("High Quality").c_str()));
        HWND slider = Item(kSlider);
        ::SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        ::SendMessageW(slider, TBM_SETTICFREQ, 10, 0);
        ::SendMessageW(slider, TBM_SETPOS, TRUE, m_quality);
        int preset = 207;
        for (const Preset& p : kPresets)
            if (p.quality == m_quality) preset = p.id;
        ::CheckRadioButton(Window(), 204, 207, preset);
        ShowPosition();
        return TRUE;
    }

    bool HandleCommand(int id, int code) override {
        if (code != BN_CLICKED) return false;
        for (const Preset& p : kPresets) {
            if (p.id != id) continue;
            ::SendMessageW(Item(kSlider), TBM_SETPOS, TRUE, p.quality);
            ShowPosition();
            return true;
        }
        return false;
    }

    bool HandleMessage(UINT message, WPARAM, LPARAM, INT_PTR&) override {
        if (message != WM_HSCROLL) return false;
        ShowPosition();
        ::CheckRadioButton(Window(), 204, 207, 207);
        return false;
    }

    void OnOK() override {
        try {
            UpdateData(true);
            m_quality = static_cast<int>(::SendMessageW(Item(kSlider), TBM_GETPOS, 0, 0));
            PutLong(m_editor.Job(), "jpeg_Comp", m_quality);
            End(IDOK);
        } catch (...) {
            ShowCaughtFailure(Window(), LookupText("Error"));
        }
    }

private:
    static constexpr int kSlider = 208;
    struct Preset {
        int id;
        int quality;
    };
    static constexpr Preset kPresets[] = {{204, 90}, {205, 75}, {206, 10}};

    void ShowPosition() {
        const int position = static_cast<int>(::SendMessageW(Item(kSlider), TBM_GETPOS, 0, 0));
        SetItemText(213, qx::Format("%d", position));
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
        return RunModal(118, nullptr);
    }

protected:
    void DoDataExchange(CExchange& dx) override {
        dx.Radio(1075, m_pageMode);
        dx.Check(1077, m_compression);
    }

    BOOL OnInit() override {
        SetCaption(LookupText("TIFF setting"));
        SetLookupText(1074, "Multi-tiff setting");
        SetLookupText(1075, "&Single page");
        SetLookupText(1076, "&Multi-page");
        SetLookupText(1077, "&Compression");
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
        dx.Text(1084, m_password);
        dx.Text(1083, m_user);
    }

    BOOL OnInit() override {
        SetCaption(LookupText("Access setting"));
        SetLookupText(1088, "&User name");
        SetLookupText(1089, "&Password");
        SetLookupText(IDOK, "OK");
        SetLookupText(IDCANCEL, "Cancel");
        ::SendMessageW(Item(1084), EM_SETPASSWORDCHAR, '*', 0);
        ::SendMessageW(Item(1083), EM_LIMITTEXT, kLoginLimit, 0);
        ::SendMessageW(Item(1084), EM_LIMITTEXT, kLoginLimit, 0);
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
    if (dialog.RunModal(114, owner) != IDOK) return false;
    user = dialog.User();
    password = dialog.Password();
    return true;
}

}  // namespace enrollui
