// The version information dialog.

#include <vector>

#include "Controls.h"
#include "Dialogs.h"
#include "common/Format.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/LocalDialog.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"

namespace enrollui {

/// The "FileVersion" text of a file's version resource, or "unknown".
std::string FileVersionText(const std::string& path) {
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return "unknown";
    std::vector<char> info(size);
    if (!::GetFileVersionInfoA(path.c_str(), 0, size, info.data())) return "unknown";
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                          reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation))
        return "unknown";
    const std::string key = qx::Format("\\StringFileInfo\\%04x%04x\\FileVersion",
                                       translation->language, translation->codePage);
    char* text = nullptr;
    if (!::VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ||
        !text)
        return "unknown";
    return std::string(text, strnlen(text, length));
}

namespace {
constexpr char kNotice[] = "Copyright Velmo Electronics Inc.";

std::string HostProgramPath() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    return length && length < MAX_PATH ? path : "";
}

class CVersionDlg final : public CLocalDialog {
public:
    explicit CVersionDlg(CGuiSettings& settings) : m_settings(settings) {}

protected:
    BOOL OnInit() override {
        std::string scanner;
        try {
            scanner = ScannerName(m_settings.Jobs());
        } catch (const ComError&) {
            End(IDCANCEL);
            return TRUE;
        }
        const std::string first =
            scanner + " Job Kit Version : " + FileVersionText(HostProgramPath());
        const std::string runnerPath = HostFolder() + "\\" + m_settings.runnerFileName;
        const std::string runner = "JobRunner Version : " + FileVersionText(runnerPath);
        SetCaption(LookupText("Version Information"));
        SetItemText(IDC_VERSION_SCANNER, first);
        const int y0 = m_settings.noticeDates[0].wYear;
        const int y1 = m_settings.noticeDates[1].wYear;
        const std::string notice = LookupText(kNotice);
        SetItemText(IDC_VERSION_COPYRIGHT, y0 < y1 ? notice + qx::Format(" %d-%d", y0, y1)
                                                   : notice + qx::Format(" %d", y0));
        SetItemText(IDC_VERSION_RUNNER, runner);
        ShowItem(IDC_VERSION_RUNNER, false);
        return TRUE;
    }

private:
    CGuiSettings& m_settings;
};

}  // namespace

void RunVersionDialog(CGuiSettings& settings) {
    CVersionDlg dialog(settings);
    dialog.RunModal(IDD_VERSION, nullptr);
}

}  // namespace enrollui
